#pragma once

#include <string_view>

// Where a navigation of the page belongs, whatever the web engine: the one window, the system
// browser, or nowhere.
namespace lanxi::platform {

// Whether a URI belongs in the system browser rather than in the one window.
bool opens_externally(std::string_view uri);

// Whether a navigation would leave the application for a local file, as dropping a file onto
// the view does by default.
bool is_local_file(std::string_view uri);

// Whether a URI lies on the given origin ("scheme://host[:port]"): the same scheme and the same
// authority, compared without regard to case; user information or another port is another
// origin. The page's own origin is the only one granted desktop notifications.
bool is_same_origin(std::string_view uri, std::string_view origin);

}  // namespace lanxi::platform
