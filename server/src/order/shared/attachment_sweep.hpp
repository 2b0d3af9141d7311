// Removing attachments nobody can reach any more: uploads made for a draft that no order took
// within a day, the attachments of deleted orders, and stored files that no row names (a removed
// attachment's, or one written by an upload whose transaction did not commit).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "config/settings.hpp"
#include "db/db.hpp"
#include "db/pool.hpp"

namespace lanxi::order {

// How old a file without a row must be before it goes: older than any upload still at work.
inline constexpr std::int64_t kUnnamedFileSeconds = 60 * 60;

struct SweepCount {
  std::int64_t rows = 0;   // attachments removed
  std::int64_t files = 0;  // stored files removed
};

// One pass; the rows go in one transaction of its own, then the files.
SweepCount sweepAttachments(db::Connection& db, const Settings& settings);

// Runs the sweep every ten minutes on a thread of its own, over a connection of the pool, from
// its start until it is destroyed. Every instance sweeps: two passes at once remove the same
// rows once and the same files twice, which is harmless.
class AttachmentSweeper {
 public:
  AttachmentSweeper(db::Pool& pool, const Settings& settings);
  ~AttachmentSweeper();
  AttachmentSweeper(const AttachmentSweeper&) = delete;
  AttachmentSweeper& operator=(const AttachmentSweeper&) = delete;

 private:
  db::Pool& pool_;
  const Settings& settings_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace lanxi::order
