/*
 * Sorts URIs by scheme and origin using plain text comparison, lowering ASCII letters only, so the
 * locale has no influence.
 */
#include "platform/link_policy.hpp"

#include <string>

namespace lanxi::platform {

namespace {

// Without a colon the scheme is empty, so a relative URI counts as neither external nor a local
// file.
std::string scheme_of(std::string_view uri) {
  const auto colon = uri.find(':');
  if (colon == std::string_view::npos) return {};
  std::string scheme(uri.substr(0, colon));
  for (char& c : scheme) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return scheme;
}

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// "scheme://authority" of a hierarchical URI, lower-cased; empty when there is no authority.
std::string origin_of(std::string_view uri) {
  const auto separator = uri.find("://");
  if (separator == std::string_view::npos || separator == 0) return {};
  const auto start = separator + 3;
  const auto end = uri.find_first_of("/?#", start);
  const std::string_view authority =
      uri.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  if (authority.empty()) return {};
  return lowered(uri.substr(0, start)) + lowered(authority);
}

}  // namespace

bool is_same_origin(std::string_view uri, std::string_view origin) {
  const std::string own = origin_of(origin);
  // The empty check matters: two URIs without an authority both yield empty text and would
  // otherwise compare equal.
  return !own.empty() && origin_of(uri) == own;
}

bool opens_externally(std::string_view uri) {
  const std::string scheme = scheme_of(uri);
  return scheme == "http" || scheme == "https";
}

bool is_local_file(std::string_view uri) { return scheme_of(uri) == "file"; }

}  // namespace lanxi::platform
