/*
 * Checks how settings are layered, refused and derived, and how the processor count follows
 * affinity and cgroup quotas. Most tests walk a table of cases, each with a fresh Settings filled
 * by load_settings, by apply_json or field by field. What depends on the machine is either
 * computed from processor_count() or replaced: a forked child gets a narrower affinity, and a
 * temporary folder tree stands in for the root that cgroup_quota reads.
 */
#include "config/settings.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lanxi {
namespace {

// Each source wins somewhere: `listen` is in all three and ends at the flag's 7002, smtp_url comes
// from the environment over the file, and session_idle_minutes is in the file alone. The origins
// show that lists add up instead, file first.
TEST(Settings, FileThenEnvironmentThenFlags) {
  auto file = std::filesystem::temp_directory_path() / "lanxi-settings-test.json";
  {
    // The inner block closes the stream, so the text is on disk before load_settings opens the
    // file.
    std::ofstream out(file);
    out << R"({"listen": "127.0.0.1:7000", "smtp_url": "smtp://file", "session_idle_minutes": 5,
              "allow_origin": ["http://a.example"], "data_dir": "/tmp/from-file"})";
  }
  setenv("LANXI_SMTP_URL", "smtp://env", 1);
  setenv("LANXI_LISTEN", "127.0.0.1:7001", 1);
  Settings s;
  std::string command = load_settings(s, {"--config", file.string(), "--listen", "127.0.0.1:7002",
                                          "--allow-origin", "http://b.example", "seed"});
  // Undone before the expectations, since the environment is shared by the whole process and other
  // tests call load_settings too.
  unsetenv("LANXI_SMTP_URL");
  unsetenv("LANXI_LISTEN");
  std::filesystem::remove(file);
  EXPECT_EQ(command, "seed");
  EXPECT_EQ(s.listen, "127.0.0.1:7002");
  EXPECT_EQ(s.port(), 7002);
  EXPECT_EQ(s.smtp_url, "smtp://env");
  EXPECT_EQ(s.session_idle_minutes, 5);
  EXPECT_EQ(s.data_dir, "/tmp/from-file");
  EXPECT_EQ(s.database_url(), "sqlite:/tmp/from-file/lanxi-order-server.db");
  EXPECT_EQ(s.allow_origins, (std::vector<std::string>{"http://a.example", "http://b.example"}));
}

TEST(Settings, BadValuesAreRefused) {
  // The cases fail at different points: no colon in the address, a port above 65535, text where a
  // number belongs, an unknown flag, and a flag whose value is missing.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--listen", "nowhere"},
           {"--listen", "127.0.0.1:99999"},
           {"--threads", "many"},
           {"--db-connections", "all"},
           {"--frobnicate"},
           {"--database"},
       }) {
    Settings s;
    EXPECT_THROW(load_settings(s, args), std::invalid_argument) << args[0];
  }
  Settings s;
  EXPECT_THROW(apply_json(s, R"({"no_such_setting": 1})"), std::invalid_argument);
  EXPECT_THROW(apply_json(s, "[1]"), std::invalid_argument);
  // A deadline, a rate or a cap of nothing would refuse every connection or none.
  for (const char* key : {"head_timeout_seconds", "body_min_bytes_per_second",
                          "keep_alive_idle_seconds", "connections_per_address", "connections_max",
                          "stop_drain_seconds", "body_read_gap_seconds"}) {
    Settings zero;
    // Zero is a valid number to apply_json; only validate refuses it, so the throw is expected
    // there and not here.
    apply_json(zero, std::string("{\"") + key + "\": 0}");
    EXPECT_THROW(validate(zero), std::invalid_argument) << key;
  }
}

TEST(Settings, DatabaseConnectionsAreBoundedByTheRequestThreads) {
  // Taken from the machine the test runs on, so the expected values below hold for any processor
  // count.
  const std::size_t automatic = 2 * processor_count();
  struct Case {
    std::vector<std::string> args;
    std::size_t connections;
  };
  const std::vector<std::string> pg = {"--database", "postgresql://lanxi@db.example/lanxi"};
  // 17 is the default 16 request threads plus one. It caps the explicit 100, while an explicit 0
  // means automatic, as does leaving the flag out. PostgreSQL ignores the processor count: 40
  // threads give 41.
  for (const Case& c : std::vector<Case>{
           {{}, std::min<std::size_t>(automatic, 17)},
           {{"--db-connections", "3"}, 3},
           {{"--db-connections", "100"}, 17},
           {{"--threads", "1"}, std::min<std::size_t>(automatic, 2)},
           {{"--db-connections", "0", "--threads", "64"}, std::min<std::size_t>(automatic, 65)},
           {pg, 17},
           {{pg[0], pg[1], "--threads", "40"}, 41},
           {{pg[0], pg[1], "--db-connections", "5"}, 5},
       }) {
    Settings s;
    load_settings(s, c.args);
    EXPECT_EQ(s.connection_count(), c.connections) << testing::PrintToString(c.args);
  }
}

