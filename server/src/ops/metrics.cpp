/*
 * Counts answered requests in cells split over shards and turns them into one page of text when
 * scraped. Metrics keeps its cells in one flat array; record() adds to the calling thread's shard,
 * while render() and count() go through total(), which sums a cell over the shards. The operations
 * given to the constructor fix the array's size, so an operation's index must stay within that
 * list. Sign-in and database retry counts live outside the class, shared by the whole process.
 * Other figures come from the caller's gauges or from the system.
 */
#include "ops/metrics.hpp"

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>

namespace lanxi::ops {

namespace {

// Shards of the per-request figures: a thread keeps to one, so threads rarely share a line.
constexpr std::size_t kShards = 16;
// Must equal the length of Line::cells, since cell() divides by it to find the line and takes the
// remainder as the place within it.
constexpr std::size_t kLine = 8;  // cells per cache line

// These three belong to the process, not to a Metrics object, so two Metrics objects would render
// the same values.
std::atomic<std::uint64_t> sign_in_failures{0};
std::atomic<std::uint64_t> sign_in_throttled{0};
std::atomic<std::uint64_t> db_retries{0};

// When the program started, for process_start_time_seconds.
const double started_unix =
    std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();

// Threads take shards in turn at their first call and keep them until they end. The 17th thread
// gets shard 0 again, so a shard can have several writers and its cells must be atomic.
std::size_t shard_of_this_thread() {
  static std::atomic<std::size_t> next{0};
  thread_local const std::size_t shard = next.fetch_add(1, std::memory_order_relaxed) % kShards;
  return shard;
}

// The slot is the code's place in kResultCodes: 403 gives 6. A code that is not listed, such as
// 777, gives the distance to the end, 11, which is the last of the 12 slots.
std::size_t code_slot(int code) {
  const auto* end = std::end(kResultCodes);
  const auto* found = std::find(std::begin(kResultCodes), end, code);
  return static_cast<std::size_t>(found - std::begin(kResultCodes));  // "other" when not found
}

// Finds the first bound that is not below the duration. 3 ms passes 0.0025 and stops at 0.005,
// index 5; 20 s passes all 16 bounds and gives 16, the +Inf bucket. A negative duration falls into
// bucket 0.
std::size_t bucket_of(std::chrono::nanoseconds elapsed) {
  const double seconds = std::chrono::duration<double>(elapsed).count();
  std::size_t i = 0;
  while (i < std::size(kLatencyBounds) && seconds > kLatencyBounds[i]) ++i;
  return i;
}

// A number as the exposition format writes it: integers without a fraction, others in full.
std::string number(double value) {
  char text[32];
  // Without a format argument, to_chars writes the shortest text that reads back as the same
  // double, in plain or exponent notation: 40000 stays "40000", but 100000 becomes "1e+05", which
  // Prometheus reads as well.
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  return ec == std::errc() ? std::string(text, end) : "NaN";
}

// Call this once per metric name and before its samples, as the format wants them grouped under
// their header. The help text goes out unescaped, so it must hold no line feed or backslash.
void family(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
  out.append("# HELP ").append(name).append(" ").append(help).append("\n");
  out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

// The labels come ready made, as name="value" pairs joined by commas with their values already
// escaped by label_value(). Without labels the braces are left out.
void sample(std::string& out, std::string_view name, std::string_view labels, double value) {
  out.append(name);
  if (!labels.empty()) out.append("{").append(labels).append("}");
  out.append(" ").append(number(value)).append("\n");
}

// Resident and virtual size from /proc/self/statm, in bytes.
std::pair<double, double> memory_bytes() {
  std::ifstream statm("/proc/self/statm");
  double pages_virtual = 0;
  double pages_resident = 0;
  // The file's first two fields are the total and the resident size in pages. If it can't be read,
  // both stay zero.
  statm >> pages_virtual >> pages_resident;
  const auto page = static_cast<double>(::sysconf(_SC_PAGESIZE));
  // Resident comes first here, the reverse of the file's order; render() unpacks the pair in this
  // order.
  return {pages_resident * page, pages_virtual * page};
}

std::size_t open_files() {
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return 0;
  std::size_t n = 0;
  while (const dirent* entry = ::readdir(dir)) {
    // Skips "." and ".."; the other entries are named by descriptor number.
    if (entry->d_name[0] != '.') ++n;
  }
  ::closedir(dir);
  // With descriptors 0, 1 and 2 open, the folder lists four entries and the result is 3.
  return n > 0 ? n - 1 : 0;  // less the descriptor reading the folder
}

}  // namespace

// The stride is rounded up to whole lines so that no two shards share one: an operation has 12 +
// 17 + 1 = 30 cells, so one operation gives a stride of 32. The members are initialised in the
// order the class declares them, and each size depends on the member before it, so that order must
// stay. The trailing () starts the counters at zero.
Metrics::Metrics(std::vector<std::string> operations)
    : operations_(std::move(operations)),
      stride_((operations_.size() * kCells + kLine - 1) / kLine * kLine),
      lines_(new Line[kShards * stride_ / kLine]()),
      in_flight_(new Line[kShards]()) {}

std::atomic<std::uint64_t>& Metrics::cell(std::size_t shard, std::size_t op,
                                          std::size_t index) const {
  const std::size_t at = shard * stride_ + op * kCells + index;
  return lines_[at / kLine].cells[at % kLine];
}

// The three additions are separate, so a scrape in between can see a request's code but not yet
// its duration.
void Metrics::record(std::size_t op, int code, std::chrono::nanoseconds elapsed) {
  const std::size_t shard = shard_of_this_thread();
  constexpr auto relaxed = std::memory_order_relaxed;
  cell(shard, op, code_slot(code)).fetch_add(1, relaxed);
  cell(shard, op, kCodeSlots + bucket_of(elapsed)).fetch_add(1, relaxed);
  // Clamped at zero because a negative count cast to unsigned would add a huge number to the sum.
  cell(shard, op, kCodeSlots + kBuckets)
      .fetch_add(static_cast<std::uint64_t>(std::max<std::int64_t>(0, elapsed.count())), relaxed);
}

void Metrics::begin_request() {
  in_flight_[shard_of_this_thread()].cells[0].fetch_add(1, std::memory_order_relaxed);
}

void Metrics::end_request() {
  in_flight_[shard_of_this_thread()].cells[0].fetch_sub(1, std::memory_order_relaxed);
}

// The shards are read one after another while threads go on counting, so the result is no snapshot
// of one instant; it misses nothing that was recorded before the read began on a thread already
// joined.
std::uint64_t Metrics::total(std::size_t op, std::size_t index) const {
  std::uint64_t sum = 0;
  for (std::size_t shard = 0; shard < kShards; ++shard) {
    sum += cell(shard, op, index).load(std::memory_order_relaxed);
  }
  return sum;
}

// A code outside kResultCodes gives the count of the whole "other" slot, not of that code alone.
std::uint64_t Metrics::count(std::size_t op, int code) const { return total(op, code_slot(code)); }

std::int64_t Metrics::in_flight() const {
  // A request begins and ends on one thread, so each shard's count stays whole.
  std::uint64_t sum = 0;
  for (std::size_t shard = 0; shard < kShards; ++shard) {
    sum += in_flight_[shard].cells[0].load(std::memory_order_relaxed);
  }
  return static_cast<std::int64_t>(sum);
}

// Builds the page family by family, and can run while other threads record, since it takes no
// lock.
std::string Metrics::render(const Gauges& gauges) const {
  std::string out;
  out.reserve(64 * 1024);

  family(out, "lanxi_requests_total", "counter",
         "Requests answered, by operation and result code (the envelope's code under /api/v1/, "
         "else the HTTP status).");
  for (std::size_t op = 0; op < operations_.size(); ++op) {
    const std::string operation = "operation=\"" + label_value(operations_[op]) + "\"";
    for (std::size_t slot = 0; slot < kCodeSlots; ++slot) {
      const std::uint64_t n = total(op, slot);
      // A pair of operation and code appears with its first request, which keeps unused
      // combinations off the page.
      if (n == 0) continue;
      const std::string code =
          slot < std::size(kResultCodes) ? std::to_string(kResultCodes[slot]) : "other";
      sample(out, "lanxi_requests_total", operation + ",code=\"" + code + "\"",
             static_cast<double>(n));
    }
  }

  family(out, "lanxi_request_duration_seconds", "histogram",
         "Time from a request read whole to its answer ready, by operation.");
  for (std::size_t op = 0; op < operations_.size(); ++op) {
    std::uint64_t buckets[kBuckets];
    std::uint64_t count = 0;
    // Reads each bucket once and derives the count from those same values, so the +Inf bucket
    // equals _count even when requests are recorded during the scrape.
    for (std::size_t b = 0; b < kBuckets; ++b) count += buckets[b] = total(op, kCodeSlots + b);
    if (count == 0) continue;
    const std::string operation = "operation=\"" + label_value(operations_[op]) + "\"";
    std::uint64_t cumulative = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) {
      // The cells hold separate counts, but the format wants each bucket to include the smaller
      // ones. Requests of 0.1 ms, 3 ms and 20 s give 1 from le="0.0001", 2 from le="0.005" and 3
      // at +Inf.
      cumulative += buckets[b];
      std::string le = "+Inf";
      if (b < std::size(kLatencyBounds)) {
        char bound[16];
        std::snprintf(bound, sizeof bound, "%g", kLatencyBounds[b]);  // "0.0001", not "1e-04"
        le = bound;
      }
      sample(out, "lanxi_request_duration_seconds_bucket", operation + ",le=\"" + le + "\"",
             static_cast<double>(cumulative));
    }
    // Read after the buckets, so under load it can differ from them by requests still being
    // recorded.
    const auto sum_ns = total(op, kCodeSlots + kBuckets);
    sample(out, "lanxi_request_duration_seconds_sum", operation, static_cast<double>(sum_ns) / 1e9);
    sample(out, "lanxi_request_duration_seconds_count", operation, static_cast<double>(count));
  }

