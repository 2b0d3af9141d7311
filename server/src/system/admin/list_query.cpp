/*
 * Turns request input into SQL conditions and checked values for the administration operations. A
 * handler fills a Filter, whose methods append each condition together with its parameters, and
 * list_page then applies that one filter to both the total and the rows. The placeholders are
 * positional, so conditions and parameters must stay in the same order. The field readers trim or
 * convert a value and throw http::Refusal when it does not fit, so code after them can rely on the
 * result.
 */
#include "system/admin/list_query.hpp"

#include <regex>
#include <set>

#include "util/text.hpp"

namespace lanxi::system::admin {

namespace {

// Text made only of blanks gives "", which the callers treat as not given.
std::string trimmed(std::string_view text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  const auto end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(begin, end - begin + 1));
}

// Checks the form, with month 01 to 12 and day 01 to 31, whatever the length of the month.
bool is_day(const std::string& text) {
  static const std::regex pattern("[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])");
  return std::regex_match(text, pattern);
}

}  // namespace

void Filter::equals(std::string_view column, db::Param value) {
  conditions_.push_back(std::string(column) + " = ?");
  params_.push_back(std::move(value));
}

void Filter::contains(std::string_view column, const std::string& text) {
  const std::string needle = trimmed(text);
  if (needle.empty()) return;
  conditions_.push_back(std::string(column) + " LIKE ? ESCAPE '\\'");
  params_.emplace_back(db::like_contains(needle));
}

// The days ["2024-05-01", "2024-05-03"] become bounds from "2024-05-01 00:00:00" to "2024-05-03
// 23:59:59", so the last day is included in full. Days in reverse order are not refused and match
// nothing.
void Filter::date_range(std::string_view column, const std::vector<std::string>& range) {
  std::vector<std::string> days;
  for (const std::string& day : range) {
    // Blank items go before the count is checked: ["", ""] adds no condition, while one day beside
    // a blank is refused.
    if (!trimmed(day).empty()) days.push_back(trimmed(day));
  }
  if (days.empty()) return;
  if (days.size() != 2 || !is_day(days[0]) || !is_day(days[1])) {
    throw http::Refusal("日期范围格式不正确，应为两个日期 YYYY-MM-DD");
  }
  conditions_.push_back(std::string(column) + " >= ? AND " + std::string(column) + " <= ?");
  timed_ = true;
  params_.emplace_back(days[0] + " 00:00:00");
  params_.emplace_back(days[1] + " 23:59:59");
}

// An empty list must match no row. Skipping the condition would match all of them, and "IN ()" is
// not valid in standard SQL.
void Filter::in(std::string_view column, const std::vector<std::int64_t>& ids) {
  if (ids.empty()) {
    conditions_.emplace_back("1 = 0");
    return;
  }
  std::string marks;
  for (std::size_t i = 0; i < ids.size(); ++i) marks += i == 0 ? "?" : ", ?";
  conditions_.push_back(std::string(column) + " IN (" + marks + ")");
  for (const std::int64_t id : ids) params_.emplace_back(id);
}

// The condition must hold as many placeholders as there are params, or the values of later
// conditions shift.
void Filter::raw(std::string condition, db::Params params) {
  conditions_.push_back(std::move(condition));
  for (db::Param& param : params) params_.push_back(std::move(param));
}

std::string Filter::where() const {
  std::string sql;
  for (std::size_t i = 0; i < conditions_.size(); ++i) {
    // The parentheses keep an OR inside a raw condition from spreading over its neighbours.
    sql += (i == 0 ? " WHERE (" : " AND (") + conditions_[i] + ")";
  }
  return sql;
}

// Only the filter's parameters are bound, so columns, from and order must not contain placeholders
// of their own. These texts go into the statement as they are and have to come from code.
http::Reply list_page(db::Connection& db, const char* key, std::string_view columns,
                      std::string_view from, const Filter& filter, std::string_view order,
                      const http::Paging& paging, std::string_view tally) {
  const std::string where = filter.where();
  const std::int64_t total = count_rows(db, from, filter, tally);
  const db::Rows rows = db.query("SELECT " + std::string(columns) + " FROM " + std::string(from) +
                                     where + " ORDER BY " + std::string(order) +
                                     db::limit_offset(paging.size, paging.offset()),
                                 filter.params());
  return http::page(key, db::rows_json(rows), total);
}

