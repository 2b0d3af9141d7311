#include "db/migrate.hpp"

#include "util/clock.hpp"

namespace lanxi::db {

void lock_schema(Connection& c) {
  if (c.engine() == Engine::postgresql) c.query("SELECT pg_advisory_xact_lock(7262001)");
}

int migrate(Connection& c) {
  {
    // PostgreSQL's IF NOT EXISTS does not hold against a second instance creating the table at
    // the same moment: create it under the lock too.
    Transaction tx(c);
    lock_schema(c);
    c.execute_script(
        "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, "
        "name TEXT NOT NULL, applied_at TEXT NOT NULL)");
    tx.commit();
  }
  int applied = 0;
  for (const Migration& m : migrations(c.engine())) {
    Transaction tx(c);
    // Several instances may start together.
    lock_schema(c);
    if (c.query_one("SELECT version FROM schema_migrations WHERE version = ?", {m.version})) {
      continue;
    }
    c.execute_script(m.sql);
    c.execute("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)",
              {m.version, m.name, util::now_text()});
    tx.commit();
    ++applied;
  }
  return applied;
}

}  // namespace lanxi::db
