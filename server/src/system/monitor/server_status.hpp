// Machine and process figures for the server status view, read from the kernel
// (/proc, statvfs, uname, getifaddrs) at every request.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lanxi::system::monitor {

struct DiskUsage {
  std::string path;
  std::string fstype;
  std::uint64_t total = 0;
  std::uint64_t free = 0;
  std::uint64_t used = 0;
  double usedPercent = 0;
};

struct ServerStatus {
  std::string sysOsName;
  std::string sysOsArch;
  std::string sysComputerName;
  std::string sysComputerIp;
  std::string runtimeVersion;
  std::string startTime;  // local time "YYYY-MM-DD HH:MM:SS"
  std::int64_t runSeconds = 0;
  int cpuNum = 0;
  double cpuUsed = 0;
  double cpuAvg5 = 0;
  double cpuAvg15 = 0;
  std::uint64_t memTotal = 0;
  std::uint64_t memUsed = 0;
  std::uint64_t memFree = 0;
  std::uint64_t processResident = 0;
  double memUsage = 0;
  std::vector<DiskUsage> diskList;
};

// Cumulative CPU times from the first line of /proc/stat.
struct CpuTimes {
  std::uint64_t busy = 0;
  std::uint64_t total = 0;
};

// Parsers over the text of the kernel files, kept apart from the file reads
// so they can be checked on fixed samples.
CpuTimes parse_cpu_times(const std::string& procStat);
double cpu_percent(const CpuTimes& before, const CpuTimes& after);
struct MemInfo {
  std::uint64_t total = 0;
  std::uint64_t available = 0;
};
MemInfo parse_meminfo(const std::string& procMeminfo);
struct MountEntry {
  std::string device;
  std::string path;
  std::string fstype;
};
// Block-device mounts only (device under /dev/), first mount of each device.
std::vector<MountEntry> parse_disk_mounts(const std::string& procMounts);

ServerStatus read_server_status();
nlohmann::json to_json(const ServerStatus& status);

}  // namespace lanxi::system::monitor
