#pragma once

#include <string>
#include <vector>

namespace lanxi::smoke {

// One line of a scenario: a verb and the rest of the line as its argument.
struct Step {
  int line = 0;
  std::string verb;
  std::string argument;
};

// A scenario split at its `restart` and `kill` lines: each segment runs in a fresh program run
// with the same profile. A segment ending in `kill` ends by SIGKILL, as a crash or a killed
// process would, instead of closing the window.
using Segments = std::vector<std::vector<Step>>;

// Parses scenario text; throws std::runtime_error naming the line of an unknown verb.
Segments parse_scenario(const std::string& text);

}  // namespace lanxi::smoke