TEST(Settings, TestHooksNeedLoopback) {
  struct Case {
    std::string listen;
    bool ok;
  };
  // The bracketed case passes only because host() strips the brackets before loopback() compares.
  for (const Case& c : std::vector<Case>{{"127.0.0.1:8900", true},
                                         {"localhost:8900", true},
                                         {"[::1]:8900", true},
                                         {"0.0.0.0:8900", false},
                                         {"192.168.1.5:8900", false}}) {
    Settings s;
    s.listen = c.listen;
    s.test_hooks = true;
    if (c.ok) {
      EXPECT_NO_THROW(validate(s)) << c.listen;
    } else {
      EXPECT_THROW(validate(s), std::invalid_argument) << c.listen;
    }
  }
}

TEST(Settings, AMetricsTokenIsNoneOrLongEnoughToGuardTheMetrics) {
  struct Case {
    std::string token;
    bool ok;
  };
  // Lengths 15 and 16 stand on either side of the limit.
  for (const Case& c : std::vector<Case>{{"", true},
                                         {"short", false},
                                         {std::string(15, 'x'), false},
                                         {std::string(16, 'x'), true}}) {
    Settings s;
    apply_json(s, nlohmann::json{{"metrics_token", c.token}}.dump());
    // Checked before validate: loading accepts a token of any length, and the length rule belongs
    // to validate.
    EXPECT_EQ(s.metrics_token, c.token);
    if (c.ok) {
      EXPECT_NO_THROW(validate(s)) << c.token;
    } else {
      EXPECT_THROW(validate(s), std::invalid_argument) << c.token;
    }
  }
}

TEST(Settings, TheBodyBudgetHoldsTheLargestBodyARouteTakes) {
  constexpr std::int64_t kMiB = 1024 * 1024;
  struct Case {
    std::int64_t budget;
    std::int64_t body_max;
    std::int64_t attachment_max;
    bool ok;
  };
  // A large body may hold seven eighths of the budget; an upload brings 64 KiB of form.
  for (const Case& c : std::vector<Case>{{0, 8 * kMiB, 10 * kMiB, true},
                                         {16 * kMiB, 8 * kMiB, 10 * kMiB, true},
                                         {11 * kMiB, 8 * kMiB, 10 * kMiB, false},
                                         {8 * kMiB, 7 * kMiB, 6 * kMiB, true},
                                         {8 * kMiB, 7 * kMiB + 1, 6 * kMiB, false},
                                         {8 * kMiB, 6 * kMiB, 7 * kMiB - 64 * 1024 + 1, false}}) {
    Settings s;
    s.body_buffer_bytes = c.budget;
    s.body_max_bytes = c.body_max;
    s.attachment_max_bytes = c.attachment_max;
    if (c.ok) {
      EXPECT_NO_THROW(validate(s)) << c.budget << " " << c.body_max << " " << c.attachment_max;
    } else {
      EXPECT_THROW(validate(s), std::invalid_argument)
          << c.budget << " " << c.body_max << " " << c.attachment_max;
    }
  }
}

}  // namespace
}  // namespace lanxi

