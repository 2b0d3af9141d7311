// Building blocks shared by the administration operations: list filters turned
// into a WHERE clause with bound parameters, paged selects, and the field checks
// that answer with the editor's own Chinese messages.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.hpp"
#include "http/context.hpp"

namespace lanxi::system::admin {

// Conditions joined with AND. Column names come from the code, never from the request.
class Filter {
 public:
  void equals(std::string_view column, db::Param value);
  // Substring match (LIKE with the wildcards of the text escaped); an empty text adds nothing.
  void contains(std::string_view column, const std::string& text);
  // Whole days "YYYY-MM-DD" against a "YYYY-MM-DD HH:MM:SS" column; an empty range adds nothing.
  void date_range(std::string_view column, const std::vector<std::string>& range);
  void in(std::string_view column, const std::vector<std::int64_t>& ids);
  // A raw condition with its own `?` placeholders.
  void raw(std::string condition, db::Params params = {});

  std::string where() const;  // "" or " WHERE …"
  const db::Params& params() const { return params_; }
  // Whether a date range was added.
  bool timed() const { return timed_; }

 private:
  std::vector<std::string> conditions_;
  db::Params params_;
  bool timed_ = false;
};

// Runs `SELECT <columns> FROM <from> <where> ORDER BY <order> LIMIT/OFFSET` and the matching
// COUNT(*); answers {key: rows (lowerCamel), total}. With `tally` (a table holding the number
// `n` of rows of each combination of the filtered columns) the total is summed from it instead.
http::Reply list_page(db::Connection& db, const char* key, std::string_view columns,
                      std::string_view from, const Filter& filter, std::string_view order,
                      const http::Paging& paging, std::string_view tally = {});

// The number of rows of `from` the filter matches: summed from `tally` when given (see
// list_page), else counted.
std::int64_t count_rows(db::Connection& db, std::string_view from, const Filter& filter,
                        std::string_view tally);

// The query `status` filter: empty means none, otherwise 0 or 1.
std::optional<std::int64_t> status_query(const http::Context& ctx, std::string_view key = "status");

// A required body text (trimmed); refuses with `message` when missing or blank.
std::string required_text(const http::Context& ctx, std::string_view key, const char* message);
// An optional body text, trimmed, at most `max_chars` characters (refusal names the field label).
std::string optional_text(const http::Context& ctx, std::string_view key, std::size_t max_chars,
                          std::string_view label);
// A body flag that must be 0 or 1 (absent: `fallback`).
std::int64_t flag(const http::Context& ctx, std::string_view key, std::int64_t fallback,
                  std::string_view label);
// A required body integer (number or numeric text); refuses with `message` when missing.
std::int64_t required_integer(const http::Context& ctx, std::string_view key, const char* message);
// An optional array of record keys in the body: absent or null gives none, duplicates are
// dropped, anything else than integers is refused as "<label>格式不正确".
std::vector<std::int64_t> optional_ids(const http::Context& ctx, std::string_view key,
                                       const char* label);

// Refuses with `message` when the statement changed no row (the record is gone).
void expect_found(std::int64_t changed, const char* message);

}  // namespace lanxi::system::admin
