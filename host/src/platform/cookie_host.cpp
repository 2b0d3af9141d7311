#include "platform/cookie_host.hpp"

#include <chrono>

#include "platform/cookie_shim_source.hpp"

namespace lanxi::platform {

CookieHost::CookieHost(std::string key, std::string_view saved, std::int64_t now)
    : key_(std::move(key)) {
  jar_.load_persistent_json(saved, now);
}

CookieHost::Outcome CookieHost::receive(std::string_view message, std::int64_t now) {
  if (!message.starts_with(key_) || message.substr(key_.size(), 1) != "\n") return {};
  const auto cookie = cookies::CookieJar::from_json(message.substr(key_.size() + 1));
  const std::string persistent_before = jar_.persistent_json(now);
  if (!cookie || !jar_.apply(*cookie, now)) return {};
  // Also when a session cookie replaced or a deletion removed a persistent one.
  return {true, jar_.persistent_json(now) != persistent_before};
}

std::string CookieHost::script(std::string_view handler_name, std::int64_t now) const {
  // The data goes in as the call's arguments after the code, never into the code's text:
  // nothing a cookie holds can be taken for a part of the script.
  std::string source(kCookieShimSource);
  while (!source.empty() && (source.back() == '\n' || source.back() == ' ')) source.pop_back();
  source += '(';
  source += jar_.live_json(now);
  source += ", \"";
  source += handler_name;
  source += "\", \"";
  source += key_;
  source += "\");\n";
  return source;
}

std::int64_t cookie_clock_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace lanxi::platform
