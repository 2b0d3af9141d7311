#include "main/startup.hpp"

#include <ostream>

#include "db/migrate.hpp"

namespace lanxi {

void run_seed(db::Connection& db, const Settings& settings, const http::Registry& registry,
              std::ostream& out) {
  db::Transaction tx(db);
  http::SeedContext ctx{db, settings, out};
  for (const http::Seed& seed : registry.seeds()) seed.step(ctx);
  tx.commit();
}

void prepare_database(db::Connection& db, const Settings& settings, const http::Registry& registry,
                      std::ostream& out) {
  db::migrate(db);
  if (db.scalar("SELECT COUNT(*) FROM sys_user") == 0) run_seed(db, settings, registry, out);
}

}  // namespace lanxi
