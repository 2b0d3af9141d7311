// The server process stopped by SIGTERM while stores keep adding orders: it stops taking
// connections, finishes what is in progress, exits 0, and every order it acknowledged is in
// the database.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <latch>
#include <mutex>
#include <thread>

#include "order_test_support.hpp"
#include "testing/server_process.hpp"
#include "util/crypto.hpp"

namespace lanxi::order::test {
namespace {

using testing::Client;
using testing::ServerProcess;

TEST(ServerStop, SigtermDuringAStreamOfAddsLosesNoAcknowledgedOrder) {
  const std::string id = util::random_hex(6);
  const auto dir = std::filesystem::temp_directory_path() / ("lanxi-stop-" + id);
  std::filesystem::create_directories(dir);
  testing::ScratchDatabase database(dir.string(), id);
  std::vector<std::string> acknowledged;
  {
    ServerProcess server(database.url(), dir.string());
    ASSERT_GT(server.port(), 0) << "the server did not start";
    std::mutex mutex;
    std::atomic<int> answered = 0;
    constexpr int kStores = 4;
    std::latch signed_in(kStores);
    std::vector<std::thread> stores;
    for (int i = 0; i < kStores; ++i) {
      stores.emplace_back([&] {
        Client store(server.port());
        store.sign_in("store1");
        signed_in.arrive_and_wait();
        // Adds until the server no longer takes connections.
        for (;;) {
          const auto proposal = store.get("order/okglass/preadd");
          if (proposal.status == 0) return;
          if (proposal.code() != 0) continue;
          json body = okglassBody();
          body["orderId"] = proposal.data().at("orderId").get<std::string>() + "0";
          const auto added = store.post("order/okglass/add", body);
          if (added.status == 0) return;
          if (added.code() == 0) {
            std::lock_guard lock(mutex);
            acknowledged.push_back(body["orderId"]);
          }
          ++answered;
        }
      });
    }
    while (answered < 20) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.signal(SIGTERM);
    const std::optional<int> status = server.wait(std::chrono::seconds(15));
    for (auto& store : stores) store.join();
    ASSERT_TRUE(status.has_value()) << "still running after the drain time";
    EXPECT_EQ(*status, 0);
  }
  ASSERT_FALSE(acknowledged.empty());
  auto db = db::open(database.url());
  for (const std::string& number : acknowledged) {
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM okglass_order WHERE order_id = ?", {number}), 1)
        << number;
  }
  db.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace lanxi::order::test
