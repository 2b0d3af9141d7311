#pragma once

#include "http/registry.hpp"

namespace lanxi::order {

// The three order kinds' operations and the demonstration orders of the seed.
void register_module(http::Registry& registry);

}  // namespace lanxi::order
