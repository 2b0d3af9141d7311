#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

namespace lanxi::platform {

// Whether a URI belongs in the system browser rather than in the one window.
bool opens_externally(std::string_view uri);

// New windows (target=_blank, window.open) and top-level navigations to http(s) go to the
// system browser; the page's own origin and sub-frames stay in the view.
void route_external_navigation(WebKitWebView* view, GtkWindow* parent);

}  // namespace lanxi::platform
