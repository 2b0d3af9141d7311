#pragma once

#include "http/registry.hpp"

namespace lanxi {

// Declares every module's operations and seed steps (modules.cpp: one line per module).
void register_modules(http::Registry& registry);

}  // namespace lanxi
