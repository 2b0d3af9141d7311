// The server program as a child process of the test (test hooks on, a first start seeding the
// demonstration data too), on a free loopback port over a database the test made; its standard
// output goes to a pipe read until the server says where it listens, its standard error stays
// the test's.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lanxi::testing {

class ServerProcess {
 public:
  // `environment`: variables set for the child beside the seed password.
  ServerProcess(const std::string& database, const std::string& data_dir,
                const std::vector<std::pair<std::string, std::string>>& environment = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // The port it listens on; 0 when it did not start.
  int port() const { return port_; }
  void signal(int number) const;
  // The exit status once the process has ended within `patience`; nullopt when it still runs.
  std::optional<int> wait(std::chrono::seconds patience);

 private:
  pid_t pid_ = -1;
  FILE* output_ = nullptr;
  int port_ = 0;
  bool exited_ = false;
};

}  // namespace lanxi::testing
