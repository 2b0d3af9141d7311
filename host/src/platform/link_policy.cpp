/*
 * Classifies a URI by its scheme alone, compared in lower case, so "HTTPS:" and "https:" are
 * treated alike.
 */
#include "platform/link_policy.hpp"

#include <string>

namespace lanxi::platform {

namespace {

std::string scheme_of(std::string_view uri) {
  const auto colon = uri.find(':');
  // Without a colon the scheme is empty and both tests answer false.
  if (colon == std::string_view::npos) return {};
  std::string scheme(uri.substr(0, colon));
  for (char& c : scheme) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return scheme;
}

}  // namespace

bool opens_externally(std::string_view uri) {
  const std::string scheme = scheme_of(uri);
  return scheme == "http" || scheme == "https";
}

bool is_local_file(std::string_view uri) { return scheme_of(uri) == "file"; }

}  // namespace lanxi::platform
