/*
 * Backs up and restores an SQLite database file together with its folder of attachments.
 * run_backup and run_restore are the entry points: they turn PostgreSQL addresses away with a
 * hint, call backup_sqlite or restore_sqlite, and translate exceptions into a message and an exit
 * code. Both directions copy through SQLite's online backup interface and check that the file is
 * intact and belongs to this server, a backup after copying and a restore before. Neither
 * overwrites an existing database file.
 */
#include "backup/backup.hpp"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "backup/attachment_files.hpp"

namespace lanxi::backup {

namespace {

// How long SQLite itself waits on a lock before a call reports busy.
constexpr int kBusyTimeoutMs = 10000;

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

// The handle gets its owner before the result is checked, because SQLite usually returns one even
// when opening fails; it must still be closed, and the error text is read from it.
Db open_db(const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  Db db(raw);
  if (rc != SQLITE_OK) {
    throw std::runtime_error("cannot open " + path + ": " +
                             (raw ? sqlite3_errmsg(raw) : "out of memory"));
  }
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  return db;
}

std::string sqlite_path(const std::string& database_url) {
  if (!database_url.starts_with("sqlite:")) {
    throw std::runtime_error("not an SQLite database: " + database_url);
  }
  // Drops the seven characters of "sqlite:", so "sqlite:data/app.db" gives "data/app.db".
  return database_url.substr(7);
}

bool is_postgresql(const std::string& database_url) {
  return database_url.starts_with("postgresql://") || database_url.starts_with("postgres://");
}

// Copies every page of `from` into `to` in one step: the source is read inside one read
// transaction, so the copy is one consistent state of the database however busy it is.
void copy_database(sqlite3* from, sqlite3* to, const std::string& what) {
  sqlite3_backup* step = sqlite3_backup_init(to, "main", from, "main");
  if (!step) throw std::runtime_error(what + ": " + sqlite3_errmsg(to));
  int rc = SQLITE_OK;
  // Busy or locked: the server holds the write lock for a moment; try again shortly.
  for (int attempt = 0; attempt < 200; ++attempt) {
    // -1 asks for all remaining pages in one call. Errors other than busy or locked end the loop
    // at once; the pauses between attempts add up to at most 200 × 50 ms, or 10 s, on top of the
    // busy timeout.
    rc = sqlite3_backup_step(step, -1);
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    sqlite3_sleep(50);
  }
  // Must run whatever the steps returned, since it frees the backup object and ends the read on
  // the source. Success needs both results: all pages copied and a clean finish.
  int finished = sqlite3_backup_finish(step);
  if (rc != SQLITE_DONE || finished != SQLITE_OK) {
    throw std::runtime_error(what + ": " + sqlite3_errmsg(to));
  }
}

// First column of the first row as text. A failed statement, no row and NULL all give an empty
// string, which callers must treat as a failed check.
std::string single_text(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return {};
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> st(raw, &sqlite3_finalize);
  if (sqlite3_step(st.get()) != SQLITE_ROW) return {};
  const unsigned char* text = sqlite3_column_text(st.get(), 0);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// `path` serves only the messages; a backup passes its final name although the file checked still
// has the temporary one.
void check_backup_file(sqlite3* db, const std::string& path) {
  std::string integrity = single_text(db, "PRAGMA integrity_check");
  if (integrity != "ok") {
    throw std::runtime_error(path + " is damaged or not an SQLite database (" +
                             (integrity.empty() ? "unreadable" : integrity) + ")");
  }
  // Both tables must be there, so the count arrives as the text "2"; a healthy SQLite file of
  // another program gives "0" or "1" and is refused.
  std::string tables =
      single_text(db,
                  "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                  "('schema_migrations', 'sys_user')");
  if (tables != "2") throw std::runtime_error(path + " is not a backup of the order server");
}

}  // namespace

void backup_sqlite(const std::string& database_url, const std::string& target) {
  std::string source = sqlite_path(database_url);
  if (!std::filesystem::exists(source)) throw std::runtime_error(source + " does not exist");
  if (std::filesystem::exists(target)) {
    throw std::runtime_error(target + " exists already; choose a new file name");
  }
  Db from = open_db(source, SQLITE_OPEN_READONLY);
  // Written beside the target and renamed at the end, so a failed backup leaves no file that
  // looks complete.
  std::string partial = target + ".partial";
  // A partial file left by an interrupted run would otherwise be opened and reused as the
  // destination.
  std::filesystem::remove(partial);
  try {
    Db to = open_db(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    copy_database(from.get(), to.get(), "backup to " + target);
    check_backup_file(to.get(), target);
  } catch (...) {
    // The connection declared inside the try block is already closed when the handler runs, so the
    // file is no longer in use as it is removed. On success it is likewise closed before the
    // rename.
    std::filesystem::remove(partial);
    throw;
  }
  std::filesystem::rename(partial, target);
}

void restore_sqlite(const std::string& source, const std::string& database_url) {
  std::string target = sqlite_path(database_url);
  if (!std::filesystem::exists(source)) throw std::runtime_error(source + " does not exist");
  // The side files count too: SQLite could take a leftover "-wal" for the journal of the newly
  // restored database.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    if (std::filesystem::exists(target + suffix)) {
      throw std::runtime_error(target + suffix +
                               " exists already; restore into a new data folder or database");
    }
  }
  Db from = open_db(source, SQLITE_OPEN_READONLY);
  // Checked before any folder or file is created, so a bad backup leaves the target location
  // untouched.
  check_backup_file(from.get(), source);
  if (auto parent = std::filesystem::path(target).parent_path(); !parent.empty()) {
    std::filesystem::create_directories(parent);
  }
  try {
    Db to = open_db(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    copy_database(from.get(), to.get(), "restore into " + target);
    char* failure = nullptr;
    // The journal mode is recorded in the database file, so later connections find it in WAL mode.
    if (sqlite3_exec(to.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, &failure) !=
        SQLITE_OK) {
      // The message is copied before it is freed, as SQLite allocated it and the exception
      // outlives it.
      std::string reason = failure ? failure : "unknown";
      sqlite3_free(failure);
      throw std::runtime_error("restore into " + target + ": " + reason);
    }
  } catch (...) {
    // Removes only what this run made, because all three names were found absent above.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(target + suffix);
    throw;
  }
}

// Returns 0 on success, 1 on failure and 2 when the database is of a kind this command does not
// handle. An empty `attachments` means that only the database is copied.
int run_backup(const std::string& database_url, const std::string& target, std::ostream& out,
               std::ostream& err, const std::string& attachments) {
  if (is_postgresql(database_url)) {
    err << "a PostgreSQL database is backed up with pg_dump, e.g.\n"
           "  pg_dump --format=custom --file=FILE 'postgresql://…'\n"
           "(see the operator's guide in server/README.md)\n";
    return 2;
  }
  const std::filesystem::path files = attachments_of(target);
  try {
    if (!attachments.empty() && std::filesystem::exists(files)) {
      throw std::runtime_error(files.string() + " exists already; choose a new file name");
    }
    // The files before and after the snapshot: a file is written before its row commits, so
    // every row of the snapshot finds its file in one of the two passes.
    if (!attachments.empty()) copy_attachments(attachments, files);
    backup_sqlite(database_url, target);
    if (!attachments.empty()) copy_attachments(attachments, files);
  } catch (const std::exception& e) {
    if (!std::filesystem::exists(target)) std::filesystem::remove_all(files);
    err << "backup failed: " << e.what() << '\n';
    return 1;
  }
  out << "backup written to " << target;
  if (std::filesystem::exists(files)) out << ", attachments to " << files.string();
  out << '\n';
  return 0;
}

int run_restore(const std::string& source, const std::string& database_url, std::ostream& out,
                std::ostream& err, const std::string& attachments) {
  if (is_postgresql(database_url)) {
    err << "a PostgreSQL database is restored with pg_restore into an empty database, e.g.\n"
           "  pg_restore --no-owner --dbname='postgresql://…' FILE\n"
           "(see the operator's guide in server/README.md)\n";
    return 2;
  }
  try {
    restore_sqlite(source, database_url);
    // Runs after the database is in place, so a refused restore adds no files to an existing
    // attachments folder. A backup without such a folder copies nothing and still succeeds.
    if (!attachments.empty()) copy_attachments(attachments_of(source), attachments);
  } catch (const std::exception& e) {
    err << "restore failed: " << e.what() << '\n';
    return 1;
  }
  out << "restored " << source << " into " << sqlite_path(database_url)
      << "; the server brings it up to date at its next start\n";
  return 0;
}

}  // namespace lanxi::backup
