#pragma once

#include "http/registry.hpp"

namespace lanxi::order::tiantong {

// The partner order operations under /api/v1/order/tiantong/.
void register_module(http::Registry& registry);

}  // namespace lanxi::order::tiantong
