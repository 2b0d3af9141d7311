// Departments: the organisation tree (list, add, edit, delete, and the nested tree
// the user administration reads).
#pragma once

#include "http/registry.hpp"

namespace lanxi::system::dept {

void register_module(http::Registry& registry);

}  // namespace lanxi::system::dept
