/*
 * Exercises seeding, simultaneous first starts and the removal of demonstration data against real
 * databases. All tests but one take a TestServer, whose database is already seeded, then call
 * run_seed or removeDemoData on its connection or query it directly. The simultaneous start needs
 * a database that is still empty, so it builds a ScratchDatabase and calls prepare_database
 * itself. Where accounts matter, a test also signs in through a client, which shows that the
 * stored rows work and not just that they exist.
 */
#include "main/startup.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>

#include "modules.hpp"
#include "order/demo_orders.hpp"
#include "testing/test_server.hpp"
#include "util/crypto.hpp"

namespace lanxi {
namespace {

// The table name is joined into the SQL because a placeholder can stand for a value but not for an
// identifier; pass only fixed names.
std::int64_t count(db::Connection& c, const std::string& table) {
  return c.scalar("SELECT COUNT(*) FROM " + table);
}

TEST(Seed, RunningAgainAddsNothing) {
  testing::TestServer server;
  db::Connection& c = server.db();
  const std::vector<std::string> tables = {"sys_dept",      "sys_post", "sys_menu",     "sys_role",
                                           "sys_role_menu", "sys_user", "sys_user_role"};
  std::vector<std::int64_t> before;
  // The fixture has already seeded, so these are the counts after a first run. A step that
  // inserted without looking for its existing row would raise one of them.
  for (const auto& t : tables) before.push_back(count(c, t));
  http::Registry registry;
  register_modules(registry);
  std::ostringstream out;
  run_seed(c, server.settings(), registry, out);
  for (std::size_t i = 0; i < tables.size(); ++i)
    EXPECT_EQ(count(c, tables[i]), before[i]) << tables[i];
  EXPECT_EQ(out.str().find("password"), std::string::npos) << "no account was created";
}

TEST(Seed, GeneratedPasswordsArePrintedOnceAndWork) {
  testing::TestServer server([](Settings& s) { s.seed_password.clear(); });
  // The fixture seeded with generated passwords it did not print; set a known one through the
  // same path a fresh database takes: drop the accounts and seed again.
  db::Connection& c = server.db();
  // The link rows go before sys_user, so none is left naming a deleted account.
  c.execute("DELETE FROM sys_user_role");
  c.execute("DELETE FROM sys_user_post");
  c.execute("DELETE FROM sys_user");
  http::Registry registry;
  register_modules(registry);
  std::ostringstream out;
  run_seed(c, server.settings(), registry, out);
  std::string text = out.str();
  std::vector<std::pair<std::string, std::string>> accounts;
  // Group 1 is the name and group 2 everything up to the next whitespace: "account store1 password
  // ab12" gives store1 and ab12. The seed's output has to keep this wording, or the list stays
  // empty.
  const std::regex line("account (\\w+) password (\\S+)");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator();
       ++it) {
    accounts.emplace_back((*it)[1], (*it)[2]);
  }
  // An ASSERT, because the lines below index up to accounts[2] and would read past the end of a
  // shorter list.
  ASSERT_EQ(accounts.size(), 4u) << text;
  EXPECT_NE(accounts[0].second, accounts[1].second);
  testing::Client client(server);
  EXPECT_TRUE(client.sign_in(accounts[2].first, accounts[2].second).is_object());
}

TEST(Seed, StoresBelongToDifferentDepartmentsWithShippingDetails) {
  testing::TestServer server;
  auto rows = server.db().query(
      "SELECT u.user_name, d.dept_name, d.address, d.leader, d.phone FROM sys_user u "
      "JOIN sys_dept d ON d.id = u.dept_id WHERE u.user_name IN ('store1', 'store2') ORDER BY "
      "u.user_name");
  // The inner join drops an account without a matching department, so two rows also prove that
  // both departments exist.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].str("dept_name"), rows[1].str("dept_name"));
  for (const auto& r : rows) {
    EXPECT_FALSE(r.str("address").empty());
    EXPECT_FALSE(r.str("leader").empty());
    EXPECT_FALSE(r.str("phone").empty());
  }
}

// Two instances started together on an empty database: one seeds, the other finds it seeded.
TEST(Seed, InstancesStartingTogetherOnAnEmptyDatabaseSeedOnce) {
  // The random id keeps test runs on the same machine out of each other's directory.
  const std::string id = util::random_hex(6);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("lanxi-start-" + id);
  std::filesystem::create_directories(dir);
  {
    // The inner block destroys the database object before its directory is removed below.
    testing::ScratchDatabase database(dir.string(), id);
    Settings settings;
    settings.database = database.url();
    settings.seed_password = testing::kSeedPassword;
    http::Registry registry;
    register_modules(registry);
    std::vector<std::string> errors(2);
    std::vector<std::thread> instances;
    for (std::string& error : errors) {
      // The captured reference names the vector element itself, so it outlives the loop iteration.
      // Each thread writes only its own element, so no lock is needed.
      instances.emplace_back([&] {
        try {
          // Each thread opens its own connection, as separate instances would; on a shared one the
          // two would not compete for the schema lock.
          auto connection = db::open(settings.database_url());
          std::ostringstream out;
          prepare_database(*connection, settings, registry, out);
        } catch (const std::exception& e) {
          // An exception leaving a thread would terminate the whole test program, so its text is
          // kept and compared after the join.
          error = e.what();
        }
      });
    }
    for (auto& t : instances) t.join();
    EXPECT_EQ(errors, std::vector<std::string>(2)) << errors[0] << errors[1];
    EXPECT_EQ(count(*db::open(settings.database_url()), "sys_user"), 1);
  }
  std::filesystem::remove_all(dir);
}

std::int64_t orders(db::Connection& c) {
  return count(c, "okglass_order") + count(c, "custom_order") + count(c, "tiantong_order");
}

// The query has to alias its column to "name". Without an ORDER BY the row order is not fixed,
// which does not matter to callers expecting a single row.
std::vector<std::string> names(db::Connection& c, const std::string& sql) {
  std::vector<std::string> out;
  for (const db::Row& row : c.query(sql)) out.push_back(row.str("name"));
  return out;
}

// A production first start: the head office, the administrator, menus, roles and dictionaries.
TEST(Seed, WithoutDemoHoldsNoDemonstrationData) {
  testing::TestServer server([](Settings& s) { s.seed_demo = false; });
  db::Connection& c = server.db();
  EXPECT_EQ(names(c, "SELECT dept_name AS name FROM sys_dept"), std::vector<std::string>{"总部"});
  EXPECT_EQ(names(c, "SELECT user_name AS name FROM sys_user"), std::vector<std::string>{"admin"});
  EXPECT_EQ(orders(c), 0);
  EXPECT_EQ(count(c, "sys_role"), 3);
  EXPECT_GT(count(c, "sys_menu"), 0);
  EXPECT_GT(count(c, "sys_dict_data"), 0);
  testing::Client admin(server);
  admin.sign_in("admin");
  const auto list = admin.get("order/okglass/list", {{"pageNum", 1}, {"pageSize", 10}});
  EXPECT_EQ(list.data().at("total"), 0) << list.envelope.dump();
}

TEST(Seed, RemovingDemonstrationDataLeavesAProductionDatabase) {
  testing::TestServer server;
  db::Connection& c = server.db();
  // Without orders at the start, the zero counts after the removal would prove nothing.
  ASSERT_GT(orders(c), 0);
  // An attachment of a demonstration order and a demonstration store's upload for a draft.
  c.execute(
      "INSERT INTO order_attachment (kind, order_key, dept_id, file_key, name, file_type, size, "
      "attachment_kind, created_by, created_at, created_unix) SELECT 'okglass', o.id, o.dept_id, "
      "'k' || CAST(o.id AS TEXT), 'map.png', 'image/png', 1, 'topography', o.create_by, "
      "'2027-01-01 00:00:00', 0 FROM okglass_order o WHERE o.id = (SELECT MIN(id) FROM "
      "okglass_order)");
  // This row has no order_key, so a removal that only followed orders to their attachments would
  // leave it behind.
  c.execute(
      "INSERT INTO order_attachment (kind, dept_id, file_key, name, file_type, size, "
      "attachment_kind, created_by, created_at, created_unix) SELECT 'custom', dept_id, 'draft', "
      "'rx.pdf', 'application/pdf', 1, 'refraction', create_by, '2027-01-01 00:00:00', 0 FROM "
      "custom_order WHERE id = (SELECT MIN(id) FROM custom_order)");
  // INSERT ... SELECT adds nothing when its source row is missing, so the count confirms that both
  // attachments exist.
  ASSERT_EQ(count(c, "order_attachment"), 2);
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(order::removeDemoData(c, out, err), 0) << err.str();
  EXPECT_EQ(orders(c), 0);
  EXPECT_EQ(count(c, "order_event"), 0);
  EXPECT_EQ(count(c, "order_attachment"), 0);
  // Tally rows left at zero are accepted, and COALESCE turns the NULL sum of an empty table into
  // 0.
  EXPECT_EQ(c.scalar("SELECT COALESCE(SUM(n), 0) FROM okglass_order_tally"), 0);
  EXPECT_EQ(names(c, "SELECT dept_name AS name FROM sys_dept"), std::vector<std::string>{"总部"});
  EXPECT_EQ(names(c, "SELECT user_name AS name FROM sys_user"), std::vector<std::string>{"admin"});
  EXPECT_NE(out.str().find("removed"), std::string::npos) << out.str();
  // The administrator still signs in and sees an empty list; the seed does not bring them back.
  testing::Client admin(server);
  admin.sign_in("admin");
  const auto list = admin.get("order/custom/list", {{"pageNum", 1}, {"pageSize", 10}});
  EXPECT_EQ(list.data().at("total"), 0) << list.envelope.dump();
  http::Registry registry;
  register_modules(registry);
  Settings production = server.settings();
  // The fixture's own settings include the demonstration data, so seeding with them unchanged
  // would add those accounts again.
  production.seed_demo = false;
  run_seed(c, production, registry, out);
  EXPECT_EQ(count(c, "sys_user"), 1);
}

// Real data that references the demonstration data: nothing is removed.
TEST(Seed, RemovingDemonstrationDataRefusesWhenRealDataReferencesIt) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"an order of a demonstration store",
       "UPDATE okglass_order SET customer_name = '真实顾客' WHERE id = (SELECT MIN(id) FROM "
       "okglass_order)"},
      {"the administrator acted on a demonstration order",
       "UPDATE order_event SET user_id = (SELECT id FROM sys_user WHERE user_name = 'admin') "
       "WHERE id = (SELECT MIN(id) FROM order_event WHERE kind = 'custom')"},
      {"an account of the head office placed in a demonstration store",
       "UPDATE sys_user SET dept_id = (SELECT id FROM sys_dept WHERE dept_name = '杭州西湖加盟店') "
       "WHERE user_name = 'admin'"},
  };
  for (const auto& [what, change] : cases) {
    // A fresh server for each case, so that a refusal can only come from this case's change.
    testing::TestServer server;
    db::Connection& c = server.db();
    c.execute(change);
    const std::int64_t before = orders(c);
    const std::int64_t users = count(c, "sys_user");
    std::ostringstream out;
    std::ostringstream err;
    // EXPECT rather than ASSERT lets the remaining cases run after a failure.
    EXPECT_EQ(order::removeDemoData(c, out, err), 1) << what;
    EXPECT_NE(err.str().find("refused"), std::string::npos) << what << ": " << err.str();
    // Unchanged counts show that a refusal leaves no partial removal behind.
    EXPECT_EQ(orders(c), before) << what;
    EXPECT_EQ(count(c, "sys_user"), users) << what;
  }
}

}  // namespace
}  // namespace lanxi
