#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "cookies/cookie_jar.hpp"

namespace lanxi::platform {

// The host's side of the page's document.cookie, whatever the web engine: the jar, the
// per-run key that proves a message comes from the injected script, and that script
// (cookie_shim.js) filled in with the cookies of the moment. Each platform's bridge carries
// the messages, installs the script and keeps the file.
class CookieHost {
 public:
  // `saved`: the profile file's text (persistent cookies); `key`: random, new every run.
  CookieHost(std::string key, std::string_view saved, std::int64_t now);

  struct Outcome {
    bool jar_changed = false;         // the next document needs a fresh script
    bool persistent_changed = false;  // the profile file needs rewriting
  };

  // One message of the script: "<key>\n<cookie as JSON>"; anything else changes nothing.
  Outcome receive(std::string_view message, std::int64_t now);

  // The script for the next document: the cookies as they are now, the name of the message
  // handler (an empty name: the engine's single channel) and the key.
  std::string script(std::string_view handler_name, std::int64_t now) const;

  std::string persistent_json(std::int64_t now) const { return jar_.persistent_json(now); }

 private:
  std::string key_;
  cookies::CookieJar jar_;
};

// Milliseconds since the Unix epoch, the jar's clock.
std::int64_t cookie_clock_ms();

}  // namespace lanxi::platform