std::int64_t count_rows(db::Connection& db, std::string_view from, const Filter& filter,
                        std::string_view tally) {
  // The same WHERE runs against the tally, so that table needs every column the filter names.
  // Tally rows with n of 3 and 5 give a total of 8.
  if (tally.empty()) {
    return db.scalar("SELECT COUNT(*) FROM " + std::string(from) + filter.where(), filter.params());
  }
  // SUM over no rows is NULL, which COALESCE turns into 0; the cast is there because some
  // databases widen the type of a sum.
  return db.scalar(
      "SELECT CAST(COALESCE(SUM(n), 0) AS BIGINT) FROM " + std::string(tally) + filter.where(),
      filter.params());
}

// The empty optional keeps "no filter" apart from a filter on status 0.
std::optional<std::int64_t> status_query(const http::Context& ctx, std::string_view key) {
  const std::string raw = trimmed(ctx.query(key));
  if (raw.empty()) return std::nullopt;
  if (raw != "0" && raw != "1") throw http::Refusal("状态只能是 0 或 1");
  return raw == "1" ? 1 : 0;
}

std::string required_text(const http::Context& ctx, std::string_view key, const char* message) {
  const nlohmann::json* value = nullptr;
  if (ctx.body.is_object()) {
    const auto found = ctx.body.find(key);
    if (found != ctx.body.end()) value = &*found;
  }
  // Null, booleans, fractions, arrays and objects are refused here as if missing; an integer is
  // let through and read as text.
  if (value == nullptr || (!value->is_string() && !value->is_number_integer())) {
    throw http::Refusal(message);
  }
  // Read through the context, which holds a text to its length limit.
  std::string text = trimmed(ctx.text_or(key));
  if (text.empty()) throw http::Refusal(message);
  return text;
}

std::string optional_text(const http::Context& ctx, std::string_view key, std::size_t max_chars,
                          std::string_view label) {
  std::string text = trimmed(ctx.text_or(key));
  // Counted in characters after trimming, so three Chinese characters count as 3 although they
  // take nine bytes in UTF-8.
  if (util::utf8_length(text) > max_chars) {
    throw http::Refusal(std::string(label) + "不能超过" + std::to_string(max_chars) + "个字符");
  }
  return text;
}

std::int64_t flag(const http::Context& ctx, std::string_view key, std::int64_t fallback,
                  std::string_view label) {
  const std::int64_t value = ctx.integer_or(key, fallback);
  // The fallback goes through this check too, so it must itself be 0 or 1.
  if (value != 0 && value != 1) throw http::Refusal(std::string(label) + "只能是 0 或 1");
  return value;
}

std::vector<std::int64_t> optional_ids(const http::Context& ctx, std::string_view key,
                                       const char* label) {
  std::vector<std::int64_t> ids;
  if (!ctx.body.is_object() || !ctx.body.contains(key) || ctx.body.at(key).is_null()) return ids;
  const nlohmann::json& value = ctx.body.at(key);
  if (!value.is_array()) throw http::Refusal(std::string(label) + "格式不正确");
  std::set<std::int64_t> seen;
  for (const nlohmann::json& item : value) {
    const auto id = http::as_integer(item);
    if (!id) throw http::Refusal(std::string(label) + "格式不正确");
    // The set only remembers what was seen, while the vector keeps the order of first appearance:
    // [5, 3, 5] gives [5, 3].
    if (seen.insert(*id).second) ids.push_back(*id);
  }
  return ids;
}

std::int64_t required_integer(const http::Context& ctx, std::string_view key, const char* message) {
  if (!ctx.body.is_object() || !ctx.body.contains(key) || ctx.body.at(key).is_null()) {
    throw http::Refusal(message);
  }
  const auto value = http::as_integer(ctx.body.at(key));
  // Tests whether the conversion worked, not the number, so 0 is accepted.
  if (!value) throw http::Refusal(message);
  return *value;
}

void expect_found(std::int64_t changed, const char* message) {
  if (changed == 0) throw http::Refusal(message);
}

}  // namespace lanxi::system::admin
