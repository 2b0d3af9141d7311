/*
 * Turns scenario text into steps grouped by program run. A line is trimmed, cut at its first space
 * into verb and argument, gets its environment references filled in and is checked against the
 * known verbs before it joins the last segment. A bad line throws with its number, so the caller
 * gets no partial result.
 */
#include "scenario.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace lanxi::smoke {

namespace {

constexpr std::array<std::string_view, 21> kVerbs{
    "wait-load", "expect-title", "expect-size", "expect-centred", "expect-icons", "resize",
    "eval",      "eval-file",    "print",       "expect",         "wait-until",   "reload",
    "load",      "screenshot",   "expect-file", "expect-print",   "restart",      "kill",
    "key",       "key-until",    "type"};

// Replaces each ${NAME} by the environment variable NAME, so scenarios can take passwords
// and addresses from the test run instead of holding them.
std::string expand(const std::string& text, int number) {
  std::string out;
  // Start of the text not yet copied. With X=1, "a${X}b" has open 1 and close 4, so out becomes
  // "a1", at becomes 5 and the return adds "b".
  std::size_t at = 0;
  while (true) {
    const auto open = text.find("${", at);
    if (open == std::string::npos) break;
    const auto close = text.find('}', open);
    // An unclosed "${" is no error: it stays in the result as written.
    if (close == std::string::npos) break;
    const std::string name = text.substr(open + 2, close - open - 2);
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
      throw std::runtime_error("line " + std::to_string(number) + ": " + name + " is not set");
    }
    out += text.substr(at, open - at);
    out += value;
    // Continues in the input behind the brace, so a "${" inside a variable's value is not expanded
    // again.
    at = close + 1;
  }
  return out + text.substr(at);
}

std::string trim(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r");
  // Without this, substr would throw on a blank line, as npos lies past its end.
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

}  // namespace

Segments parse_scenario(const std::string& text) {
  // One segment exists from the start, so back() is valid for the first step; empty text gives one
  // empty segment.
  Segments segments(1);
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    const std::string line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    const auto space = line.find(' ');
    Step step{
        number, line.substr(0, space),
        space == std::string::npos ? std::string() : expand(trim(line.substr(space + 1)), number)};
    if (std::find(kVerbs.begin(), kVerbs.end(), step.verb) == kVerbs.end()) {
      throw std::runtime_error("line " + std::to_string(number) + ": unknown step '" + step.verb +
                               "'");
    }
    // Not stored as a step, unlike kill; it just opens the next segment, which stays empty if
    // nothing follows.
    if (step.verb == "restart") {
      segments.emplace_back();
    } else if (step.verb == "kill") {
      // The last step of its segment; the next segment is the program started again.
      segments.back().push_back(std::move(step));
      segments.emplace_back();
    } else {
      segments.back().push_back(std::move(step));
    }
  }
  return segments;
}

}  // namespace lanxi::smoke
