#include "main/startup.hpp"

#include <ostream>

#include "db/migrate.hpp"

namespace lanxi {

namespace {

void seed_steps(db::Connection& db, const Settings& settings, const http::Registry& registry,
                std::ostream& out) {
  http::SeedContext ctx{db, settings, out};
  for (const http::Seed& seed : registry.seeds()) seed.step(ctx);
}

}  // namespace

void run_seed(db::Connection& db, const Settings& settings, const http::Registry& registry,
              std::ostream& out) {
  db::Transaction tx(db);
  db::lock_schema(db);
  seed_steps(db, settings, registry, out);
  tx.commit();
}

void prepare_database(db::Connection& db, const Settings& settings, const http::Registry& registry,
                      std::ostream& out) {
  db::migrate(db);
  // Instances starting together on an empty database: the first seeds, the others wait for it
  // under the same lock and then find the accounts there.
  db::Transaction tx(db);
  db::lock_schema(db);
  if (db.scalar("SELECT COUNT(*) FROM sys_user") == 0) seed_steps(db, settings, registry, out);
  tx.commit();
}

}  // namespace lanxi
