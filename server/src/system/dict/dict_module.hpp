// Dictionaries: the types, their entries, the read every view uses, and the seed.
#pragma once

#include "db/db.hpp"
#include "http/registry.hpp"

namespace lanxi::system::dict {

// Registers both parts and the seed step of the dictionaries.
void register_module(http::Registry& registry);
void register_dict_types(http::Registry& registry);
void register_dict_data(http::Registry& registry);
// Adds the dictionaries the client reads (and their entries) where missing.
void seed_dictionaries(db::Connection& db);

}  // namespace lanxi::system::dict
