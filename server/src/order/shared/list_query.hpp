#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "db/db.hpp"
#include "order/shared/order_kind.hpp"

namespace lanxi::order {

// The query parameters of a list request (first value of each key).
using QueryParams = std::map<std::string, std::string>;

// A piece of a WHERE clause with its parameters.
struct Condition {
  std::string sql;  // empty: no restriction
  db::Params params;
  // When set, tells whether fewer than a thousand rows meet the condition (a name filter's
  // candidates, counted); asked only when a list needs to know (a list whose only filter is a
  // name with `matches` reads them and needs no count).
  std::function<bool()> few{};
  // A SELECT of exactly the orders the filter admits, each as `id, dept_id, status,
  // status_priority, create_time` (with `matchesParams`), where an index holds them so; empty
  // otherwise.
  std::string matches{};
  db::Params matchesParams{};
  // When set, disjoint conditions that together admit what this one does, each a plain range
  // of an index: the list's total is the sum of their counts. PostgreSQL reads an OR of ranges
  // by testing every index entry, and such reads do not run side by side in many sessions.
  std::vector<Condition> parts{};
};

// A condition the caller's data scope adds, e.g. "dept_id = ?" with the caller's store.
using ScopeCondition = Condition;

// The candidate rows of a "contains" filter on an indexed name column (see name_grams.hpp).
using NameLookup = std::function<Condition(std::string_view column, std::string_view text)>;

// The parts of one list query: WHERE text with its parameters, ORDER BY text and the page.
struct ListQuery {
  std::string where;
  db::Params params;
  std::string orderBy;
  std::int64_t limit = 10;
  std::int64_t offset = 0;
  // Where the exact total is read. `tally`: every condition names only columns of the kind's
  // tally table (department, status, export mark, the kind's type keys), so the same WHERE over
  // the tally gives it. `dayTally`: the same over the day tally (department, status, export mark
  // per day), for a time range of whole days. `orders`: counted over the orders.
  enum class Total { tally, dayTally, orders };
  Total total = Total::tally;
  // When set, the total is counted over the orders as the sum of these counts, each a WHERE
  // text with its parameters (see Condition::parts).
  std::vector<std::pair<std::string, db::Params>> totalParts;
  // When set, a statement giving the keys (`id`) of all matches in list order, with
  // `keysParams`: the list counts them and reads only the page's rows by key. Set where that is
  // cheaper than counting and sorting apart: few matches (see Condition::few), or a filter whose
  // matches an index lists with their list keys (see Condition::matches) and nothing else but
  // the data scope narrows the list.
  std::string keys;
  db::Params keysParams;
  // The list is in status order and a time range bounds it: on PostgreSQL its page is read per
  // status priority, each from that priority's stretch of the time range in the list index.
  bool byPriority = false;
};

// The status order: rejected, then pending, then the rest (the generated `status_priority`,
// one of kStatusPriorities), newest first within each.
inline constexpr std::string_view kStatusOrder = "status_priority DESC, create_time DESC, id DESC";
inline constexpr std::string_view kStatusPriorities[] = {"2", "1", "0"};

inline constexpr std::int64_t kMaxPageSize = 10000;

// Builds the list query of `kind` from the request's filters: texts match as contained
// (a phone of 11 characters exactly, of 4 digits as the number's last four), keys exactly,
// time ranges inclusive (an end at 00:00:00 takes in that whole day); deleted orders never
// show. Sorting follows `sortField`/`sortOrder` over known fields only, newest first by
// default. A malformed date gives the refusal text. Contained names (customer, product) are
// narrowed to the candidates `names` gives before their text is compared. `shipping` is the
// shipment filter (see shipStateFilter), counted over the orders.
std::variant<ListQuery, std::string> buildListQuery(OrderKind kind, const QueryParams& params,
                                                    const ScopeCondition& scope,
                                                    const NameLookup& names,
                                                    const Condition& shipping = {});

}  // namespace lanxi::order
