#include "scenario.hpp"

#include <algorithm>
#include <array>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace lanxi::smoke {

namespace {

constexpr std::array<std::string_view, 14> kVerbs{
    "wait-load", "expect-title", "expect-size", "expect-centred", "resize",
    "eval",      "eval-file",    "expect",      "wait-until",     "reload",
    "load",      "screenshot",   "expect-file", "restart"};

std::string trim(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  const auto end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

}  // namespace

Segments parse_scenario(const std::string& text) {
  Segments segments(1);
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    const std::string line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    const auto space = line.find(' ');
    Step step{number, line.substr(0, space),
              space == std::string::npos ? std::string() : trim(line.substr(space + 1))};
    if (std::find(kVerbs.begin(), kVerbs.end(), step.verb) == kVerbs.end()) {
      throw std::runtime_error("line " + std::to_string(number) + ": unknown step '" + step.verb +
                               "'");
    }
    if (step.verb == "restart") {
      segments.emplace_back();
    } else {
      segments.back().push_back(std::move(step));
    }
  }
  return segments;
}

}  // namespace lanxi::smoke