  family(out, "lanxi_requests_in_flight", "gauge", "Requests a worker is answering.");
  sample(out, "lanxi_requests_in_flight", "", static_cast<double>(in_flight()));
  family(out, "lanxi_open_connections", "gauge", "Client connections open.");
  sample(out, "lanxi_open_connections", "", static_cast<double>(gauges.open_connections));
  family(out, "lanxi_connections_refused_total", "counter",
         "Connections closed at once by a cap: from one address (or IPv6 /64), or in all.");
  sample(out, "lanxi_connections_refused_total", "cap=\"address\"",
         static_cast<double>(gauges.refused_per_address));
  sample(out, "lanxi_connections_refused_total", "cap=\"total\"",
         static_cast<double>(gauges.refused_total));
  family(out, "lanxi_request_body_bytes_held", "gauge",
         "Request body bytes held: being read, waiting for or at their answer.");
  sample(out, "lanxi_request_body_bytes_held", "", static_cast<double>(gauges.body_bytes_held));
  family(out, "lanxi_request_body_bytes_max", "gauge",
         "Request body bytes the server holds at most at once (body_buffer_bytes).");
  sample(out, "lanxi_request_body_bytes_max", "", static_cast<double>(gauges.body_bytes_max));
  family(out, "lanxi_db_connections_in_use", "gauge",
         "Database connections held by requests or start-up work.");
  sample(out, "lanxi_db_connections_in_use", "", static_cast<double>(gauges.db_in_use));
  family(out, "lanxi_db_connections_waiting", "gauge",
         "Threads waiting for a free database connection.");
  sample(out, "lanxi_db_connections_waiting", "", static_cast<double>(gauges.db_waiting));
  family(out, "lanxi_db_connections_max", "gauge", "Database connections the pool may open.");
  sample(out, "lanxi_db_connections_max", "", static_cast<double>(gauges.db_size));

