// The seed of the core: the head office, posts, the menu tree, the three roles and the
// administrator account; with `seed --demo` (Settings::seed_demo) also the demonstration
// departments (review department, three stores) and accounts (reviewer, store1, store2). Seed step
// orders: 0–99 core, 100–199 administration (dictionaries, parameters), 200–299 orders (demo
// orders).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/db.hpp"
#include "http/registry.hpp"

namespace lanxi::seed {

void register_module(http::Registry& registry);

// Lookups for later seed steps (0 when absent).
std::int64_t dept_id(db::Connection& db, const std::string& dept_name);
std::int64_t user_id(db::Connection& db, const std::string& user_name);

// What `seed --demo` adds beyond a production seed, by name.
std::vector<std::string> demo_dept_names();
std::vector<std::string> demo_account_names();

}  // namespace lanxi::seed
