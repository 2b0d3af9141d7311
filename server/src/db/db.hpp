// The data-access layer: one small interface over SQLite and PostgreSQL.
// SQL is written once with `?` placeholders; values travel only as bound parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "util/json_text.hpp"

namespace lanxi::db {

enum class Engine { sqlite, postgresql };

using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

// One bound parameter. Converts from the usual C++ values; nullptr and an empty optional bind NULL.
struct Param {
  Value value;
  Param(std::nullptr_t) {}
  Param(bool b) : value(std::int64_t{b ? 1 : 0}) {}
  Param(int i) : value(std::int64_t{i}) {}
  Param(long i) : value(std::int64_t{i}) {}
  Param(long long i) : value(std::int64_t{i}) {}
  Param(unsigned i) : value(std::int64_t{i}) {}
  Param(double d) : value(d) {}
  Param(std::string s) : value(std::move(s)) {}
  Param(std::string_view s) : value(std::string(s)) {}
  Param(const char* s) : value(std::string(s)) {}
  template <typename T>
  Param(const std::optional<T>& o) {
    if (o) value = Param(*o).value;
  }
};
using Params = std::vector<Param>;

class Error : public std::runtime_error {
 public:
  enum class Kind { other, unique_violation, busy };
  Error(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
  Kind kind() const { return kind_; }
  // Lock contention or a serialisation failure: running the transaction again may succeed.
  bool retryable() const { return kind_ == Kind::busy; }
  bool unique_violation() const { return kind_ == Kind::unique_violation; }

 private:
  Kind kind_;
};

class Row {
 public:
  Row(std::shared_ptr<const std::vector<std::string>> columns, std::vector<Value> values)
      : columns_(std::move(columns)), values_(std::move(values)) {}

  const std::vector<std::string>& columns() const { return *columns_; }
  // The place of `column` in the row (all rows of one result share it); throws when absent.
  std::size_t index_of(std::string_view column) const;
  const Value& at(std::string_view column) const;
  const Value& at(std::size_t index) const { return values_.at(index); }
  bool is_null(std::string_view column) const;
  // Integer value; NULL gives 0, a numeric text is converted.
  std::int64_t i64(std::string_view column) const;
  double f64(std::string_view column) const;
  // Text value; NULL gives "", numbers are formatted.
  std::string str(std::string_view column) const;
  // The row as an object whose keys are the column names turned lowerCamel (user_name → userName).
  nlohmann::json to_json() const;

 private:
  std::shared_ptr<const std::vector<std::string>> columns_;
  std::vector<Value> values_;
};
using Rows = std::vector<Row>;

// A value read as an integer (NULL gives 0, a numeric text is converted), a number, or a text
// (NULL gives "", numbers are formatted): what Row::i64, f64 and str give for a column.
std::int64_t integer_of(const Value& value);
double number_of(const Value& value);
std::string text_of(const Value& value);

nlohmann::json to_json(const Value& value);
nlohmann::json to_json(const Rows& rows);
// The rows as an array of objects, keyed as Row::to_json keys them; `more`, when given, adds
// keys of its own to each row's object.
util::JsonText rows_json(const Rows& rows,
                         const std::function<void(util::JsonText&, const Row&)>& more = nullptr);
// One row as such an object.
util::JsonText row_json(const Row& row,
                        const std::function<void(util::JsonText&, const Row&)>& more = nullptr);
// snake_case → lowerCamel ("dept_name" → "deptName").
std::string camel_case(std::string_view snake);

class Connection {
 public:
  virtual ~Connection() = default;
  virtual Engine engine() const = 0;
  // Runs one statement and returns its rows.
  virtual Rows query(std::string_view sql, const Params& params = {}) = 0;
  // Runs one statement and returns the number of rows it changed.
  virtual std::int64_t execute(std::string_view sql, const Params& params = {}) = 0;
  // Runs an INSERT into a table with an `id` key and returns the new id.
  virtual std::int64_t insert(std::string_view sql, const Params& params = {}) = 0;
  // Runs several statements without parameters (migrations).
  virtual void execute_script(std::string_view sql) = 0;
  // False once the connection is unusable; the pool then drops it.
  virtual bool healthy() const { return true; }
  // Asks the statement running on this connection to stop (callable from another thread): it
  // then fails, and the transaction it is in rolls back.
  virtual void cancel() {}

  std::optional<Row> query_one(std::string_view sql, const Params& params = {});
  // First column of the first row as an integer; `fallback` when there is no row or it is NULL.
  std::int64_t scalar(std::string_view sql, const Params& params = {}, std::int64_t fallback = 0);

  // Transactions: see Transaction. `immediate` takes the write lock at once on SQLite,
  // which avoids the deadlock of two readers upgrading to writers.
  virtual void begin(bool immediate) = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
};

// RAII transaction: rolls back unless commit() was called.
class Transaction {
 public:
  explicit Transaction(Connection& connection, bool immediate = true);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 private:
  Connection& connection_;
  bool open_ = true;
};

// Runs `step` inside a savepoint of the open transaction. When it throws, only the step's own
// writes are undone, the transaction stays usable, and the error's text is returned: for records
// (a log row) whose failure must not undo what the transaction did before.
std::optional<std::string> try_step(Connection& connection, const std::function<void()>& step);

// " LIMIT n OFFSET m" for a page, its numbers written out rather than bound: the planner then
// sizes the page by them even in a plan kept for many runs (a bound LIMIT is planned as if it
// could take a tenth of the table), and the numbers are the server's own integers.
std::string limit_offset(std::int64_t limit, std::int64_t offset);

// Escapes a text for use inside `LIKE ? ESCAPE '\'` and wraps it in % (contains-match).
std::string like_contains(std::string_view text);

// Opens a connection: "sqlite:PATH" or a postgresql:// (or postgres://) URL.
std::unique_ptr<Connection> open(const std::string& url);

}  // namespace lanxi::db
