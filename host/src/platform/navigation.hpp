#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/link_policy.hpp"

namespace lanxi::platform {

// New windows (target=_blank, window.open) and top-level navigations to http(s) go to the
// system browser; the page's own origin and sub-frames stay in the view. Navigations to local
// files are refused: a dropped file must not replace the application.
void route_external_navigation(WebKitWebView* view, GtkWindow* parent);

}  // namespace lanxi::platform
