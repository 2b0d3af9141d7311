#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace lanxi::platform {

// Desktop notifications (the Web Notifications API) for the page's own origin only. The
// origin is granted when the web context starts its web process, so its pages find the
// permission "granted"; a permission request is allowed when the view shows a document of
// our own origin and denied for any other (WebKit itself refuses pages of other origins in a
// frame without asking). Other permission requests keep WebKit's default (denied).
// Notifications are shown by WebKit through the desktop's notification service; a click on
// one brings the window forward, and the page receives the notification's click event.
void handle_notifications(WebKitWebContext* context, WebKitWebView* view, GtkWindow* window,
                          const std::string& origin);

}  // namespace lanxi::platform
