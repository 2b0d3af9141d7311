#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/db.hpp"
#include "order/shared/order_kind.hpp"

namespace lanxi::order {

// Issues the next order number of `kind` to department `deptId`: a prefix (OK, DZ, TT), today's
// date and a sequence of at least six digits from the kind's counter row, recorded with the
// department and the time. The counter is incremented by one UPDATE in the caller's
// transaction, so concurrent requests, also on other server instances sharing the database,
// never receive the same number. Run it first in its transaction: on SQLite the write lock is
// then taken before any read lock is held.
std::string issueOrderNumber(db::Connection& db, OrderKind kind, std::int64_t deptId);

// Whether `number` was issued for `kind` to department `deptId` (a client can neither make up a
// number nor take one issued to another department).
bool isIssuedOrderNumber(db::Connection& db, OrderKind kind, std::string_view number,
                         std::int64_t deptId);

}  // namespace lanxi::order
