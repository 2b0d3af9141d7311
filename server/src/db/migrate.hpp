// Schema migrations: numbered SQL files per engine under server/migrations/<engine>/,
// embedded into the program at build time and applied in order, each in its own transaction.
#pragma once

#include <span>
#include <string_view>

#include "db/db.hpp"

namespace lanxi::db {

struct Migration {
  int version;
  std::string_view name;
  std::string_view sql;
};

// The embedded migration set of one engine, sorted by version (generated source).
std::span<const Migration> migrations(Engine engine);

// Inside a transaction: waits until no other instance changes the schema or seeds, and holds
// that until the transaction ends (PostgreSQL; SQLite's BEGIN IMMEDIATE already does).
void lock_schema(Connection& connection);

// Applies every migration not yet recorded in schema_migrations; returns how many ran.
int migrate(Connection& connection);

}  // namespace lanxi::db
