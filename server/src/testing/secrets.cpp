/*
 * Collects secret values in one process-wide set and appends them to a file on request. Request
 * bodies pass a nesting check, are parsed, and are walked for keys that secret_key recognises;
 * each match goes through note_secret, as do values noted directly. One mutex guards the set for
 * both adding and writing.
 */
#include "testing/secrets.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

namespace lanxi::testing {

namespace {

std::mutex mutex;
// Callers must hold the mutex while they use the returned set.
std::set<std::string, std::less<>>& noted() {
  static std::set<std::string, std::less<>> secrets;
  return secrets;
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool secret_key(std::string_view path, std::string_view key) {
  const std::string name = lower(key);
  // Matches parts of a name for passwords, so "newPassword" counts, but whole names for the rest:
  // "token" counts and "tokenCount" does not.
  if (name.find("password") != std::string::npos || name.find("pwd") != std::string::npos ||
      name == "token" || name == "verifycode" || name == "emailcode" || name == "operatorcode") {
    return true;
  }
  // The e-mail sign-in sends its code as "code".
  return name == "code" && path.starts_with("system/login");
}

// Bodies nested deeper than the server takes (the hostile-input tests) hold no secret, and
// parsing them here would overflow the stack.
bool shallow(std::string_view body) {
  int depth = 0;
  bool text = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (text) {
      // Skips the escaped character, so that \" does not end the string. Brackets inside strings
      // do not count as nesting.
      if (c == '\\') ++i;
      if (c == '"') text = false;
    } else if (c == '"') {
      text = true;
    } else if (c == '[' || c == '{') {
      if (++depth > 64) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

void walk(std::string_view path, const nlohmann::json& value) {
  if (value.is_object()) {
    for (const auto& [key, item] : value.items()) {
      // A matching key that holds an object or array is walked instead, so secrets nested under it
      // are still found.
      if (secret_key(path, key) && (item.is_string() || item.is_number())) {
        note_secret(item.is_string() ? item.get<std::string>() : item.dump());
      } else {
        walk(path, item);
      }
    }
  } else if (value.is_array()) {
    for (const auto& item : value) walk(path, item);
  }
}

}  // namespace

void note_secret(std::string_view value) {
  // The output has one secret a line, so a value with a line break could not be read back whole.
  if (value.size() < 4 || value.find('\n') != std::string_view::npos) return;
  std::lock_guard lock(mutex);
  noted().emplace(value);
}

void note_secrets_of_body(std::string_view path, std::string_view body) {
  if (!shallow(body)) return;
  // With exceptions turned off, malformed JSON comes back as a discarded value and is ignored.
  const auto doc = nlohmann::json::parse(body, nullptr, false);
  if (!doc.is_discarded()) walk(path, doc);
}

void write_secrets() {
  const char* file = std::getenv("LANXI_TEST_SECRETS");
  if (!file || !*file) return;
  std::lock_guard lock(mutex);
  std::ofstream out(file, std::ios::app);
  for (const auto& secret : noted()) out << secret << '\n';
}

}  // namespace lanxi::testing
