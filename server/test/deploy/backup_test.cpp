// Backup and restore of an SQLite database: a backup taken while stores keep adding orders
// holds every order acknowledged before it began, and restores into a fresh data folder that
// the server then serves. PostgreSQL is backed up with pg_dump (server/README.md).
#include "backup/backup.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "../order/order_test_support.hpp"
#include "util/crypto.hpp"

namespace lanxi::order::test {
namespace {

using testing::Client;
using testing::TestServer;

// The random suffix keeps runs from sharing files. The caller removes the folder when done.
std::filesystem::path scratch_folder() {
  auto dir = std::filesystem::temp_directory_path() / ("lanxi-backup-" + util::random_hex(6));
  std::filesystem::create_directories(dir);
  return dir;
}

// Adds custom orders as store1 until told to stop, keeping the numbers the server acknowledged.
class OrderWriter {
 public:
  // Signs in before the thread starts; from then on only the thread uses the client, so client_
  // needs no lock.
  explicit OrderWriter(const TestServer& server) : client_(server) {
    client_.sign_in("store1");
    thread_ = std::thread([this] {
      while (!stop_) {
        const auto proposal = client_.get("order/custom/preadd");
        // A refused proposal or add starts the round again with a new proposal. Only a number
        // whose add answered 0 is recorded, so the list holds nothing the server did not accept.
        if (proposal.code() != 0) continue;
        json body = customBody();
        body["orderId"] = proposal.data().at("orderId");
        if (client_.post("order/custom/add", body).code() != 0) continue;
        std::lock_guard lock(mutex_);
        acknowledged_.push_back(body["orderId"].get<std::string>());
      }
    });
  }
  // The thread uses the members, so it has to be joined before they are destroyed; destroying a
  // joinable std::thread would also end the program.
  ~OrderWriter() { finish(); }

  // May be called twice, as by the test and then the destructor: after the first join joinable()
  // is false. The loop reads stop_ once a round, so a request under way still completes.
  void finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Returns a copy made under the lock, because the thread may append, and so move the elements,
  // while the caller reads.
  std::vector<std::string> acknowledged() {
    std::lock_guard lock(mutex_);
    return acknowledged_;
  }

 private:
  Client client_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> acknowledged_;
  std::thread thread_;
};

TEST(Backup, TakenWhileOrdersArriveRestoresEveryAcknowledgedOrder) {
  if (testing::engine_name() != "sqlite") GTEST_SKIP() << "PostgreSQL is backed up with pg_dump";
  auto scratch = scratch_folder();
  const std::string file = (scratch / "orders.backup").string();
  std::vector<std::string> before;
  {
    TestServer server;
    clearOrders(server);
    OrderWriter writer(server);
    while (writer.acknowledged().size() < 5) std::this_thread::yield();
    // Copied before the backup starts, so the snapshot must hold each of these. Orders
    // acknowledged later may or may not be in it and are not checked.
    before = writer.acknowledged();
    std::ostringstream out, err;
    ASSERT_EQ(backup::run_backup(server.settings().database_url(), file, out, err), 0) << err.str();
    // Orders keep arriving after the snapshot; they are simply not in it.
    const auto at_backup = writer.acknowledged().size();
    while (writer.acknowledged().size() < at_backup + 3) std::this_thread::yield();
    writer.finish();
  }

  // Nothing has created "fresh" yet, so the restore has to cope with a missing parent folder.
  const std::string restored = "sqlite:" + (scratch / "fresh" / "lanxi.db").string();
  std::ostringstream out, err;
  ASSERT_EQ(backup::run_restore(file, restored, out, err), 0) << err.str();

  // The server comes up on the restored folder and lists every acknowledged order.
  TestServer again([&](Settings& s) { s.database = restored; });
  Client reviewer(again);
  reviewer.sign_in("reviewer");
  json rows = listRows(reviewer, "custom", {{"pageSize", 1000}});
  std::set<std::string> listed;
  for (const auto& row : rows) listed.insert(row.at("orderId").get<std::string>());
  // Looks only for the orders noted before the backup; further rows in the list are no failure.
  for (const auto& number : before) EXPECT_TRUE(listed.count(number)) << number;
  std::filesystem::remove_all(scratch);
}

TEST(Backup, RefusesWhatWouldLoseOrHideData) {
  if (testing::engine_name() != "sqlite") GTEST_SKIP() << "PostgreSQL is backed up with pg_dump";
  auto scratch = scratch_folder();
  const std::string file = (scratch / "orders.backup").string();
  TestServer server;
  const std::string live = server.settings().database_url();
  std::ostringstream out, err;
  // This first backup must succeed: its file is what the next backup must refuse to overwrite, and
  // it is a good source for the restore over the live database, leaving the target as the reason
  // to refuse.
  ASSERT_EQ(backup::run_backup(live, file, out, err), 0) << err.str();
  std::ofstream(scratch / "notes.txt") << "not a database";

  struct Case {
    const char* what;
    std::function<int()> run;
  };
  const std::vector<Case> cases = {
      {"backup over an existing file", [&] { return backup::run_backup(live, file, out, err); }},
      {"restore over a database in use", [&] { return backup::run_restore(file, live, out, err); }},
      {"restore of a file that is no database",
       [&] {
         return backup::run_restore((scratch / "notes.txt").string(),
                                    "sqlite:" + (scratch / "a.db").string(), out, err);
       }},
      {"restore of a missing file",
       [&] {
         return backup::run_restore((scratch / "none").string(),
                                    "sqlite:" + (scratch / "b.db").string(), out, err);
       }},
      {"backup of PostgreSQL (pg_dump's job)",
       [&] { return backup::run_backup("postgresql://h/db", file + "2", out, err); }},
  };
  for (const auto& c : cases) EXPECT_NE(c.run(), 0) << c.what;
  EXPECT_FALSE(std::filesystem::exists(scratch / "a.db")) << "a refused restore leaves nothing";
  // The live database still has its users after the refused restore over it.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_user") > 0, true);
  std::filesystem::remove_all(scratch);
}

}  // namespace
}  // namespace lanxi::order::test