  family(out, "lanxi_sign_in_failures_total", "counter",
         "Refused sign-in attempts (wrong password or code, unknown or disabled account).");
  sample(out, "lanxi_sign_in_failures_total", "",
         static_cast<double>(sign_in_failures.load(std::memory_order_relaxed)));
  family(out, "lanxi_sign_in_throttled_total", "counter",
         "Sign-in attempts and e-mail codes refused by the failure limits.");
  sample(out, "lanxi_sign_in_throttled_total", "",
         static_cast<double>(sign_in_throttled.load(std::memory_order_relaxed)));
  family(out, "lanxi_db_retries_total", "counter",
         "Operations run again after a deadlock, a serialisation failure or a busy database.");
  sample(out, "lanxi_db_retries_total", "",
         static_cast<double>(db_retries.load(std::memory_order_relaxed)));

  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // The two microsecond parts may add up to more than a second: 1.7 s of user and 0.6 s of system
  // time give 1 + 1300000 / 1e6 = 2.3.
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  family(out, "process_cpu_seconds_total", "counter", "User and system CPU time spent.");
  sample(out, "process_cpu_seconds_total", "", cpu);
  const auto [resident, virtual_size] = memory_bytes();
  family(out, "process_resident_memory_bytes", "gauge", "Resident memory size.");
  sample(out, "process_resident_memory_bytes", "", resident);
  family(out, "process_virtual_memory_bytes", "gauge", "Virtual memory size.");
  sample(out, "process_virtual_memory_bytes", "", virtual_size);
  family(out, "process_open_fds", "gauge", "Open file descriptors.");
  sample(out, "process_open_fds", "", static_cast<double>(open_files()));
  rlimit files{};
  ::getrlimit(RLIMIT_NOFILE, &files);
  family(out, "process_max_fds", "gauge", "Most file descriptors the process may open.");
  // This is the soft limit, the one the kernel enforces.
  sample(out, "process_max_fds", "", static_cast<double>(files.rlim_cur));
  family(out, "process_start_time_seconds", "gauge", "Start of the process, in Unix time.");
  sample(out, "process_start_time_seconds", "", started_unix);

  family(out, "lanxi_build_info", "gauge", "The server's version and compiler; always 1.");
  // The facts are in the labels; the constant value lets queries join them to other series.
  sample(out, "lanxi_build_info",
         "version=\"" + label_value(LANXI_VERSION) + "\",compiler=\"" + label_value(__VERSION__) +
             "\"",
         1);
  return out;
}

// Relaxed order is enough for these counters, as no other data is published through them.
void count_sign_in_failure() { sign_in_failures.fetch_add(1, std::memory_order_relaxed); }
void count_sign_in_throttled() { sign_in_throttled.fetch_add(1, std::memory_order_relaxed); }
void count_db_retry() { db_retries.fetch_add(1, std::memory_order_relaxed); }

// Escapes the content but adds no surrounding quotes; callers do that. Working byte by byte keeps
// UTF-8 intact, since the escaped characters are ASCII and do not occur inside a multi-byte
// character.
std::string label_value(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace lanxi::ops
