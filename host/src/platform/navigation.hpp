#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

namespace lanxi::platform {

// Whether a URI belongs in the system browser rather than in the one window.
bool opens_externally(std::string_view uri);

// Whether a navigation would leave the application for a local file, as dropping a file onto
// the view does by default.
bool is_local_file(std::string_view uri);

// New windows (target=_blank, window.open) and top-level navigations to http(s) go to the
// system browser; the page's own origin and sub-frames stay in the view. Navigations to local
// files are refused: a dropped file must not replace the application.
void route_external_navigation(WebKitWebView* view, GtkWindow* parent);

}  // namespace lanxi::platform