namespace lanxi {
namespace {

// The processor count of a child process confined to `cpus` processors of this one's.
int processors_when_confined_to(int cpus) {
  // Done in a child because a narrowed affinity would stay with this process and distort later
  // tests. The count comes back as the exit status, which carries only 8 bits, so `cpus` has to
  // stay small.
  const pid_t child = fork();
  if (child == 0) {
    cpu_set_t allowed, confined;
    CPU_ZERO(&confined);
    sched_getaffinity(0, sizeof allowed, &allowed);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu) {
      // Picks among the processors already allowed, as processor 0 may not be one of them. When
      // fewer than `cpus` are allowed, the child gets just those.
      if (CPU_ISSET(cpu, &allowed)) {
        CPU_SET(cpu, &confined);
        ++taken;
      }
    }
    sched_setaffinity(0, sizeof confined, &confined);
    // _exit leaves without running exit handlers or flushing the output buffers copied from the
    // parent, which would otherwise be printed twice.
    _exit(static_cast<int>(processor_count()));
  }
  int status = 0;
  waitpid(child, &status, 0);
  // -1 marks a child ended by a signal and equals no real count.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Settings, DefaultsCountTheProcessorsThisProcessMayRunOn) {
  // As under `taskset -c 0`, systemd's CPUAffinity= or a cpuset, whatever the machine has.
  EXPECT_EQ(processors_when_confined_to(1), 1);
  cpu_set_t allowed;
  sched_getaffinity(0, sizeof allowed, &allowed);
  // On a machine or in a container with one processor the second case cannot be set up, so it is
  // left out.
  if (CPU_COUNT(&allowed) >= 2) {
    EXPECT_EQ(processors_when_confined_to(2), 2);
  }
  // At most, not equal: a cgroup quota may bring the count below the affinity.
  EXPECT_LE(processor_count(), static_cast<unsigned>(CPU_COUNT(&allowed)));
}

// A folder tree standing for "/": /proc/self/cgroup and the cgroup mounts beneath it.
class CgroupTree {
 public:
  CgroupTree() {
    // The process id keeps parallel runs apart and the counter keeps trees within one run apart.
    // An earlier process may have had the same id, so leftovers are removed first.
    root_ = std::filesystem::temp_directory_path() /
            ("lanxi-cgroup-test-" + std::to_string(::getpid()) + "-" + std::to_string(++made_));
    std::filesystem::remove_all(root_);
  }
  ~CgroupTree() { std::filesystem::remove_all(root_); }
  const std::filesystem::path& root() const { return root_; }
  // Writes `text` into the file at `path` (relative to the root), making its folders.
  void put(const std::string& path, const std::string& text) const {
    // `path` must not start with a slash, or the join would drop the root and write to the real
    // file system.
    const auto file = root_ / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

 private:
  static inline int made_ = 0;
  std::filesystem::path root_;
};

TEST(Settings, CgroupQuotaInEachLayout) {
  // The v1 line places the cpu controller at the service, while the v2 line of the same process
  // names only the parent slice.
  const std::string v1_self = "4:cpu,cpuacct:/system.slice/lanxi.service\n0::/system.slice\n";
  const std::string v2_self = "0::/system.slice/lanxi.service\n";
  struct Case {
    const char* name;
    std::string self;
    std::vector<std::pair<std::string, std::string>> files;
    unsigned quota;
  };
  // In the parent case the service's own "max" is skipped and 300000 / 100000 = 3 comes from the
  // slice above. In the tighter v1 case 50000 / 100000 rounds up to 1 and beats the 4 from
  // unified.
  const std::vector<Case> cases = {
      {"v2 alone, 1.5 processors",
       v2_self,
       {{"sys/fs/cgroup/cgroup.controllers", "cpu memory\n"},
        {"sys/fs/cgroup/system.slice/lanxi.service/cpu.max", "150000 100000\n"}},
       2},
      {"v2 alone, the quota on the parent",
       v2_self,
       {{"sys/fs/cgroup/cgroup.controllers", "cpu\n"},
        {"sys/fs/cgroup/system.slice/cpu.max", "300000 100000\n"},
        {"sys/fs/cgroup/system.slice/lanxi.service/cpu.max", "max 100000\n"}},
       3},
      {"hybrid, the quota in unified",
       v2_self,
       {{"sys/fs/cgroup/unified/cgroup.controllers", "cpu\n"},
        {"sys/fs/cgroup/unified/system.slice/lanxi.service/cpu.max", "200000 100000\n"}},
       2},
      {"hybrid, v1's cpu tighter than unified's",
       v1_self,
       {{"sys/fs/cgroup/unified/cgroup.controllers", ""},
        {"sys/fs/cgroup/unified/system.slice/cpu.max", "400000 100000\n"},
        {"sys/fs/cgroup/cpu,cpuacct/system.slice/lanxi.service/cpu.cfs_quota_us", "50000\n"},
        {"sys/fs/cgroup/cpu,cpuacct/system.slice/lanxi.service/cpu.cfs_period_us", "100000\n"}},
       1},
      {"v1, no quota",
       v1_self,
       {{"sys/fs/cgroup/cpu,cpuacct/system.slice/lanxi.service/cpu.cfs_quota_us", "-1\n"},
        {"sys/fs/cgroup/cpu,cpuacct/system.slice/lanxi.service/cpu.cfs_period_us", "100000\n"}},
       0},
      // Not a v2 mount: a v1 controller's folder named "unified" is no v2 hierarchy.
      {"no v2 mount",
       v2_self,
       {{"sys/fs/cgroup/unified/system.slice/lanxi.service/cpu.max", "100000 100000\n"}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new tree for each case, removed at the end of the round, so files of one layout cannot
    // leak into the next.
    CgroupTree tree;
    tree.put("proc/self/cgroup", c.self);
    for (const auto& [path, text] : c.files) tree.put(path, text);
    EXPECT_EQ(cgroup_quota(tree.root()), c.quota);
  }
}

}  // namespace
}  // namespace lanxi
