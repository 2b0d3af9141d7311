#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "db/db.hpp"
#include "http/context.hpp"
#include "http/reply.hpp"
#include "order/shared/list_query.hpp"
#include "order/shared/order_actions.hpp"
#include "order/shared/order_kind.hpp"
#include "util/json_text.hpp"

namespace lanxi::order {

// The columns of the shipment that the list and the operations read.
inline constexpr std::string_view kShipmentColumns =
    "ship_state, ship_since, courier, tracking_no, shipped_date, shipped_by, received_time, "
    "received_by";

// The waits of one kind, in days: from the first export to the shipment, and from the shipped
// date to the receipt (the parameters order.<kind>.shipDays and order.<kind>.receiveDays).
struct OverdueDays {
  std::int64_t ship = 0;
  std::int64_t receive = 0;
};
OverdueDays overdueDays(db::Connection& db, OrderKind kind);

// The starts of wait after which an order is overdue now: an export before `ship` (a local time
// "YYYY-MM-DD HH:MM:SS"), a shipped date before `receive` ("YYYY-MM-DD").
struct OverdueCutoffs {
  std::string ship;
  std::string receive;
};
OverdueCutoffs overdueCutoffs(const OverdueDays& days, std::int64_t nowUnix);

// The orders waiting for the maker (confirmed, exported, not shipped) or for the store (shipped,
// not received): the predicate, beside `status <> 'deleted'`, of the partial indexes
// `<kind>_order_waiting` and `<kind>_order_dept_waiting` (migration 366), which hold them in
// list order. Few beside the received ones.
inline constexpr std::string_view kWaitingOrders =
    "((ship_state = 0 AND status = 'confirmed' AND exported = 1) OR ship_state = 1)";

// The list filter `shipState`: unshipped (exported, confirmed and waiting for its shipment),
// shipped, received or overdue; an empty value filters nothing. An unknown value gives the
// refusal text.
std::variant<Condition, std::string> shipStateFilter(std::string_view state,
                                                     const OverdueCutoffs& cutoffs);

// "ship" or "receive" when the order of `row` (read with kShipmentColumns, status and exported)
// waits past its days, else nothing.
std::optional<std::string_view> overdueStage(const db::Row& row, const OverdueCutoffs& cutoffs);

// Writes `shipment` ({courier, trackingNo, shippedDate, shippedBy, receivedTime, receivedBy}, or
// null before the shipment) and `overdue` of the order of `row`.
void writeShipment(util::JsonText& out, const db::Row& row, const OverdueCutoffs& cutoffs);

// `PUT order/<kind>/ship` {items: [{id, courier, trackingNo, shippedDate}]}: records or corrects
// the shipments of many orders, all or nothing. Each order must be visible to the caller,
// confirmed and exported, and not yet received.
http::Reply shipOrders(http::Context& ctx, OrderKind kind);

// `PUT order/<kind>/receive` {ids}: records the receipt of shipped orders of the caller's own
// store (the super administrator: of any store), all or nothing.
http::Reply receiveOrders(http::Context& ctx, OrderKind kind);

// The orders of the kind overdue now, per stage, over all departments (the metric).
struct OverdueCount {
  std::int64_t ship = 0;
  std::int64_t receive = 0;
};
OverdueCount countOverdue(db::Connection& db, OrderKind kind, const OverdueCutoffs& cutoffs);

// The gauge lanxi_orders_overdue{kind, stage} of every kind, in the exposition format.
std::string overdueMetrics(db::Connection& db);

}  // namespace lanxi::order
