/*
 * Holds the parts of database access that do not depend on the engine. open chooses SQLite or
 * PostgreSQL from the address prefix, and queries on the resulting Connection return Rows of
 * Values. A Value is an integer, a double, a string or null; Row's typed getters find one by
 * column name and pass it to the matching conversion function. The JSON functions write rows as
 * objects with camelCase keys. Transaction and try_step undo work that fails, one for a whole
 * transaction and the other back to a savepoint.
 */
#include "db/db.hpp"

#include <charconv>
#include <cmath>

#include "db/postgres.hpp"
#include "db/sqlite.hpp"

namespace lanxi::db {

namespace {

// Compares names exactly and returns the first match, so of two columns with the same name only
// the first can be reached by name.
std::size_t column_index(const std::vector<std::string>& columns, std::string_view column) {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i] == column) return i;
  }
  throw std::out_of_range("no column " + std::string(column));
}

std::string format_double(double d) {
  // Whole numbers print without a fraction, so 3.0 gives "3" and 2.5 gives "2.5". The bound keeps
  // the cast well inside the 64-bit range.
  if (std::floor(d) == d && std::fabs(d) < 1e15)
    return std::to_string(static_cast<std::int64_t>(d));
  nlohmann::json j = d;
  return j.dump();
}

void write_json(util::JsonText& out, const Value& value) {
  if (auto* i = std::get_if<std::int64_t>(&value)) {
    out.value(*i);
  } else if (auto* d = std::get_if<double>(&value)) {
    out.value(*d);
  } else if (auto* s = std::get_if<std::string>(&value)) {
    out.value(*s);
  } else {
    out.null();
  }
}

// Keys and values are matched by position, so `keys` must follow the row's column order. `more`
// may be empty; otherwise it adds fields before the object is closed.
void write_row(util::JsonText& out, const Row& row, const std::vector<std::string>& keys,
               const std::function<void(util::JsonText&, const Row&)>& more) {
  out.begin_object();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    out.key(keys[i]);
    write_json(out, row.at(i));
  }
  if (more) more(out, row);
  out.end_object();
}

std::vector<std::string> camel_keys(const Row& row) {
  std::vector<std::string> keys;
  for (const std::string& column : row.columns()) keys.push_back(camel_case(column));
  return keys;
}

}  // namespace

std::size_t Row::index_of(std::string_view column) const { return column_index(*columns_, column); }

const Value& Row::at(std::string_view column) const {
  return values_.at(column_index(*columns_, column));
}

// An unknown column throws and does not count as null.
bool Row::is_null(std::string_view column) const {
  return std::holds_alternative<std::monostate>(at(column));
}

std::int64_t Row::i64(std::string_view column) const { return integer_of(at(column)); }

double Row::f64(std::string_view column) const { return number_of(at(column)); }

std::string Row::str(std::string_view column) const { return text_of(at(column)); }

