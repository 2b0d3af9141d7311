#pragma once

#include <string>
#include <string_view>

#include "db/db.hpp"
#include "order/shared/order_kind.hpp"

namespace lanxi::order {

// Issues the next order number of `kind`: a prefix (OK, DZ, TT), today's date and a sequence
// of at least six digits from the kind's counter row. The counter is incremented by one UPDATE
// in the caller's transaction, so concurrent requests, also on other server instances sharing
// the database, never receive the same number. Run it first in its transaction: on SQLite the
// write lock is then taken before any read lock is held.
std::string issueOrderNumber(db::Connection& db, OrderKind kind);

// Whether `number` has the form of an issued number of `kind` and its sequence has been
// issued already (a client cannot pick a number ahead of the counter).
bool isIssuedOrderNumber(db::Connection& db, OrderKind kind, std::string_view number);

}  // namespace lanxi::order
