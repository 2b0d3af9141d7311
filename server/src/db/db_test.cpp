#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "db/pool.hpp"
#include "db/postgres.hpp"
#include "db/sqlite.hpp"
#include "testing/test_server.hpp"
#include "util/crypto.hpp"

namespace lanxi {
namespace {

using testing::Client;
using testing::TestServer;

TEST(Sql, PlaceholdersAreNumberedOutsideQuotesOnly) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{
           {"SELECT ?", "SELECT $1"},
           {"a = ? AND b = ?", "a = $1 AND b = $2"},
           {"x = '?' AND y = ?", "x = '?' AND y = $1"},
           {"\"odd?name\" = ?", "\"odd?name\" = $1"},
           {"s = 'it''s ?' OR t = ?", "s = 'it''s ?' OR t = $1"},
       }) {
    EXPECT_EQ(db::numbered_placeholders(c.in), c.out) << c.in;
  }
}

TEST(Sql, LikePatternsAndCamelCaseKeys) {
  EXPECT_EQ(db::like_contains("50%_a\\b"), "%50\\%\\_a\\\\b%");
  EXPECT_EQ(db::camel_case("dept_name"), "deptName");
  EXPECT_EQ(db::camel_case("id"), "id");
  EXPECT_EQ(db::camel_case("last_login_ip"), "lastLoginIp");
}

// The data layer itself, on the engine of this run.
TEST(DataLayer, ValuesRoundTripAndLikeEscapes) {
  TestServer server;
  db::Connection& c = server.db();
  c.execute_script("CREATE TABLE probe (id BIGINT, txt TEXT, num DOUBLE PRECISION, note TEXT)");
  c.execute("INSERT INTO probe (id, txt, num, note) VALUES (?, ?, ?, ?)",
            {std::int64_t{1} << 40, "岚溪 'quoted' ?", 2.5, nullptr});
  c.execute("INSERT INTO probe (id, txt, num, note) VALUES (?, ?, ?, ?)",
            {2, "100% sure", 0.0, "x"});
  auto row =
      c.query_one("SELECT id, txt, num, note FROM probe WHERE id = ?", {std::int64_t{1} << 40});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->i64("id"), std::int64_t{1} << 40);
  EXPECT_EQ(row->str("txt"), "岚溪 'quoted' ?");
  EXPECT_DOUBLE_EQ(row->f64("num"), 2.5);
  EXPECT_TRUE(row->is_null("note"));
  EXPECT_EQ(row->to_json()["note"], nullptr);
  EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM probe WHERE txt LIKE ? ESCAPE '\\'",
                     {db::like_contains("0% s")}),
            1);
  EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM probe WHERE txt LIKE ? ESCAPE '\\'",
                     {db::like_contains("0%_s")}),
            0);
  EXPECT_EQ(c.scalar("SELECT id FROM probe WHERE id = ?", {99}, -7), -7);
}

TEST(DataLayer, TransactionsRollBackAndUniqueViolationsAreRecognised) {
  TestServer server;
  db::Connection& c = server.db();
  {
    db::Transaction tx(c);
    c.insert("INSERT INTO sys_post (post_code, post_name) VALUES (?, ?)", {"tmp", "临时"});
  }
  EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM sys_post WHERE post_code = 'tmp'"), 0);
  try {
    c.insert("INSERT INTO sys_user (user_name, user_password) VALUES (?, ?)", {"admin", "x"});
    ADD_FAILURE() << "duplicate user name accepted";
  } catch (const db::Error& e) {
    EXPECT_TRUE(e.unique_violation()) << e.what();
  }
  std::int64_t id =
      c.insert("INSERT INTO sys_post (post_code, post_name) VALUES (?, ?)", {"kept", "保留"});
  EXPECT_EQ(c.scalar("SELECT id FROM sys_post WHERE post_code = 'kept'"), id);
}

TEST(DataLayer, RepeatedStatementsFollowTheirValuesAndSchemaChanges) {
  TestServer server;
  db::Connection& c = server.db();
  c.execute_script("CREATE TABLE probe (id BIGINT, txt TEXT)");
  const std::string read = "SELECT txt FROM probe WHERE id = ?";
  for (int i = 0; i < 3; ++i)
    c.execute("INSERT INTO probe (id, txt) VALUES (?, ?)", {i, "t" + std::to_string(i)});
  for (int i : {2, 0, 1, 2}) EXPECT_EQ(c.query_one(read, {i})->str("txt"), "t" + std::to_string(i));
  // A failed run leaves nothing bound or locked: the same text answers the next time.
  EXPECT_THROW(c.execute("INSERT INTO probe (id, txt) VALUES (?, ?)", {1, 2, 3}), std::exception);
  EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM probe"), 3);
  // A statement run before a change of the table sees the table as it is now.
  EXPECT_EQ(c.query("SELECT * FROM probe WHERE id = ?", {0})[0].to_json().size(), 2U);
  c.execute_script("ALTER TABLE probe ADD COLUMN extra TEXT DEFAULT 'x'");
  EXPECT_EQ(c.query("SELECT * FROM probe WHERE id = ?", {0})[0].to_json().size(), 3U);
  // Many different texts, then the first ones again; a table read before can still be dropped.
  for (int i = 0; i < 300; ++i) EXPECT_EQ(c.scalar("SELECT " + std::to_string(i)), i);
  EXPECT_EQ(c.query_one(read, {1})->str("txt"), "t1");
  // A text first run in a transaction that is rolled back still runs afterwards, inside and
  // outside a transaction.
  const std::string later = "SELECT COUNT(*) FROM probe WHERE id >= ?";
  for (int round = 0; round < 2; ++round) {
    db::Transaction tx(c, false);
    EXPECT_EQ(c.scalar(later, {1}), 2);
    EXPECT_THROW(c.execute("INSERT INTO probe (id, txt) VALUES (?, ?)", {1, 2, 3}), std::exception);
  }
  EXPECT_EQ(c.scalar(later, {2}), 1);
  c.execute_script("DROP TABLE probe");
  EXPECT_THROW(c.query_one(read, {1}), std::exception);
}

