#include "db/postgres.hpp"

#include <libpq-fe.h>

#include <list>
#include <unordered_map>
#include <utility>

namespace lanxi::db {

namespace {

// Statements kept prepared per connection; the least recently used one is dropped beyond this.
constexpr std::size_t kKeptStatements = 128;

// Type OIDs of the built-in types returned as numbers.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

class PostgresConnection final : public Connection {
  PGcancel* cancel_ = nullptr;

 public:
  explicit PostgresConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
      PQfinish(conn_);
      conn_ = nullptr;
      throw Error(Error::Kind::other, "cannot connect to PostgreSQL: " + message);
    }
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    // Made now, while no other thread uses the connection: PQcancel may then be called from any.
    cancel_ = PQgetCancel(conn_);
  }
  ~PostgresConnection() override {
    if (cancel_) PQfreeCancel(cancel_);
    PQfinish(conn_);
  }
  void cancel() override {
    char error[256];
    if (cancel_) PQcancel(cancel_, error, sizeof error);
  }

  Engine engine() const override { return Engine::postgresql; }
  bool healthy() const override { return !broken_ && PQstatus(conn_) == CONNECTION_OK; }

  Rows query(std::string_view sql, const Params& params) override {
    Result res = run(sql, params);
    int n = PQnfields(res.get());
    auto columns = std::make_shared<std::vector<std::string>>();
    std::vector<Oid> types;
    for (int i = 0; i < n; ++i) {
      columns->emplace_back(PQfname(res.get(), i));
      types.push_back(PQftype(res.get(), i));
    }
    Rows rows;
    int count = PQntuples(res.get());
    rows.reserve(static_cast<std::size_t>(count));
    for (int r = 0; r < count; ++r) {
      std::vector<Value> values;
      values.reserve(static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) values.push_back(cell(res.get(), r, i, types[i]));
      rows.emplace_back(columns, std::move(values));
    }
    return rows;
  }

  std::int64_t execute(std::string_view sql, const Params& params) override {
    wrote_ = true;
    Result res = run(sql, params);
    const char* tuples = PQcmdTuples(res.get());
    return tuples && *tuples ? std::stoll(tuples) : 0;
  }

  std::int64_t insert(std::string_view sql, const Params& params) override {
    wrote_ = true;
    Rows rows = query(std::string(sql) + " RETURNING id", params);
    return rows.empty() ? 0 : rows.front().i64("id");
  }

  void execute_script(std::string_view sql) override {
    settle();
    wrote_ = true;
    std::string text(sql);
    if (std::exchange(begin_pending_, false)) text = "BEGIN; " + text;
    Result res(PQexec(conn_, text.c_str()));
    check(res.get());
  }

  // BEGIN travels with the transaction's first statement instead of costing a round trip of
  // its own; a transaction that ran no statement sends nothing at all.
  void begin(bool) override {
    begin_pending_ = true;
    wrote_ = false;
  }
  // A transaction that only read (no execute, insert or script) has nothing a failed COMMIT could
  // lose, so its COMMIT is sent without waiting for the reply: the database ends the transaction
  // and releases its locks as soon as the COMMIT arrives, and the reply is read before the
  // connection's next statement. A transaction that wrote waits for its COMMIT to succeed.
  void commit() override {
    if (std::exchange(begin_pending_, false)) return;
    if (std::exchange(wrote_, false)) {
      execute_script("COMMIT");
      return;
    }
    if (PQenterPipelineMode(conn_) != 1 ||
        PQsendQueryParams(conn_, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) != 1 ||
        PQpipelineSync(conn_) != 1) {
      broken_ = true;
      throw Error(Error::Kind::other, "PostgreSQL: " + std::string(PQerrorMessage(conn_)));
    }
    commit_sent_ = true;
  }
  void rollback() override {
    if (!std::exchange(begin_pending_, false)) execute_script("ROLLBACK");
  }

 private:
  // A statement prepared on this connection under `name`, and its place in `recent_`.
  struct Kept {
    std::string name;
    std::list<std::string>::iterator use;
  };

  // Runs a statement as a named prepared statement of the connection: parsing it is paid once
  // per connection, and PostgreSQL keeps its plan when a plan for any parameters would cost no
  // more than one made for the given ones. Preparing a new statement, a pending BEGIN and the
  // release of statements no longer kept go to the database together with it, in one round trip.
  Result run(std::string_view sql, const Params& params) {
    settle();
    std::string text = numbered_placeholders(sql);
    std::vector<std::string> storage(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const Value& v = params[i].value;
      if (auto* n = std::get_if<std::int64_t>(&v)) {
        storage[i] = std::to_string(*n);
      } else if (auto* d = std::get_if<double>(&v)) {
        storage[i] = nlohmann::json(*d).dump();
      } else if (auto* s = std::get_if<std::string>(&v)) {
        storage[i] = *s;
      } else {
        continue;  // NULL
      }
      values[i] = storage[i].c_str();
    }
    const int count = static_cast<int>(params.size());
    const bool begin = std::exchange(begin_pending_, false);
    auto found = kept_.find(text);
    if (found != kept_.end()) {
      recent_.splice(recent_.begin(), recent_, found->second.use);
      const std::string& name = found->second.name;
      Result res = begin ? batch(true, nullptr, name, values)
                         : Result(PQexecPrepared(conn_, name.c_str(), count, values.data(), nullptr,
                                                 nullptr, 0));
      if (replanned(res.get())) {
        // A table changed under the kept statement in a way that changes its result (a
        // migration, perhaps by another instance), or the statement is gone: it is prepared
        // anew, at once outside a transaction, or when the failed transaction runs again.
        retired_.push_back(name);
        recent_.erase(found->second.use);
        kept_.erase(found);
        if (PQtransactionStatus(conn_) == PQTRANS_IDLE) return run(sql, params);
        throw Error(Error::Kind::busy, "PostgreSQL: " + std::string(PQerrorMessage(conn_)));
      }
      check(res.get());
      return res;
    }
    if (kept_.size() >= kKeptStatements) {
      auto oldest = kept_.find(recent_.back());
      retired_.push_back(std::move(oldest->second.name));
      kept_.erase(oldest);
      recent_.pop_back();
    }
    const std::string name = "lanxi_" + std::to_string(++named_);
    Result res = batch(begin, &text, name, values);
    recent_.push_front(text);
    kept_.emplace(std::move(text), Kept{name, recent_.begin()});
    check(res.get());
    return res;
  }

