// System parameters: named key–value settings kept by the server.
#pragma once

#include "http/registry.hpp"

namespace lanxi::system::config {

void register_module(http::Registry& registry);

}  // namespace lanxi::system::config
