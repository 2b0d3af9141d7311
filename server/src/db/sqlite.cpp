#include "db/sqlite.hpp"

#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>
#include <unordered_map>

namespace lanxi::db {

namespace {

constexpr int kBusyTimeoutMs = 10000;
// Prepared statements a connection keeps for reuse; when the store is full it starts afresh.
constexpr std::size_t kKeptStatements = 96;

// Statements are found by their text without copying it first.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};
using Kept = std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>>;

class SqliteConnection final : public Connection {
 public:
  explicit SqliteConnection(const std::string& path) {
    int rc =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw Error(Error::Kind::other, "cannot open SQLite database " + path + ": " + message);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
    // A kept statement with `column LIKE ?` would otherwise be compiled again every time a new
    // pattern is bound (the planner may use a bound pattern's fixed prefix). Every pattern the
    // server binds starts with a wildcard, so no plan gains from it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_QPSG, 1, nullptr);
    use_wal();
    // Pages are read through a shared memory map (up to the library's 2 GiB limit) instead of a
    // read call into each connection's small page cache: a list that reads a few hundred rows
    // scattered over a large file is several times faster, and the mapped pages are the
    // system's file cache, shared by every connection rather than copied into each.
    execute_script(
        "PRAGMA foreign_keys=ON; PRAGMA synchronous=NORMAL; PRAGMA mmap_size=2147418112;");
  }
  ~SqliteConnection() override {
    forget_statements();
    sqlite3_close(db_);
  }

  Engine engine() const override { return Engine::sqlite; }
  void cancel() override { sqlite3_interrupt(db_); }

  Rows query(std::string_view sql, const Params& params) override {
    Statement st(*this, sql, params);
    Rows rows;
    std::shared_ptr<std::vector<std::string>> columns;
    while (st.step()) {
      int n = sqlite3_column_count(st.handle);
      if (!columns) {
        columns = std::make_shared<std::vector<std::string>>();
        for (int i = 0; i < n; ++i) columns->emplace_back(sqlite3_column_name(st.handle, i));
      }
      std::vector<Value> values;
      values.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) values.push_back(column_value(st.handle, i));
      rows.emplace_back(columns, std::move(values));
    }
    return rows;
  }

  std::int64_t execute(std::string_view sql, const Params& params) override {
    Statement st(*this, sql, params);
    while (st.step()) {
    }
    return sqlite3_changes(db_);
  }

  std::int64_t insert(std::string_view sql, const Params& params) override {
    execute(sql, params);
    return sqlite3_last_insert_rowid(db_);
  }

  void execute_script(std::string_view sql) override {
    char* message = nullptr;
    int rc = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
      std::string text = message ? message : sqlite3_errstr(rc);
      sqlite3_free(message);
      throw error(rc, text);
    }
  }

  // Kept statements like any other: a request's transaction costs no parsing.
  void begin(bool immediate) override { execute(immediate ? "BEGIN IMMEDIATE" : "BEGIN", {}); }
  void commit() override { execute("COMMIT", {}); }
  void rollback() override { execute("ROLLBACK", {}); }

 private:
  // Switching a new database file to WAL reads its header and then writes it. When two
  // connections switch at once (instances starting together on a new file), SQLite answers the
  // second one's upgrade from reading to writing with SQLITE_BUSY at once, without the busy
  // timeout, as waiting could deadlock; its read lock is gone with the failed statement, so the
  // switch is tried again until the busy timeout has passed. On a file already in WAL it only
  // reads.
  void use_wal() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
      try {
        execute_script("PRAGMA journal_mode=WAL");
        return;
      } catch (const Error& e) {
        if (!e.retryable() || std::chrono::steady_clock::now() >= deadline) throw;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // A statement of the connection, prepared once per text and kept: the lists and the sign-in
  // checks run the same few statements again and again, and preparing one (parsing and
  // planning it) costs more than running it. A kept statement is taken out of the store while it
  // runs, so a nested use of the same text prepares a fresh one; it goes back reset and unbound,
  // holding no lock. SQLite prepares a kept statement again by itself when the schema changes.
  struct Statement {
    SqliteConnection& owner;
    Kept::node_type kept;  // the text and its handle, out of the store while it runs
    sqlite3_stmt* handle = nullptr;

    Statement(SqliteConnection& c, std::string_view sql, const Params& params) : owner(c) {
      if (auto found = owner.kept_.find(sql); found != owner.kept_.end()) {
        kept = owner.kept_.extract(found);
        handle = kept.mapped();
      } else {
        int rc = sqlite3_prepare_v3(owner.db_, sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &handle, nullptr);
        if (rc != SQLITE_OK) throw owner.error(rc, sqlite3_errmsg(owner.db_));
        kept = owner.kept_.extract(owner.kept_.emplace(std::string(sql), handle).first);
      }
      try {
        for (std::size_t i = 0; i < params.size(); ++i) bind(static_cast<int>(i + 1), params[i]);
      } catch (...) {
        sqlite3_finalize(handle);
        throw;
      }
    }
    ~Statement() {
      sqlite3_reset(handle);
      sqlite3_clear_bindings(handle);
      if (owner.kept_.size() >= kKeptStatements) owner.forget_statements();
      if (!owner.kept_.insert(std::move(kept)).inserted) sqlite3_finalize(handle);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const Param& p) {
      int rc = SQLITE_OK;
      if (auto* i = std::get_if<std::int64_t>(&p.value)) {
        rc = sqlite3_bind_int64(handle, index, *i);
      } else if (auto* d = std::get_if<double>(&p.value)) {
        rc = sqlite3_bind_double(handle, index, *d);
      } else if (auto* s = std::get_if<std::string>(&p.value)) {
        rc = sqlite3_bind_text(handle, index, s->data(), static_cast<int>(s->size()),
                               SQLITE_TRANSIENT);
      } else {
        rc = sqlite3_bind_null(handle, index);
      }
      if (rc != SQLITE_OK) throw owner.error(rc, sqlite3_errmsg(owner.db_));
    }

    bool step() {
      int rc = sqlite3_step(handle);
      if (rc == SQLITE_ROW) return true;
      if (rc == SQLITE_DONE) return false;
      throw owner.error(rc, sqlite3_errmsg(owner.db_));
    }
  };

  static Value column_value(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
      case SQLITE_INTEGER:
        return std::int64_t{sqlite3_column_int64(st, i)};
      case SQLITE_FLOAT:
        return sqlite3_column_double(st, i);
      case SQLITE_NULL:
        return std::monostate{};
      default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
      }
    }
  }

  Error error(int rc, const std::string& message) const {
    int primary = rc & 0xff;
    Error::Kind kind = Error::Kind::other;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) kind = Error::Kind::busy;
    if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY) {
      kind = Error::Kind::unique_violation;
    }
    return Error(kind, "SQLite: " + message);
  }

  void forget_statements() {
    for (const auto& [text, handle] : kept_) sqlite3_finalize(handle);
    kept_.clear();
  }

  sqlite3* db_ = nullptr;
  Kept kept_;  // idle statements by their text
};

}  // namespace

std::unique_ptr<Connection> open_sqlite(const std::string& path) {
  return std::make_unique<SqliteConnection>(path);
}

}  // namespace lanxi::db
