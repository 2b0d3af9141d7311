#pragma once

#include <string_view>

#include "store/asset_store.hpp"

namespace lanxi::store {

// The answer to one request of the page to its own origin.
struct Response {
  int status = 404;
  Bytes body;
  std::string_view content_type;
};

// Sent with every asset, beside its type: the web view takes the type as given and never guesses
// another from the bytes (a text asset is never run as a script).
inline constexpr const char* kTypeOptionsHeader = "X-Content-Type-Options";
inline constexpr const char* kTypeOptions = "nosniff";

// Answers a request path (without query or fragment) from the store: the asset itself, the
// asset with ".html" or "/index.html" appended, or else the start page, so client-side routes
// survive a reload. Only a store without "/index.html" yields an error (404, no body).
Response resolve(const Table& table, std::string_view path);

// The path component of a URI: what follows the authority, up to "?" or "#".
std::string_view path_of_uri(std::string_view uri);

}  // namespace lanxi::store
