#include "order/shared/list_query.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include "order/shared/order_time.hpp"

namespace lanxi::order {
namespace {

std::string param(const QueryParams& params, const std::string& key) {
  const auto found = params.find(key);
  return found == params.end() ? std::string() : found->second;
}

std::int64_t positive(const std::string& text, std::int64_t fallback) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1) return fallback;
  return value;
}

bool allDigits(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return !text.empty();
}

std::vector<std::string> splitComma(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string::npos ? text.size() : comma;
    std::string part = text.substr(start, end - start);
    while (!part.empty() && part.front() == ' ') part.erase(part.begin());
    while (!part.empty() && part.back() == ' ') part.pop_back();
    parts.push_back(part);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

// Only these sort keys reach the SQL text, mapped to their columns.
std::string sortColumn(const std::string& field) {
  if (field == "status_priority" || field == "statusPriority") return "status_priority";
  if (field == "createTime" || field == "create_time") return "create_time";
  return {};
}

class Where {
 public:
  void add(std::string condition) {
    where_ += where_.empty() ? "" : " AND ";
    where_ += condition;
    ++conditions_;
  }
  template <typename... Values>
  void add(std::string condition, Values&&... values) {
    add(std::move(condition));
    (params_.emplace_back(std::forward<Values>(values)), ...);
  }
  void add(const Condition& condition) {
    if (condition.sql.empty()) return;
    add("(" + condition.sql + ")");
    params_.insert(params_.end(), condition.params.begin(), condition.params.end());
    if (condition.few) few_.push_back(condition.few);
  }
  // Adds the condition and keeps its place, so that its parts can stand there instead (see
  // withPart).
  void addMarked(const Condition& condition) {
    markText_ = where_.size() + (where_.empty() ? 0 : 5);  // past " AND "
    markParam_ = params_.size();
    add(condition);
    markLength_ = where_.size() - markText_;
    markParams_ = condition.params.size();
  }
  // The WHERE text and parameters with `part` in the place of the marked condition.
  std::pair<std::string, db::Params> withPart(const Condition& part) const {
    std::string text = where_;
    text.replace(markText_, markLength_, "(" + part.sql + ")");
    db::Params params(params_.begin(), params_.begin() + static_cast<std::ptrdiff_t>(markParam_));
    params.insert(params.end(), part.params.begin(), part.params.end());
    params.insert(params.end(),
                  params_.begin() + static_cast<std::ptrdiff_t>(markParam_ + markParams_),
                  params_.end());
    return {std::move(text), std::move(params)};
  }
  // A condition names a column neither tally keeps.
  void untallied() { tallied_ = dayTallied_ = false; }
  // A condition names a column the day tally does not keep (the kind's type keys, the
  // department's name).
  void notByDay() { dayTallied_ = false; }
  // A time bound: the day tally can count it when it falls on a midnight.
  void timeBound(bool midnight) {
    tallied_ = false;
    if (!midnight) dayTallied_ = false;
  }
  std::string& text() { return where_; }
  db::Params& params() { return params_; }
  ListQuery::Total total() const {
    return tallied_      ? ListQuery::Total::tally
           : dayTallied_ ? ListQuery::Total::dayTally
                         : ListQuery::Total::orders;
  }
  bool few() const {
    return std::any_of(few_.begin(), few_.end(), [](const auto& few) { return few(); });
  }
  int conditions() const { return conditions_; }

 private:
  std::string where_;
  int conditions_ = 0;
  db::Params params_;
  bool tallied_ = true;
  bool dayTallied_ = true;
  std::vector<std::function<bool()>> few_;
  std::size_t markText_ = 0;
  std::size_t markLength_ = 0;
  std::size_t markParam_ = 0;
  std::size_t markParams_ = 0;
};

// Adds the filter when the request has one, and tells whether it had.
bool addContains(Where& where, const QueryParams& params, const std::string& key,
                 const std::string& column) {
  const std::string text = param(params, key);
  if (!text.empty()) where.add(column + " LIKE ? ESCAPE '\\'", db::like_contains(text));
  return !text.empty();
}

// The conditions a name filter adds: its candidates, then its text.
constexpr int kNameConditions = 2;

// Adds the filter and returns its candidates.
Condition addNameContains(Where& where, const QueryParams& params, const std::string& key,
                          const std::string& column, const NameLookup& names) {
  const std::string text = param(params, key);
  if (text.empty()) return {};
  Condition candidates = names(column, text);
  where.add(candidates);
  where.add(column + " LIKE ? ESCAPE '\\'", db::like_contains(text));
  where.untallied();
  return candidates;
}

// Adds the filter when the request has one, and tells whether it had.
bool addEquals(Where& where, const QueryParams& params, const std::string& key,
               const std::string& column) {
  const std::string text = param(params, key);
  if (!text.empty()) where.add(column + " = ?", text);
  return !text.empty();
}

void addPhone(Where& where, const std::string& phone) {
  if (phone.empty()) return;
  where.untallied();
  if (phone.size() == 11) {
    where.add("phone = ?", phone);
  } else if (phone.size() == 4 && allDigits(phone)) {
    where.add("phone_tail = ?", phone);
  } else {
    where.add("phone LIKE ? ESCAPE '\\'", db::like_contains(phone));
  }
}

// Deleted orders never show. A literal, not a parameter, so that the partial indexes (same
// predicate) apply.
constexpr const char* kListable = "status <> 'deleted'";

std::string buildOrderBy(const QueryParams& params) {
  const std::vector<std::string> fields = splitComma(param(params, "sortField"));
  const std::vector<std::string> orders = splitComma(param(params, "sortOrder"));
  std::string orderBy;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string column = sortColumn(fields[i]);
    if (column.empty() || orderBy.find(column) != std::string::npos) continue;
    const bool ascending = i < orders.size() && (orders[i] == "asc" || orders[i] == "ASC");
    orderBy += orderBy.empty() ? "" : ", ";
    orderBy += column + (ascending ? " ASC" : " DESC");
  }
  if (orderBy.empty()) orderBy = "status_priority DESC, create_time DESC";
  // The key breaks ties so that pages neither repeat nor skip rows.
  const bool idAscending = orderBy.ends_with("ASC");
  return orderBy + (idAscending ? ", id ASC" : ", id DESC");
}

}  // namespace