// A transaction that only read ends at commit() without its connection waiting for the reply;
// one that wrote learns there whether its COMMIT succeeded.
TEST(DataLayer, CommitEndsTheTransactionAndReportsAFailedCommitOfWrites) {
  TestServer server;
  db::Connection& c = server.db();
  c.execute_script(
      "CREATE TABLE parent (id BIGINT PRIMARY KEY);"
      "CREATE TABLE child (id BIGINT PRIMARY KEY, "
      "parent_id BIGINT REFERENCES parent (id) DEFERRABLE INITIALLY DEFERRED)");
  // The deferred key is checked at COMMIT, whichever call wrote the row.
  const std::vector<std::function<void()>> writes = {
      [&] { c.execute("INSERT INTO child (id, parent_id) VALUES (1, 99)"); },
      [&] { c.insert("INSERT INTO child (id, parent_id) VALUES (2, 99)"); },
  };
  for (const auto& write : writes) {
    db::Transaction tx(c);
    write();
    EXPECT_THROW(tx.commit(), db::Error);
  }
  EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM child"), 0);

  {
    db::Transaction tx(c, false);
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM parent"), 0);
    tx.commit();
  }
  if (testing::engine_name() == "postgresql") {
    // The read's lock on the table is gone: another connection takes the table for itself.
    auto other = db::open(server.settings().database_url());
    db::Transaction tx(*other);
    other->execute_script(
        "SET LOCAL lock_timeout = '5s'; LOCK TABLE parent IN ACCESS EXCLUSIVE MODE");
    tx.commit();
  }
  // The connection goes on after a commit it did not wait for, reading and writing.
  {
    db::Transaction tx(c);
    c.execute("INSERT INTO parent (id) VALUES (99)");
    c.execute("INSERT INTO child (id, parent_id) VALUES (3, 99)");
    tx.commit();
  }
  EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM child"), 1);
}

TEST(Concurrency, ParallelWritersAllSucceed) {
  TestServer server;
  constexpr int kThreads = 6, kEach = 5;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Client admin(server);
      if (!admin.sign_in("admin").is_object()) {
        ++failures;
        return;
      }
      for (int i = 0; i < kEach; ++i) {
        std::string name = "apiV1Load" + std::to_string(t) + "x" + std::to_string(i);
        auto a = admin.post("system/menu/add", {{"menuType", "1"},
                                                {"menuName", name},
                                                {"name", name},
                                                {"path", "/" + name},
                                                {"pid", 0}});
        if (a.code() != 0) ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_menu WHERE name LIKE 'apiV1Load%'"),
            kThreads * kEach);
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_session"), kThreads);
}

// Instances starting together on a new SQLite file all switch it to WAL at once; SQLite refuses
// all but one of those switches without waiting, and none of the openings may fail for it.
TEST(Concurrency, ConnectionsOpeningANewSqliteFileTogetherAllSucceed) {
  if (testing::engine_name() != "sqlite") GTEST_SKIP() << "SQLite files only";
  constexpr int kRounds = 30, kConnections = 8;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("lanxi-open-" + util::random_hex(6));
  std::filesystem::create_directories(dir);
  std::vector<std::string> errors;
  std::mutex errors_mutex;
  for (int round = 0; round < kRounds; ++round) {
    const std::string path = (dir / ("new-" + std::to_string(round) + ".db")).string();
    std::atomic<int> ready{0};
    std::vector<std::thread> openers;
    for (int i = 0; i < kConnections; ++i) {
      openers.emplace_back([&] {
        ++ready;
        while (ready.load() < kConnections) std::this_thread::yield();
        try {
          auto c = db::open_sqlite(path);
          EXPECT_EQ(c->query_one("PRAGMA journal_mode")->str("journal_mode"), "wal");
        } catch (const std::exception& e) {
          std::lock_guard lock(errors_mutex);
          errors.emplace_back(e.what());
        }
      });
    }
    for (auto& t : openers) t.join();
  }
  std::filesystem::remove_all(dir);
  EXPECT_EQ(errors, std::vector<std::string>());
}

TEST(Concurrency, ThreadsGetAConnectionInTheOrderTheyAskedForIt) {
  if (testing::engine_name() != "sqlite") GTEST_SKIP() << "SQLite files only";
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("lanxi-pool-" + util::random_hex(6) + ".db");
  db::Pool pool("sqlite:" + path.string(), 1);
  std::vector<int> order;
  std::mutex order_mutex;
  const auto record = [&](int who) {
    std::lock_guard lock(order_mutex);
    order.push_back(who);
  };
  std::optional<db::Pool::Lease> held(pool.acquire());
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&, i] {
      auto lease = pool.acquire();
      record(i);
    });
    // Each one is waiting before the next one asks.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  // The holder gives its connection back and at once asks again: it queues behind the waiters
  // instead of taking the connection before the first of them wakes.
  held.reset();
  {
    auto again = pool.acquire();
    record(3);
  }
  for (auto& t : waiters) t.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace lanxi
