/*
 * Runs the real server as a child process for tests. The constructor forks, starts the program
 * found beside the test executable and reads its output through a pipe until it announces the port
 * the system chose. wait collects the exit status, and the destructor kills a child that has not
 * been collected.
 */
#include "testing/server_process.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <stdexcept>
#include <thread>

#include "testing/test_server.hpp"

namespace lanxi::testing {

ServerProcess::ServerProcess(const std::string& database, const std::string& data_dir,
                             const std::vector<std::pair<std::string, std::string>>& environment) {
  const std::string program =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "lanxi-order-server")
          .string();
  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::setenv("LANXI_SEED_PASSWORD", kSeedPassword, 1);
    // Set after the seed password, so an entry of the same name replaces it.
    for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
    ::execl(program.c_str(), program.c_str(), "--listen", "127.0.0.1:0", "--database",
            database.c_str(), "--data-dir", data_dir.c_str(), "--test-hooks", "--demo", nullptr);
    ::_exit(127);
  }
  ::close(out[1]);
  output_ = ::fdopen(out[0], "r");
  const std::regex listening(R"(listening on 127\.0\.0\.1:(\d+))");
  char line[512];
  // Ends at the announcement, or at end of output if the child exits first, which leaves port_ at
  // 0. End of output can be seen only because the parent closed its own write end above.
  while (port_ == 0 && std::fgets(line, sizeof line, output_)) {
    std::cmatch found;
    if (std::regex_search(line, found, listening)) port_ = std::stoi(found[1]);
  }
}

ServerProcess::~ServerProcess() {
  // Once wait has collected the child, its pid may belong to another process and must not be
  // signalled.
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (output_) std::fclose(output_);
}

void ServerProcess::signal(int number) const { ::kill(pid_, number); }

std::optional<int> ServerProcess::wait(std::chrono::seconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      // A death by signal is reported the way shells do it: SIGKILL, number 9, gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

}  // namespace lanxi::testing
