// Users: accounts, their department, roles, posts and status.
#pragma once

#include "http/registry.hpp"

namespace lanxi::system::user {

void register_module(http::Registry& registry);

}  // namespace lanxi::system::user
