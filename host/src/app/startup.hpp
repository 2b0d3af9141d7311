#pragma once

#include <cstddef>
#include <functional>

#include "app/context.hpp"

namespace lanxi::app {

// Building the context may recurse deeply; it runs on its own thread with this stack.
inline constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

class ThreadStartError : public std::runtime_error {
 public:
  ThreadStartError() : std::runtime_error("unable to create thread with 8MiB stack") {}
};

// Runs `build` on a worker thread with an 8 MiB stack, joins it and returns its result.
// Throws ThreadStartError when the thread cannot be created, and rethrows what `build` threw.
AppContext build_on_worker(const std::function<AppContext()>& build);

}  // namespace lanxi::app
