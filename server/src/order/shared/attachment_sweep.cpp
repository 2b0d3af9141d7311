/*
 * Deletes attachment rows that nothing can reach, then stored files that no row needs. A pass
 * commits the row deletions, removes those rows' files, and then checks the older files in the
 * store against the remaining rows. That last step also picks up files left behind when an earlier
 * pass stopped after its commit. A background thread repeats the pass until the destructor sets
 * the shared flag and joins it.
 */
#include "order/shared/attachment_sweep.hpp"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <unordered_set>
#include <vector>

#include "order/shared/attachment_service.hpp"
#include "order/shared/attachment_store.hpp"
#include "order/shared/order_kind.hpp"
#include "util/clock.hpp"

namespace lanxi::order {
namespace {

constexpr auto kPeriod = std::chrono::minutes(10);
constexpr std::size_t kBatch = 500;  // keys looked up in one statement

// The rows that go and their files' keys.
std::vector<std::string> removeUnreachableRows(db::Connection& db, SweepCount& count) {
  db::Transaction tx(db);
  std::vector<std::string> keys;
  const auto take = [&](const db::Rows& rows) {
    for (const db::Row& row : rows) {
      db.execute("DELETE FROM order_attachment WHERE id = ?", {row.i64("id")});
      keys.push_back(row.str("file_key"));
    }
  };
  take(
      db.query("SELECT id, file_key FROM order_attachment WHERE order_key IS NULL AND "
               "created_unix < ?",
               {util::now_unix() - kUnattachedSeconds}));
  for (OrderKind kind : {OrderKind::Okglass, OrderKind::Custom, OrderKind::Tiantong}) {
    take(db.query("SELECT a.id AS id, a.file_key AS file_key FROM order_attachment a JOIN " +
                      std::string(kindTable(kind)) +
                      " o ON o.id = a.order_key WHERE a.kind = ? AND o.status = 'deleted'",
                  {kindName(kind)}));
  }
  // The caller removes files only after this commit, so a failed deletion leaves no row without
  // its file.
  tx.commit();
  count.rows = static_cast<std::int64_t>(keys.size());
  return keys;
}

// The names among `names` whose key some row holds.
std::unordered_set<std::string> namedKeys(db::Connection& db,
                                          const std::vector<std::string>& names) {
  std::unordered_set<std::string> named;
  // 1,200 names take three statements, of 500, 500 and 200 keys.
  for (std::size_t start = 0; start < names.size(); start += kBatch) {
    db::Params params;
    std::string marks;
    for (std::size_t i = start; i < std::min(names.size(), start + kBatch); ++i) {
      params.emplace_back(names[i]);
      marks += marks.empty() ? "?" : ", ?";
    }
    db::Transaction tx(db, false);
    for (const db::Row& row : db.query(
             "SELECT file_key FROM order_attachment WHERE file_key IN (" + marks + ")", params)) {
      named.insert(row.str("file_key"));
    }
    tx.commit();
  }
  return named;
}

}  // namespace

SweepCount sweepAttachments(db::Connection& db, const Settings& settings) {
  SweepCount count;
  const AttachmentStore store(settings.data_dir);
  for (const std::string& key : removeUnreachableRows(db, count)) store.remove(key);

  const std::int64_t before = util::now_unix() - kUnnamedFileSeconds;
  std::vector<std::string> old;
  store.each([&](const std::string& name, std::filesystem::file_time_type written) {
    // The file clock's epoch is unspecified, so the time is converted before it is compared as
    // Unix seconds.
    const auto at = std::chrono::file_clock::to_sys(written);
    if (std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count() < before) {
      old.push_back(name);
    }
  });
  // Looked up after the listing, so a row committed in between still keeps its file.
  const std::unordered_set<std::string> named = namedKeys(db, old);
  for (const std::string& name : old) {
    if (named.contains(name)) continue;
    store.remove(name);
    ++count.files;
  }
  return count;
}

AttachmentSweeper::AttachmentSweeper(db::Pool& pool, const Settings& settings)
    : pool_(pool), settings_(settings) {
  thread_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    // False means a full period passed without a stop, so the first pass comes ten minutes after
    // the start.
    while (!wake_.wait_for(lock, kPeriod, [this] { return stopping_; })) {
      // Unlocked during the pass, so the destructor can set the flag meanwhile; its join still
      // waits for the pass to end.
      lock.unlock();
      try {
        auto lease = pool_.acquire();
        sweepAttachments(*lease, settings_);
      } catch (const std::exception& e) {
        std::cerr << "lanxi-order-server: attachment sweep: " << e.what() << std::endl;
      }
      lock.lock();
    }
  });
}

AttachmentSweeper::~AttachmentSweeper() {
  {
    // Without the lock, the notification could fall between the thread's check of the flag and its
    // wait, and the join would last up to a whole period.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

}  // namespace lanxi::order
