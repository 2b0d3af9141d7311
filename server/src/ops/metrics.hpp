// What the operator graphs: per-operation request counts by result code and latency histograms,
// requests in flight, and the process-wide figures, rendered in the Prometheus text exposition
// format. Recording a request touches only the recording thread's own shard (relaxed atomics, no
// lock); a scrape sums the shards.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lanxi::ops {

// Upper bounds of the latency buckets, in seconds (the last bucket, +Inf, is implied).
inline constexpr double kLatencyBounds[] = {0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005,
                                            0.01,   0.025,   0.05,   0.1,   0.25,   0.5,
                                            1,      2.5,     5,      10};
inline constexpr std::size_t kBuckets = std::size(kLatencyBounds) + 1;

// The result codes counted apart: the envelope's codes for the operations under /api/v1/ and
// the HTTP statuses of the answers without an envelope; any other code counts as "other".
inline constexpr int kResultCodes[] = {0, 1, 200, 204, 400, 401, 403, 404, 413, 500, 503};
inline constexpr std::size_t kCodeSlots = std::size(kResultCodes) + 1;

// Figures that other parts of the server keep, read at each scrape.
struct Gauges {
  std::size_t open_connections = 0;
  std::size_t body_bytes_held = 0;        // request bodies held (read, waiting or at their answer)
  std::size_t body_bytes_max = 0;         // the budget of those
  std::uint64_t refused_per_address = 0;  // connections refused by the per-address cap, ever
  std::uint64_t refused_total = 0;        // connections refused by the cap on all, ever
  std::size_t db_in_use = 0;
  std::size_t db_waiting = 0;
  std::size_t db_size = 0;
};

class Metrics {
 public:
  // One counter set and histogram per operation, fixed from here on; `operations` are the
  // label values, and an operation's index is its place in this list.
  explicit Metrics(std::vector<std::string> operations);
  Metrics(const Metrics&) = delete;
  Metrics& operator=(const Metrics&) = delete;

  // Counts one answered request of operation `op` with result `code` that took `elapsed`.
  void record(std::size_t op, int code, std::chrono::nanoseconds elapsed);
  // Requests being answered: begin and end on the same thread.
  void begin_request();
  void end_request();

  // The whole exposition: the figures kept here, `gauges`, the sign-in events, the process's
  // own (CPU, memory, files) and the build.
  std::string render(const Gauges& gauges) const;

  // Summed over the shards: how many requests of `op` answered `code` (for derived figures).
  std::uint64_t count(std::size_t op, int code) const;
  std::size_t operation_count() const { return operations_.size(); }
  const std::string& operation(std::size_t op) const { return operations_[op]; }

 private:
  // Per operation: the code counters, then the buckets (not cumulative), then the sum in ns.
  static constexpr std::size_t kCells = kCodeSlots + kBuckets + 1;
  std::atomic<std::uint64_t>& cell(std::size_t shard, std::size_t op, std::size_t index) const;
  std::uint64_t total(std::size_t op, std::size_t index) const;
  std::int64_t in_flight() const;

  struct alignas(64) Line {
    std::atomic<std::uint64_t> cells[8];
  };
  std::vector<std::string> operations_;
  std::size_t stride_;  // cells per shard, whole cache lines
  std::unique_ptr<Line[]> lines_;
  std::unique_ptr<Line[]> in_flight_;  // the first cell of one line per shard
};

// Sign-in events, counted for the whole process where they are decided.
void count_sign_in_failure();
void count_sign_in_throttled();
// An operation run again after its transaction met a deadlock, a serialisation failure or a
// busy database.
void count_db_retry();

// A label value in the exposition format's escaping (backslash, double quote, line feed).
std::string label_value(std::string_view text);

}  // namespace lanxi::ops
