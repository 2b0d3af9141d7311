#pragma once

#include "http/registry.hpp"

namespace lanxi::order::custom {

// The custom lens order operations under /api/v1/order/custom/.
void register_module(http::Registry& registry);

}  // namespace lanxi::order::custom