// Null gives 0 and a double loses its fraction. Text is read up to the first character that does
// not fit: "12abc" gives 12, and "abc" leaves the initial 0.
std::int64_t integer_of(const Value& v) {
  if (auto* i = std::get_if<std::int64_t>(&v)) return *i;
  if (auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
  if (auto* s = std::get_if<std::string>(&v)) {
    std::int64_t out = 0;
    std::from_chars(s->data(), s->data() + s->size(), out);
    return out;
  }
  return 0;
}

// stod throws for text that does not start with a number or is out of range; both become 0.
double number_of(const Value& v) {
  if (auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* s = std::get_if<std::string>(&v)) {
    try {
      return std::stod(*s);
    } catch (const std::exception&) {
      return 0;
    }
  }
  return 0;
}

// Null becomes an empty string, so a caller that must tell the two apart needs is_null.
std::string text_of(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  if (auto* d = std::get_if<double>(&v)) return format_double(*d);
  return {};
}

nlohmann::json to_json(const Value& value) {
  if (auto* i = std::get_if<std::int64_t>(&value)) return *i;
  if (auto* d = std::get_if<double>(&value)) return *d;
  if (auto* s = std::get_if<std::string>(&value)) return *s;
  return nullptr;
}

nlohmann::json Row::to_json() const {
  nlohmann::json out = nlohmann::json::object();
  for (std::size_t i = 0; i < columns_->size(); ++i) {
    // The qualifier is needed because the member to_json hides the free function here.
    out[camel_case((*columns_)[i])] = db::to_json(values_[i]);
  }
  return out;
}

nlohmann::json to_json(const Rows& rows) {
  nlohmann::json out = nlohmann::json::array();
  for (const Row& row : rows) out.push_back(row.to_json());
  return out;
}

util::JsonText rows_json(const Rows& rows,
                         const std::function<void(util::JsonText&, const Row&)>& more) {
  util::JsonText out;
  out.begin_array();
  // Keys are worked out once from the first row, which relies on all rows having the same columns.
  const std::vector<std::string> keys =
      rows.empty() ? std::vector<std::string>() : camel_keys(rows.front());
  for (const Row& row : rows) write_row(out, row, keys, more);
  out.end_array();
  return out;
}

util::JsonText row_json(const Row& row,
                        const std::function<void(util::JsonText&, const Row&)>& more) {
  util::JsonText out;
  write_row(out, row, camel_keys(row), more);
  return out;
}

// "order_item_id" becomes "orderItemId". A leading underscore is dropped without raising the next
// letter, so "_id" gives "id".
std::string camel_case(std::string_view snake) {
  std::string out;
  bool upper = false;
  for (char c : snake) {
    if (c == '_') {
      upper = !out.empty();
      continue;
    }
    out.push_back(upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    upper = false;
  }
  return out;
}

// Further rows are discarded only after the query has returned them all, so the SQL should limit a
// large result itself.
std::optional<Row> Connection::query_one(std::string_view sql, const Params& params) {
  Rows rows = query(sql, params);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

std::int64_t Connection::scalar(std::string_view sql, const Params& params, std::int64_t fallback) {
  Rows rows = query(sql, params);
  if (rows.empty() || rows.front().columns().empty()) return fallback;
  const Row& row = rows.front();
  // An aggregate such as SUM over no rows returns one row holding NULL; without this test the
  // caller would get 0 and not its fallback.
  if (std::holds_alternative<std::monostate>(row.at(std::size_t{0}))) return fallback;
  return row.i64(row.columns().front());
}

// If begin throws, the object was never constructed and its destructor does not run, so no
// rollback is tried.
Transaction::Transaction(Connection& connection, bool immediate) : connection_(connection) {
  connection_.begin(immediate);
}

Transaction::~Transaction() {
  if (!open_) return;
  try {
    connection_.rollback();
  } catch (const std::exception&) {
    // The connection is already unusable; the pool discards it.
  }
}

void Transaction::commit() {
  connection_.commit();
  // Reached only when commit returns; if it throws, the destructor still rolls back.
  open_ = false;
}

std::string limit_offset(std::int64_t limit, std::int64_t offset) {
  return " LIMIT " + std::to_string(limit) + " OFFSET " + std::to_string(offset);
}

// Returns nothing on success and the error message on failure. The savepoint matters on
// PostgreSQL, where a failed statement otherwise blocks the rest of the transaction.
std::optional<std::string> try_step(Connection& connection, const std::function<void()>& step) {
  connection.execute_script("SAVEPOINT lanxi_step");
  try {
    step();
  } catch (const std::exception& e) {
    connection.execute_script("ROLLBACK TO SAVEPOINT lanxi_step");
    // Rolling back to a savepoint leaves it in place, so it has to be released as well.
    connection.execute_script("RELEASE SAVEPOINT lanxi_step");
    return std::string(e.what());
  }
  connection.execute_script("RELEASE SAVEPOINT lanxi_step");
  return std::nullopt;
}

// Escapes the wildcards so they match literally: "5%" becomes "%5\%%". SQLite has no default
// escape character, so a query there must name the backslash with ESCAPE.
std::string like_contains(std::string_view text) {
  std::string out = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('%');
  return out;
}

std::unique_ptr<Connection> open(const std::string& url) {
  // SQLite receives the bare path, while PostgreSQL below receives the whole address.
  if (url.starts_with("sqlite:")) return open_sqlite(url.substr(7));
  if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
    return open_postgres(url);
  }
  throw std::invalid_argument(
      "unsupported database address (expected sqlite:PATH or postgresql://…)");
}

}  // namespace lanxi::db
