#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "db/db.hpp"
#include "order/shared/order_kind.hpp"

namespace lanxi::order {

// The query parameters of a list request (first value of each key).
using QueryParams = std::map<std::string, std::string>;

// A condition the caller's data scope adds, e.g. "dept_id = ?" with the caller's store.
struct ScopeCondition {
  std::string sql;  // empty: no restriction
  db::Params params;
};

// The parts of one list query: WHERE text with its parameters, ORDER BY text and the page.
struct ListQuery {
  std::string where;
  db::Params params;
  std::string orderBy;
  std::int64_t limit = 10;
  std::int64_t offset = 0;
};

inline constexpr std::int64_t kMaxPageSize = 10000;

// Builds the list query of `kind` from the request's filters: texts match as contained
// (a phone of 11 characters exactly, of 4 digits as the number's last four), keys exactly,
// time ranges inclusive (an end at 00:00:00 takes in that whole day); deleted orders never
// show. Sorting follows `sortField`/`sortOrder` over known fields only, newest first by
// default. A malformed date gives the refusal text.
std::variant<ListQuery, std::string> buildListQuery(OrderKind kind, const QueryParams& params,
                                                    const ScopeCondition& scope);

}  // namespace lanxi::order
