#pragma once

#include "http/registry.hpp"

namespace lanxi::seed {

// Adds the menu entries (directories, pages, buttons) that are missing, matched by `name`.
void seed_menus(http::SeedContext& ctx);

}  // namespace lanxi::seed
