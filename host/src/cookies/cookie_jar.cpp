/*
 * Keeps cookies in a list with at most one entry for each pair of name and path, and turns them
 * into JSON and back. Records from the page and from the profile file pass the same check in
 * from_record, and loaded ones then go through apply like new ones. Expired cookies may linger in
 * the list until an insertion sweeps them, so reads go through live, which filters by the caller's
 * clock.
 */
#include "cookies/cookie_jar.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace lanxi::cookies {

namespace {

using nlohmann::json;

// A cookie whose expiry equals now already counts as expired; one without an expiry never does.
bool is_expired(const Cookie& cookie, std::int64_t now) {
  return cookie.expires && *cookie.expires <= now;
}

json to_json(const Cookie& cookie) {
  json record{{"name", cookie.name},
              {"value", cookie.value},
              {"path", cookie.path},
              {"created", cookie.created}};
  record["expires"] = cookie.expires ? json(*cookie.expires) : json(nullptr);
  return record;
}

// A missing expires and a null one both mean a session cookie, but one of another type rejects the
// whole record.
std::optional<Cookie> from_record(const json& record) {
  if (!record.is_object()) return std::nullopt;
  const auto name = record.find("name");
  const auto value = record.find("value");
  const auto path = record.find("path");
  const auto expires = record.find("expires");
  const auto created = record.find("created");
  if (name == record.end() || !name->is_string() || value == record.end() || !value->is_string() ||
      path == record.end() || !path->is_string() || created == record.end() ||
      !created->is_number_integer()) {
    return std::nullopt;
  }
  Cookie cookie;
  cookie.name = name->get<std::string>();
  cookie.value = value->get<std::string>();
  cookie.path = path->get<std::string>();
  cookie.created = created->get<std::int64_t>();
  if (expires != record.end() && !expires->is_null()) {
    if (!expires->is_number_integer()) return std::nullopt;
    cookie.expires = expires->get<std::int64_t>();
  }
  if (!cookie.path.starts_with('/')) return std::nullopt;
  return cookie;
}

std::string dump(const json& value) {
  // Invalid UTF-8 cannot reach here from the page (its strings are UTF-16); replace rather
  // than throw should a damaged file carry some.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace

bool CookieJar::apply(const Cookie& cookie, std::int64_t now) {
  // Name and value share one limit: 96 and 4000 bytes just fit, one more byte is refused.
  if (cookie.name.size() + cookie.value.size() > kMaxCookieBytes ||
      cookie.path.size() > kMaxCookieBytes || !cookie.path.starts_with('/')) {
    return false;
  }
  const auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const Cookie& other) {
    return other.name == cookie.name && other.path == cookie.path;
  });
  // An expired cookie acts as a deletion, which succeeds even when there is nothing to remove.
  if (is_expired(cookie, now)) {
    if (same != cookies_.end()) cookies_.erase(same);
    return true;
  }
  if (same != cookies_.end()) {
    *same = cookie;
    return true;
  }
  // Expired entries go first so that they take up no room: with 180 stored and one of them
  // expired, the new cookie fits. A replacement has returned above, so it works even in a full
  // jar.
  std::erase_if(cookies_, [&](const Cookie& other) { return is_expired(other, now); });
  if (cookies_.size() >= kMaxCookies) return false;
  cookies_.push_back(cookie);
  return true;
}

std::vector<Cookie> CookieJar::live(std::int64_t now) const {
  std::vector<Cookie> result;
  std::copy_if(cookies_.begin(), cookies_.end(), std::back_inserter(result),
               [&](const Cookie& cookie) { return !is_expired(cookie, now); });
  return result;
}

std::string CookieJar::live_json(std::int64_t now) const {
  json list = json::array();
  for (const Cookie& cookie : live(now)) list.push_back(to_json(cookie));
  return dump(list);
}

std::string CookieJar::persistent_json(std::int64_t now) const {
  json list = json::array();
  for (const Cookie& cookie : live(now)) {
    if (cookie.expires) list.push_back(to_json(cookie));
  }
  return dump(list);
}

void CookieJar::load_persistent_json(std::string_view text, std::int64_t now) {
  // With exceptions off, unparsable text gives a discarded value, which is not an array.
  const json list = json::parse(text, nullptr, false);
  if (!list.is_array()) return;
  for (const json& record : list) {
    const auto cookie = from_record(record);
    if (cookie && cookie->expires) apply(*cookie, now);
  }
}

std::optional<Cookie> CookieJar::from_json(std::string_view text) {
  return from_record(json::parse(text, nullptr, false));
}

}  // namespace lanxi::cookies
