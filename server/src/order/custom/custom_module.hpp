#pragma once

#include "http/registry.hpp"
#include "order/shared/order_service.hpp"

namespace lanxi::order::custom {

// The custom lens order operations under /api/v1/order/custom/.
void register_module(http::Registry& registry);

// How the shared order operations treat this kind.
const KindSpec& kindSpec();

}  // namespace lanxi::order::custom
