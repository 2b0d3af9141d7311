/*
 * Gathers figures about the machine and this process and turns them into the JSON reply.
 * read_server_status runs the readers one after another and fills a ServerStatus, which to_json
 * maps to the client's field names. CPU, memory and mount text from /proc goes through parsers
 * that take a string and open no file themselves. The only state kept between calls is the
 * previous CPU reading in current_cpu_percent.
 */
#include "system/monitor/server_status.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "util/clock.hpp"

namespace lanxi::system::monitor {
namespace {

// Copies the stream to its end instead of asking for a size, since /proc files report a length of
// 0. A file that cannot be opened gives an empty string.
std::string read_file(const char* path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

double round_to_2(double value) { return std::round(value * 100.0) / 100.0; }

// /proc/mounts escapes blanks and a few other bytes as backslash + three octal digits.
std::string unescape_mount_field(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A blank is written as \040: the digits read in base 8 give 32, so "/mnt/my\040disk" becomes
    // "/mnt/my disk". A backslash without three octal digits after it is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        out.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

std::string primary_ipv4() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "";
  std::string found;
  for (ifaddrs* it = list; it != nullptr && found.empty(); it = it->ifa_next) {
    // An interface can be listed without an address, so the null test must come before sa_family
    // is read.
    if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
    if ((it->ifa_flags & IFF_LOOPBACK) != 0 || (it->ifa_flags & IFF_UP) == 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(it->ifa_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) found = text;
  }
  freeifaddrs(list);
  return found.empty() ? "127.0.0.1" : found;
}

// Start of this process: boot time (/proc/stat btime) plus the start tick in /proc/self/stat.
std::time_t process_start_time() {
  std::istringstream stat(read_file("/proc/stat"));
  std::string line;
  std::time_t bootTime = 0;
  while (std::getline(stat, line)) {
    if (line.rfind("btime ", 0) == 0) bootTime = std::stoll(line.substr(6));
  }
  const std::string self = read_file("/proc/self/stat");
  // The command name in field 2 may hold blanks; count fields after its closing bracket.
  std::istringstream rest(self.substr(self.rfind(')') + 2));
  std::string field;
  std::uint64_t startTicks = 0;
  // The text after the bracket starts at field 3, the state, so counting from 3 makes index 22 the
  // start time in clock ticks since boot.
  for (int index = 3; rest >> field; ++index) {
    if (index == 22) {
      startTicks = std::stoull(field);
      break;
    }
  }
  // Ticks become seconds here: 250000 ticks at 100 a second put the start 2500 seconds after boot.
  return bootTime + static_cast<std::time_t>(startTicks / sysconf(_SC_CLK_TCK));
}

std::uint64_t process_resident_bytes() {
  std::istringstream statm(read_file("/proc/self/statm"));
  std::uint64_t size = 0;
  std::uint64_t resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Processor use between this request and the previous one; the first request
// samples over a short interval instead.
double current_cpu_percent() {
  static std::mutex mutex;
  static CpuTimes previous;
  // Held through the sleep as well, so simultaneous requests take turns and each compares with the
  // reading stored by the one before it.
  const std::lock_guard lock(mutex);
  CpuTimes now = parse_cpu_times(read_file("/proc/stat"));
  // A total of 0 means no reading is stored yet; an unchanged total means no tick has passed since
  // the last one. Either way a new baseline is taken, 200 ms before the second reading.
  if (previous.total == 0 || now.total <= previous.total) {
    previous = now;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    now = parse_cpu_times(read_file("/proc/stat"));
  }
  const double percent = cpu_percent(previous, now);
  previous = now;
  return percent;
}

std::vector<DiskUsage> read_disks() {
  std::vector<DiskUsage> disks;
  for (const MountEntry& mount : parse_disk_mounts(read_file("/proc/self/mounts"))) {
    struct statvfs fs {};
    // A mount that cannot be queried, or that reports no blocks, is left out without failing the
    // rest.
    if (statvfs(mount.path.c_str(), &fs) != 0 || fs.f_blocks == 0) continue;
    DiskUsage disk;
    disk.path = mount.path;
    disk.fstype = mount.fstype;
    disk.total = static_cast<std::uint64_t>(fs.f_blocks) * fs.f_frsize;
    // f_bavail leaves out the blocks reserved for root while f_bfree counts them, so used + free
    // can be less than total. With 1000 blocks, 300 free and 250 available, used is 700 and the
    // percentage is 700 / 950 = 73.68.
    disk.free = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
    disk.used = disk.total - static_cast<std::uint64_t>(fs.f_bfree) * fs.f_frsize;
    // Like df: used against what ordinary users can fill (used + available).
    const double usable = static_cast<double>(disk.used + disk.free);
    disk.usedPercent = usable > 0 ? round_to_2(100.0 * static_cast<double>(disk.used) / usable) : 0;
    disks.push_back(disk);
  }
  return disks;
}

}  // namespace

CpuTimes parse_cpu_times(const std::string& procStat) {
  std::istringstream in(procStat);
  std::string label;
  in >> label;
  CpuTimes times;
  // The line that sums all processors is labelled plain "cpu"; text that starts otherwise, or is
  // empty, gives zero times.
  if (label != "cpu") return times;
  // user nice system idle iowait irq softirq steal (guest times are inside user/nice)
  std::uint64_t value = 0;
  for (int index = 0; index < 8 && in >> value; ++index) {
    times.total += value;
    // Indexes 3 and 4 are idle and iowait, time not worked: "cpu 100 0 50 800 50" gives total 1000
    // and busy 150.
    if (index != 3 && index != 4) times.busy += value;
  }
  return times;
}

double cpu_percent(const CpuTimes& before, const CpuTimes& after) {
  // The counters are unsigned, so a backward difference would wrap to a huge number, and equal
  // totals would divide by zero. Going from 150 busy of 1000 to 200 of 1200 gives 50 / 200 = 25
  // percent.
  if (after.total <= before.total || after.busy < before.busy) return 0;
  const double busy = static_cast<double>(after.busy - before.busy);
  return round_to_2(100.0 * busy / static_cast<double>(after.total - before.total));
}

MemInfo parse_meminfo(const std::string& procMeminfo) {
  std::istringstream in(procMeminfo);
  std::string key;
  std::uint64_t kilobytes = 0;
  std::string unit;
  MemInfo info;
  std::uint64_t memFree = 0;
  bool hasAvailable = false;
  while (in >> key >> kilobytes) {
    // Takes the rest of the line, so that the unit is not read as the next key.
    std::getline(in, unit);
    if (key == "MemTotal:") info.total = kilobytes * 1024;
    if (key == "MemFree:") memFree = kilobytes * 1024;
    if (key == "MemAvailable:") {
      info.available = kilobytes * 1024;
      hasAvailable = true;
    }
  }
  // Kernels before 3.14 lack MemAvailable.
  if (!hasAvailable) info.available = memFree;
  return info;
}

std::vector<MountEntry> parse_disk_mounts(const std::string& procMounts) {
  std::istringstream in(procMounts);
  std::string line;
  std::vector<MountEntry> mounts;
  std::set<std::string> seenDevices;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    MountEntry entry;
    fields >> entry.device >> entry.path >> entry.fstype;
    if (entry.fstype.empty() || entry.device.rfind("/dev/", 0) != 0) continue;
    // A device mounted in several places, by bind mounts for instance, would otherwise show its
    // space more than once.
    if (!seenDevices.insert(entry.device).second) continue;
    entry.path = unescape_mount_field(entry.path);
    mounts.push_back(entry);
  }
  return mounts;
}

ServerStatus read_server_status() {
  ServerStatus status;
  utsname names{};
  if (uname(&names) == 0) {
    status.sysOsName = names.sysname;
    status.sysOsArch = names.machine;
    status.sysComputerName = names.nodename;
  }
  status.sysComputerIp = primary_ipv4();
  // "C++20 (12.2.0)": language level and compiler version.
  status.runtimeVersion =
      "C++" + std::to_string(__cplusplus / 100 % 100) + " (" + std::string(__VERSION__) + ")";
  const std::time_t started = process_start_time();
  status.startTime = util::time_text(started);
  status.runSeconds = std::max<std::int64_t>(0, std::time(nullptr) - started);
  status.cpuNum = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  status.cpuUsed = current_cpu_percent();
  double loads[3] = {0, 0, 0};
  if (getloadavg(loads, 3) == 3) {
    status.cpuAvg5 = round_to_2(loads[1]);
    status.cpuAvg15 = round_to_2(loads[2]);
  }
  const MemInfo memory = parse_meminfo(read_file("/proc/meminfo"));
  status.memTotal = memory.total;
  status.memFree = memory.available;
  // memFree above holds the available figure, so used is what remains of the total. The min keeps
  // the unsigned subtraction from wrapping if available ever exceeds total.
  status.memUsed = memory.total - std::min(memory.total, memory.available);
  status.memUsage = memory.total > 0 ? round_to_2(100.0 * static_cast<double>(status.memUsed) /
                                                  static_cast<double>(memory.total))
                                     : 0;
  status.processResident = process_resident_bytes();
  status.diskList = read_disks();
  return status;
}

nlohmann::json to_json(const ServerStatus& status) {
  // Made an array from the start, so that an empty disk list is sent as [] and not null.
  nlohmann::json disks = nlohmann::json::array();
  for (const DiskUsage& disk : status.diskList) {
    disks.push_back({{"path", disk.path},
                     {"fstype", disk.fstype},
                     {"total", disk.total},
                     {"free", disk.free},
                     {"used", disk.used},
                     {"usedPercent", disk.usedPercent}});
  }
  // The client's field names for the runtime figures are historical ("go…").
  return {{"sysOsName", status.sysOsName},
          {"sysOsArch", status.sysOsArch},
          {"sysComputerName", status.sysComputerName},
          {"sysComputerIp", status.sysComputerIp},
          {"goVersion", status.runtimeVersion},
          {"goStartTime", status.startTime},
          {"goRunTime", status.runSeconds},
          {"cpuNum", status.cpuNum},
          {"cpuUsed", status.cpuUsed},
          {"cpuAvg5", status.cpuAvg5},
          {"cpuAvg15", status.cpuAvg15},
          {"memTotal", status.memTotal},
          {"memUsed", status.memUsed},
          {"memFree", status.memFree},
          {"goUsed", status.processResident},
          {"memUsage", status.memUsage},
          {"diskList", disks}};
}

}  // namespace lanxi::system::monitor
