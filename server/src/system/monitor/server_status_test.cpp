// Parsers of the kernel files behind the server status, on fixed samples.
#include "system/monitor/server_status.hpp"

#include <gtest/gtest.h>

namespace {

namespace monitor = lanxi::system::monitor;

// The first sample has 200 busy of 1000 ticks, the second 300 of 1200. The cpu0 line must not be
// added to the first.
TEST(ServerStatusParsers, CpuPercentFromTwoSamples) {
  const auto before = monitor::parse_cpu_times("cpu  100 0 100 700 100 0 0 0 0 0\ncpu0 1 2 3\n");
  const auto after = monitor::parse_cpu_times("cpu  150 0 150 750 150 0 0 0 0 0\n");
  // busy grew by 100 of 200 ticks; iowait counts as idle.
  EXPECT_DOUBLE_EQ(monitor::cpu_percent(before, after), 50.0);
  // Comparing a sample with itself covers the case of no elapsed ticks.
  EXPECT_DOUBLE_EQ(monitor::cpu_percent(after, after), 0.0);
}

// Available memory wins over MemFree when both are present, and MemFree stands in when it is
// absent.
TEST(ServerStatusParsers, MemInfoPrefersAvailable) {
  const auto with = monitor::parse_meminfo(
      "MemTotal:       1000 kB\nMemFree:         100 kB\nMemAvailable:    600 kB\n");
  EXPECT_EQ(with.total, 1000u * 1024);
  EXPECT_EQ(with.available, 600u * 1024);
  const auto without = monitor::parse_meminfo("MemTotal: 1000 kB\nMemFree: 100 kB\n");
  EXPECT_EQ(without.available, 100u * 1024);
}

// The tmpfs line is dropped although its path lies under /dev/, because the device name decides.
// The second mount of /dev/vda goes too, and \040 becomes a blank.
TEST(ServerStatusParsers, DiskMountsKeepBlockDevicesOnce) {
  const auto mounts = monitor::parse_disk_mounts(
      "proc /proc proc rw 0 0\n"
      "/dev/vda / ext4 rw 0 0\n"
      "tmpfs /dev/shm tmpfs rw 0 0\n"
      "/dev/vdb /srv/my\\040data xfs rw 0 0\n"
      "/dev/vda /var/lib/docker ext4 rw 0 0\n");
  ASSERT_EQ(mounts.size(), 2u);
  EXPECT_EQ(mounts[0].path, "/");
  EXPECT_EQ(mounts[0].fstype, "ext4");
  EXPECT_EQ(mounts[1].path, "/srv/my data");
}

}  // namespace