  // Sends, in one round trip: BEGIN when asked, the release of the retired statements, the
  // preparation of `text` as `name` when given, and the run of `name`. Returns the run's result;
  // throws the first failure (the steps after a failed one do not run).
  Result batch(bool begin, const std::string* text, const std::string& name,
               const std::vector<const char*>& values) {
    const int count = static_cast<int>(values.size());
    std::vector<std::string> released = std::move(retired_);
    retired_.clear();
    bool sent = PQenterPipelineMode(conn_) == 1;
    int steps = 0;
    const auto send = [&](int queued) {
      sent = sent && queued == 1;
      ++steps;
    };
    if (begin && sent) {
      send(PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0));
    }
    for (const std::string& old : released) {
      const std::string release = "DEALLOCATE " + old;
      if (sent)
        send(PQsendQueryParams(conn_, release.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
    }
    if (text && sent) send(PQsendPrepare(conn_, name.c_str(), text->c_str(), count, nullptr));
    if (sent) {
      send(PQsendQueryPrepared(conn_, name.c_str(), count, values.data(), nullptr, nullptr, 0));
    }
    if (!sent || PQpipelineSync(conn_) != 1) {
      broken_ = true;  // the batch is half sent: the connection is not used again
      throw Error(Error::Kind::other, "PostgreSQL: " + std::string(PQerrorMessage(conn_)));
    }
    std::vector<Result> results;
    for (int i = 0; i < steps; ++i) {
      Result last;
      while (PGresult* r = PQgetResult(conn_)) last.reset(r);
      results.push_back(std::move(last));
    }
    Result sync(PQgetResult(conn_));
    if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC ||
        PQexitPipelineMode(conn_) != 1) {
      broken_ = true;
      throw Error(Error::Kind::other, "PostgreSQL: " + std::string(PQerrorMessage(conn_)));
    }
    for (int i = 0; i + 1 < steps; ++i) check(results[static_cast<std::size_t>(i)].get());
    return std::move(results.back());
  }

  // Reads the reply to a COMMIT sent without waiting (see commit()). It fails only when the
  // connection does; the connection is then not used again.
  void settle() {
    if (!std::exchange(commit_sent_, false)) return;
    Result reply;
    while (PGresult* r = PQgetResult(conn_)) reply.reset(r);
    Result sync(PQgetResult(conn_));
    if (!reply || PQresultStatus(reply.get()) != PGRES_COMMAND_OK || !sync ||
        PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC || PQexitPipelineMode(conn_) != 1) {
      broken_ = true;
      throw Error(Error::Kind::other, "PostgreSQL: " + std::string(PQerrorMessage(conn_)));
    }
  }

  // True when a kept statement failed because its tables changed under it ("cached plan must
  // not change result type") or the database no longer holds it.
  static bool replanned(PGresult* res) {
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    return state && (std::string_view(state) == "0A000" || std::string_view(state) == "26000");
  }

  void check(PGresult* res) const {
    ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
    std::string state;
    if (res) {
      const char* s = PQresultErrorField(res, PG_DIAG_SQLSTATE);
      if (s) state = s;
    }
    Error::Kind kind = Error::Kind::other;
    if (state == "23505") kind = Error::Kind::unique_violation;
    if (state == "40001" || state == "40P01" || state == "55P03") kind = Error::Kind::busy;
    throw Error(kind, "PostgreSQL: " + std::string(PQerrorMessage(conn_)));
  }

  static Value cell(PGresult* res, int r, int i, Oid type) {
    if (PQgetisnull(res, r, i)) return std::monostate{};
    const char* text = PQgetvalue(res, r, i);
    switch (type) {
      case kInt2:
      case kInt4:
      case kInt8:
        return std::int64_t{std::stoll(text)};
      case kBool:
        return std::int64_t{text[0] == 't' ? 1 : 0};
      case kFloat4:
      case kFloat8:
      case kNumeric:
        return std::stod(text);
      default:
        return std::string(text, static_cast<std::size_t>(PQgetlength(res, r, i)));
    }
  }

  PGconn* conn_ = nullptr;
  bool broken_ = false;
  bool begin_pending_ = false;
  bool wrote_ = false;        // the open transaction ran a statement that may write
  bool commit_sent_ = false;  // a COMMIT's reply is still to be read
  std::unordered_map<std::string, Kept> kept_;
  std::list<std::string> recent_;     // texts of `kept_`, most recently run first
  std::vector<std::string> retired_;  // names of statements to release with the next batch
  std::uint64_t named_ = 0;
};

}  // namespace

std::string numbered_placeholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int n = 0;
  char quote = 0;
  for (char c : sql) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '?') {
      out += '$' + std::to_string(++n);
      continue;
    }
    out.push_back(c);
  }
  return out;
}

std::unique_ptr<Connection> open_postgres(const std::string& url) {
  return std::make_unique<PostgresConnection>(url);
}

}  // namespace lanxi::db
