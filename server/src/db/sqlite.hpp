#pragma once

#include <memory>
#include <string>

#include "db/db.hpp"

namespace lanxi::db {

// Opens (creating when missing) an SQLite database in WAL mode with a busy timeout.
std::unique_ptr<Connection> open_sqlite(const std::string& path);

}  // namespace lanxi::db
