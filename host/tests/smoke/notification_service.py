#!/usr/bin/python3
"""A stand-in desktop notification service for the smoke test.

Owns org.freedesktop.Notifications on the session bus given by DBUS_SESSION_BUS_ADDRESS,
appends every Notify call as one JSON line to the file named on the command line, and answers
a notification that offers the "default" action as if the user had clicked it.
Prints "ready" once the name is owned.
"""
import json
import sys

from gi.repository import Gio, GLib

INTERFACE = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>
"""
PATH = "/org/freedesktop/Notifications"
NAME = "org.freedesktop.Notifications"

record_path = sys.argv[1]
last_id = 0


def click(connection, notification_id):
    connection.emit_signal(None, PATH, NAME, "ActionInvoked",
                           GLib.Variant("(us)", (notification_id, "default")))
    return False


def on_call(connection, sender, path, interface, method, parameters, invocation):
    global last_id
    if method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["actions", "body"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("smoke", "lanxi", "1", "1.2")))
    elif method == "CloseNotification":
        invocation.return_value(None)
    elif method == "Notify":
        app_name, _replaces, _icon, summary, body, actions, _hints, _timeout = parameters.unpack()
        last_id += 1
        with open(record_path, "a", encoding="utf-8") as record:
            record.write(json.dumps({"app": app_name, "summary": summary, "body": body,
                                     "actions": actions}, ensure_ascii=False) + "\n")
        invocation.return_value(GLib.Variant("(u)", (last_id,)))
        if "default" in actions[::2]:
            GLib.timeout_add(200, click, connection, last_id)


def on_bus(connection, _name):
    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    connection.register_object(PATH, info, on_call, None, None)


def on_name(_connection, _name):
    print("ready", flush=True)


def on_lost(_connection, _name):
    sys.exit("the notification service's name is taken")


Gio.bus_own_name(Gio.BusType.SESSION, NAME, Gio.BusNameOwnerFlags.NONE, on_bus, on_name, on_lost)
GLib.MainLoop().run()
