#!/usr/bin/python3
"""A stand-in assistive technology for the smoke test.

Reads the desktop's accessibility tree over AT-SPI (the session bus given by
DBUS_SESSION_BUS_ADDRESS leads to the accessibility bus) until the program's sign-in page shows
in it with the controls named below, then moves the keyboard focus to the captcha field through
AT-SPI, as a screen reader's user would. Prints the controls it found; exits non-zero when the
page does not show within the time given (seconds, the first argument).
"""
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

PROGRAM = "lanxi-orders"
# (role, name) of the sign-in page's controls: form labels, a placeholder, a button's text.
WANTED = [
    ("entry", "用户名:"),
    ("password text", "密码:"),
    ("entry", "请输入验证码"),
    ("push button", "登 录"),
]
FOCUS = ("entry", "请输入验证码")


def controls(node, found, depth=0):
    try:
        key = (node.get_role_name(), node.get_name())
        count = node.get_child_count()
    except GLib.Error:
        return  # gone while the page was drawn
    found.setdefault(key, node)
    if depth < 60:
        for i in range(count):
            child = node.get_child_at_index(i)
            if child is not None:
                controls(child, found, depth + 1)


def main():
    deadline = time.monotonic() + float(sys.argv[1])
    seen = {}
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        seen = {}
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == PROGRAM:
                controls(app, seen)
        if all(key in seen for key in WANTED):
            for role, name in WANTED:
                print(f"{role}: {name}")
            if not Atspi.Component.grab_focus(seen[FOCUS]):
                sys.exit("the captcha field refused the focus")
            print("focus moved to the captcha field")
            return
        time.sleep(0.5)
    missing = [key for key in WANTED if key not in seen]
    sys.exit(f"{PROGRAM}'s tree lacks {missing}; it shows {sorted(k for k in seen if k[1])}")


main()