std::variant<ListQuery, std::string> buildListQuery(OrderKind kind, const QueryParams& params,
                                                    const ScopeCondition& scope,
                                                    const NameLookup& names,
                                                    const Condition& shipping) {
  Where where;
  where.add(kListable);
  where.add(scope);
  const int unfiltered = where.conditions();

  Condition named = addNameContains(where, params, "customerName", "customer_name", names);
  // Few distinct department names: the tally holds them, so this filter stays counted there.
  if (addContains(where, params, "deptName", "dept_name")) where.notByDay();
  addPhone(where, param(params, "phone"));
  addEquals(where, params, "orderStatus", "status");
  const std::string exported = param(params, "exported");
  if (exported == "0" || exported == "1") where.add("exported = ?", exported == "1" ? 1 : 0);
  if (!shipping.sql.empty()) {
    where.addMarked(shipping);
    where.untallied();
  }

  switch (kind) {
    case OrderKind::Okglass:
      if (addEquals(where, params, "orderType", "order_type")) where.notByDay();
      if (addEquals(where, params, "lensType", "lens_type")) where.notByDay();
      break;
    case OrderKind::Custom: {
      Condition product = addNameContains(where, params, "productName", "product_name", names);
      if (named.sql.empty()) named = std::move(product);
      break;
    }
    case OrderKind::Tiantong: {
      const std::string lensType = param(params, "lensType");
      if (!lensType.empty()) {
        where.add("(right_eye_lens_type = ? OR left_eye_lens_type = ?)", lensType, lensType);
        where.notByDay();
      }
      break;
    }
  }

  const std::string start = param(params, "startDate");
  if (!start.empty()) {
    const auto time = parseFilterTime(start);
    if (!time) return std::string("开始时间格式不正确: ") + start;
    where.add("create_time >= ?", time->text);
    where.timeBound(time->midnight);
  }
  const std::string end = param(params, "endDate");
  if (!end.empty()) {
    const auto time = parseFilterTime(end);
    if (!time) return std::string("结束时间格式不正确: ") + end;
    // An end at midnight names a day: the whole of it is included.
    if (time->midnight) {
      where.add("create_time < ?", time->nextDay);
    } else {
      where.add("create_time <= ?", time->text);
    }
    where.timeBound(time->midnight);
  }

  ListQuery query;
  query.orderBy = buildOrderBy(params);
  query.byPriority = query.orderBy == kStatusOrder && (!start.empty() || !end.empty());
  if (!named.matches.empty() && where.conditions() == unfiltered + kNameConditions) {
    // The name is the only filter: its index lists the matches with every column the list
    // still needs (the listable mark, the data scope, the sort keys).
    query.keys = "SELECT id FROM (" + named.matches + ") name_match WHERE " +
                 std::string(kListable) + (scope.sql.empty() ? "" : " AND (" + scope.sql + ")") +
                 " ORDER BY " + query.orderBy;
    query.keysParams = named.matchesParams;
    query.keysParams.insert(query.keysParams.end(), scope.params.begin(), scope.params.end());
  } else if (where.few()) {
    query.keys = "SELECT id FROM " + std::string(kindTable(kind)) + " WHERE " + where.text() +
                 " ORDER BY " + query.orderBy;
    query.keysParams = where.params();
  }
  if (!shipping.sql.empty()) {
    for (const Condition& part : shipping.parts) query.totalParts.push_back(where.withPart(part));
  }
  query.where = std::move(where.text());
  query.params = std::move(where.params());
  query.total = where.total();
  query.limit = std::min(positive(param(params, "pageSize"), 10), kMaxPageSize);
  // Bounded so that the offset cannot overflow; such a page is empty anyway.
  const std::int64_t page =
      std::min<std::int64_t>(positive(param(params, "pageNum"), 1), 1'000'000'000);
  query.offset = (page - 1) * query.limit;
  return query;
}

}  // namespace lanxi::order
