#include "db/postgres.hpp"

#include <libpq-fe.h>

namespace lanxi::db {

namespace {

// Type OIDs of the built-in types returned as numbers.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

class PostgresConnection final : public Connection {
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
  }
  ~PostgresConnection() override { PQfinish(conn_); }

  Engine engine() const override { return Engine::postgresql; }
  bool healthy() const override { return PQstatus(conn_) == CONNECTION_OK; }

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
    Result res = run(sql, params);
    const char* tuples = PQcmdTuples(res.get());
    return tuples && *tuples ? std::stoll(tuples) : 0;
  }

  std::int64_t insert(std::string_view sql, const Params& params) override {
    Rows rows = query(std::string(sql) + " RETURNING id", params);
    return rows.empty() ? 0 : rows.front().i64("id");
  }

  void execute_script(std::string_view sql) override {
    Result res(PQexec(conn_, std::string(sql).c_str()));
    check(res.get());
  }

  void begin(bool) override { execute_script("BEGIN"); }

 private:
  Result run(std::string_view sql, const Params& params) {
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
    Result res(PQexecParams(conn_, text.c_str(), static_cast<int>(params.size()), nullptr,
                            values.data(), nullptr, nullptr, 0));
    check(res.get());
    return res;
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
