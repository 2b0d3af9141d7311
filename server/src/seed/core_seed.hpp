// The seed of the core: departments (head office and stores), posts, the menu tree, the three
// roles and the four first accounts. Seed step orders: 0–99 core, 100–199 administration
// (dictionaries, parameters), 200–299 orders (demo orders).
#pragma once

#include <cstdint>
#include <string>

#include "db/db.hpp"
#include "http/registry.hpp"

namespace lanxi::seed {

void register_module(http::Registry& registry);

// Lookups for later seed steps (0 when absent).
std::int64_t dept_id(db::Connection& db, const std::string& dept_name);
std::int64_t user_id(db::Connection& db, const std::string& user_name);

}  // namespace lanxi::seed
