// The signed-in user's menus (system/user/getUserMenus) and the menu administration
// (system/menu/…): list, editor parameters, get, add, update, delete.
#pragma once

#include "http/registry.hpp"

namespace lanxi::menu {

void register_module(http::Registry& registry);

}  // namespace lanxi::menu
