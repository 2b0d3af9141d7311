#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lanxi::cookies {

// One cookie of the page's origin. Times are milliseconds since the Unix epoch; a cookie
// without `expires` is a session cookie and lives as long as the program run.
struct Cookie {
  std::string name;
  std::string value;
  std::string path = "/";
  std::optional<std::int64_t> expires;
  std::int64_t created = 0;

  bool operator==(const Cookie&) const = default;
};

// The host's side of the page's cookie store: the page parses `document.cookie` writes itself
// and reports each resulting cookie here; the jar keeps them for later documents of this run
// and hands the persistent ones to a file.
class CookieJar {
 public:
  // Limits as browsers apply them; writes beyond them are refused.
  static constexpr std::size_t kMaxCookieBytes = 4096;
  static constexpr std::size_t kMaxCookies = 180;

  // Stores or replaces the cookie with the same name and path, or removes it when its expiry
  // has passed. Returns false for a refused cookie.
  bool apply(const Cookie& cookie, std::int64_t now);

  // The cookies not yet expired, as a JSON array for the page's start-up script.
  std::string live_json(std::int64_t now) const;

  // The unexpired cookies that carry an expiry, as JSON text for the profile file.
  std::string persistent_json(std::int64_t now) const;

  // Adds the unexpired cookies of a profile file's text; malformed text or records are skipped.
  void load_persistent_json(std::string_view text, std::int64_t now);

  std::vector<Cookie> live(std::int64_t now) const;

  // Reads one cookie record the page sent (JSON object); nullopt when malformed.
  static std::optional<Cookie> from_json(std::string_view text);

 private:
  std::vector<Cookie> cookies_;
};

}  // namespace lanxi::cookies
