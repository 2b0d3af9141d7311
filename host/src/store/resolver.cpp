/*
 * Turns a request path into a response from the packed table. The path is decoded, repaired and
 * given the leading "/" that keys have, then a fixed chain of candidate keys is tried in order.
 * The first one that is present and decompresses supplies the answer.
 */
#include "store/resolver.hpp"

#include <array>
#include <string>

#include "store/content_type.hpp"
#include "store/path_decode.hpp"

namespace lanxi::store {

namespace {

constexpr std::string_view kStartPage = "index.html";

std::optional<Response> answer(const Table& table, const std::string& key) {
  const Entry* entry = find(table, key);
  if (entry == nullptr) return std::nullopt;
  std::optional<Bytes> bytes = decompress(table, *entry);
  if (!bytes) return std::nullopt;  // a damaged stream counts as absent
  Response response;
  response.status = 200;
  // The type is judged by the key that matched, not by the request, so "/about" answered by
  // "/about.html" counts as HTML. This must come before the bytes are moved out.
  response.content_type = content_type(entry->key, bytes->view());
  response.body = std::move(*bytes);
  return response;
}

}  // namespace

Response resolve(const Table& table, std::string_view path) {
  // One slash goes, and before decoding: "/docs/" becomes the key "/docs", while an escaped "%2F"
  // at the end stays part of the name.
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string name = repair_utf8(percent_decode(path));
  if (name.empty()) {
    name = kStartPage;
  } else if (name.front() == '/') {
    name.erase(0, 1);
  }
  const std::string key = "/" + name;
  const std::array candidates{key, key + ".html", key + "/index.html",
                              "/" + std::string(kStartPage)};
  for (const std::string& candidate : candidates) {
    if (auto response = answer(table, candidate)) return std::move(*response);
  }
  return Response{};
}

std::string_view path_of_uri(std::string_view uri) {
  const auto scheme_end = uri.find("://");
  if (scheme_end != std::string_view::npos) {
    uri.remove_prefix(scheme_end + 3);
    const auto path_start = uri.find_first_of("/?#");
    uri.remove_prefix(path_start == std::string_view::npos ? uri.size() : path_start);
  }
  return uri.substr(0, uri.find_first_of("?#"));
}

}  // namespace lanxi::store
