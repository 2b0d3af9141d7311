#pragma once

#include "http/registry.hpp"

namespace lanxi::order::okglass {

// The OK-lens order operations under /api/v1/order/okglass/.
void register_module(http::Registry& registry);

}  // namespace lanxi::order::okglass
