// A backup holds the attachments' files beside the database, and a restore brings them back:
// the restored server serves every attachment of the snapshot byte for byte. SQLite through the
// server's backup and restore commands; PostgreSQL as the operator's guide does it: pg_dump, then
// a copy of the attachments folder, and pg_restore into a new database.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "attachment_samples.hpp"
#include "backup/attachment_files.hpp"
#include "backup/backup.hpp"
#include "order_test_support.hpp"
#include "util/crypto.hpp"

namespace lanxi::order::test {
namespace {

using testing::Client;
using testing::TestServer;

namespace fs = std::filesystem;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

void run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// The test server's PostgreSQL schema, named in its database address.
std::string schemaOf(const std::string& url) {
  const std::string marker = "csearch_path%3D";
  return url.substr(url.find(marker) + marker.size());
}

httplib::Result fetch(Client& client, std::int64_t id) {
  return client.http().Get(("/api/v1/order/custom/attachment?id=" + std::to_string(id)).c_str(),
                           {{"Authorization", "Bearer " + client.token}});
}

TEST(AttachmentBackup, BackupAndRestoreCarryTheFiles) {
  const bool postgres = testing::engine_name() == "postgresql";
  const fs::path scratch = fs::temp_directory_path() / ("lanxi-attachments-" + util::random_hex(6));
  fs::create_directories(scratch);
  const std::string file = (scratch / "orders.backup").string();
  const fs::path fresh = scratch / "fresh";
  const std::string adminUrl = postgres ? std::getenv("LANXI_TEST_PG_URL") : "";
  const std::string restoredDb = "lanxi_restored_" + util::random_hex(4);
  std::string restored = "sqlite:" + (fresh / "lanxi.db").string();
  const std::string map = pngImage(32, 32);
  std::int64_t mapId = 0;
  std::int64_t pdfId = 0;
  {
    TestServer server;
    clearOrders(server);
    Client store(server);
    store.sign_in("store1");
    const std::int64_t key = place(store, server, "custom", customBody());
    const std::string number =
        server.db()
            .query_one("SELECT order_id FROM custom_order WHERE id = ?", {key})
            ->str("order_id");
    const auto upload = [&](const std::string& name, const std::string& bytes) {
      httplib::MultipartFormDataItems items = {{"file", bytes, name, "application/octet-stream"},
                                               {"kind", "topography", "", ""},
                                               {"orderId", number, "", ""}};
      const auto answer = testing::answer_of(store.http().Post(
          "/api/v1/order/custom/attachment", {{"Authorization", "Bearer " + store.token}}, items));
      EXPECT_EQ(answer.code(), 0) << answer.message();
      return answer.code() == 0 ? answer.data().at("id").get<std::int64_t>() : 0;
    };
    mapId = upload("map.png", map);
    pdfId = upload("rx.pdf", pdfDocument());
    const std::string attachments = server.data_dir() + "/attachments";
    if (postgres) {
      // The files after the dump: a file is written before its row commits.
      const std::string schema = schemaOf(server.settings().database_url());
      run("pg_dump --format=custom --schema=" + schema + " --file=" + quoted(file) + " " +
          quoted(adminUrl));
      run("cp -a " + quoted(attachments) + " " + quoted(backup::attachments_of(file).string()));
      restored = adminUrl.substr(0, adminUrl.rfind('/') + 1) + restoredDb +
                 "?options=-csearch_path%3D" + schema;
    } else {
      std::ostringstream out, err;
      ASSERT_EQ(backup::run_backup(server.settings().database_url(), file, out, err, attachments),
                0)
          << err.str();
      // A second backup to the same name is refused before it copies anything.
      EXPECT_EQ(backup::run_backup(server.settings().database_url(), file, out, err, attachments),
                1);
    }
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(backup::attachments_of(file))) {
      files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 2u);
  }

  // Restored into a fresh data folder (and, on PostgreSQL, a new database) with the test
  // server's own database gone.
  if (postgres) {
    db::open(adminUrl)->execute_script("CREATE DATABASE " + restoredDb);
    run("pg_restore --no-owner --dbname=" +
        quoted(adminUrl.substr(0, adminUrl.rfind('/') + 1) + restoredDb) + " " + quoted(file));
    fs::create_directories(fresh);
    run("cp -a " + quoted(backup::attachments_of(file).string()) + " " +
        quoted((fresh / "attachments").string()));
  } else {
    std::ostringstream out, err;
    ASSERT_EQ(backup::run_restore(file, restored, out, err, (fresh / "attachments").string()), 0)
        << err.str();
  }
  {
    TestServer again([&](Settings& s) {
      s.database = restored;
      s.data_dir = fresh.string();
    });
    Client reviewer(again);
    reviewer.sign_in("reviewer");
    const auto mapServed = fetch(reviewer, mapId);
    ASSERT_TRUE(mapServed);
    EXPECT_EQ(mapServed->body, map);
    EXPECT_EQ(fetch(reviewer, pdfId)->body, pdfDocument());
  }
  if (postgres) db::open(adminUrl)->execute_script("DROP DATABASE " + restoredDb + " WITH (FORCE)");
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace lanxi::order::test
