// A backup holds the attachments' files beside the database, and a restore brings them back:
// the restored server serves every attachment of the snapshot byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "attachment_samples.hpp"
#include "backup/attachment_files.hpp"
#include "backup/backup.hpp"
#include "order_test_support.hpp"
#include "util/crypto.hpp"

namespace lanxi::order::test {
namespace {

using testing::Client;
using testing::TestServer;

httplib::Result fetch(Client& client, std::int64_t id) {
  return client.http().Get(("/api/v1/order/custom/attachment?id=" + std::to_string(id)).c_str(),
                           {{"Authorization", "Bearer " + client.token}});
}

TEST(AttachmentBackup, BackupAndRestoreCarryTheFiles) {
  if (testing::engine_name() != "sqlite") {
    GTEST_SKIP() << "PostgreSQL is backed up with pg_dump and a copy of the shared attachments/";
  }
  namespace fs = std::filesystem;
  const fs::path scratch = fs::temp_directory_path() / ("lanxi-attachments-" + util::random_hex(6));
  fs::create_directories(scratch);
  const std::string file = (scratch / "orders.backup").string();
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
    std::ostringstream out, err;
    const std::string attachments = server.data_dir() + "/attachments";
    ASSERT_EQ(backup::run_backup(server.settings().database_url(), file, out, err, attachments), 0)
        << err.str();
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(backup::attachments_of(file))) {
      files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 2u);
    // A second backup to the same name is refused before it copies anything.
    EXPECT_EQ(backup::run_backup(server.settings().database_url(), file, out, err, attachments), 1);
  }

  const fs::path fresh = scratch / "fresh";
  const std::string restored = "sqlite:" + (fresh / "lanxi.db").string();
  std::ostringstream out, err;
  ASSERT_EQ(backup::run_restore(file, restored, out, err, (fresh / "attachments").string()), 0)
      << err.str();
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
  fs::remove_all(scratch);
}

}  // namespace
}  // namespace lanxi::order::test
