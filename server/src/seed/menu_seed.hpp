#pragma once

#include <string>
#include <vector>

#include "http/registry.hpp"

namespace lanxi::seed {

// Adds the menu entries (directories, pages, buttons) that are missing, matched by `name`.
void seed_menus(http::SeedContext& ctx);

// The permission strings of the button entries seeded under a page (route name).
std::vector<std::string> page_operations(const std::string& page);

}  // namespace lanxi::seed
