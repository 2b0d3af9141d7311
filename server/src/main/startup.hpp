// Bringing a database up to date: migrations, then the seed when it holds no account yet.
#pragma once

#include <iosfwd>

#include "config/settings.hpp"
#include "db/db.hpp"
#include "http/registry.hpp"

namespace lanxi {

// Runs every seed step in order inside one transaction. Steps add only what is missing, so
// running the seed again is harmless.
void run_seed(db::Connection& db, const Settings& settings, const http::Registry& registry,
              std::ostream& out);

// Migrates, and seeds an empty database (no user yet).
void prepare_database(db::Connection& db, const Settings& settings, const http::Registry& registry,
                      std::ostream& out);

}  // namespace lanxi
