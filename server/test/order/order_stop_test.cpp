// The server process stopped by SIGTERM while stores keep adding orders: it stops taking
// connections, finishes what is in progress, exits 0, and every order it acknowledged is in
// the database.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <latch>
#include <mutex>
#include <regex>
#include <thread>

#include "order_test_support.hpp"
#include "util/crypto.hpp"

namespace lanxi::order::test {
namespace {

using testing::Client;

// The server program as a child process on a free loopback port over `database`; its output goes
// to a pipe that start() reads until the server says where it listens.
class ServerProcess {
 public:
  ServerProcess(const std::string& database, const std::string& data_dir) {
    const std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lanxi-order-server")
            .string();
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::setenv("LANXI_SEED_PASSWORD", testing::kSeedPassword, 1);
      ::execl(program.c_str(), program.c_str(), "--listen", "127.0.0.1:0", "--database",
              database.c_str(), "--data-dir", data_dir.c_str(), "--test-hooks", nullptr);
      ::_exit(127);
    }
    ::close(out[1]);
    output_ = ::fdopen(out[0], "r");
    const std::regex listening(R"(listening on 127\.0\.0\.1:(\d+))");
    char line[512];
    while (port_ == 0 && std::fgets(line, sizeof line, output_)) {
      std::cmatch found;
      if (std::regex_search(line, found, listening)) port_ = std::stoi(found[1]);
    }
  }
  ~ServerProcess() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (output_) std::fclose(output_);
  }

  int port() const { return port_; }
  void signal(int number) const { ::kill(pid_, number); }
  // The exit status once the process has ended within `patience`; nullopt when it still runs.
  std::optional<int> wait(std::chrono::seconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
  int port_ = 0;
  bool exited_ = false;
};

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
