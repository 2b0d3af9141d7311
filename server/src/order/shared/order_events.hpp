#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "auth/principal.hpp"
#include "db/db.hpp"
#include "order/shared/order_kind.hpp"
#include "order/shared/order_record.hpp"
#include "util/json_text.hpp"

namespace lanxi::order {

// What happened to an order: the `action` of its history events.
namespace event {
inline constexpr std::string_view kCreated = "created";
inline constexpr std::string_view kCreatedFrom = "createdFrom";  // "order again"
inline constexpr std::string_view kEdited = "edited";
inline constexpr std::string_view kResubmitted = "resubmitted";
inline constexpr std::string_view kRejected = "rejected";
inline constexpr std::string_view kConfirmed = "confirmed";
inline constexpr std::string_view kExported = "exported";
inline constexpr std::string_view kDeleted = "deleted";
inline constexpr std::string_view kStatusSet = "statusSet";  // the operator's command line
// The maker's shipment (reason: courier and tracking number), its correction (changes: the
// shipment's fields) and the receipt at the store; the status stays.
inline constexpr std::string_view kShipped = "shipped";
inline constexpr std::string_view kShipmentCorrected = "shipmentCorrected";
inline constexpr std::string_view kReceived = "received";
}  // namespace event

// Who caused an event, as the history shows it: the account and its department at the time.
struct Actor {
  std::int64_t userId = 0;
  std::string userName;
  std::string nickName;
  std::int64_t deptId = 0;
  std::string deptName;
};

Actor actorOf(const auth::Principal& user);
// The operator at the server's command line: no account, "命令行" as its name.
Actor commandLineActor();

// The event a client move to `target` is: resubmitted, rejected, confirmed or deleted.
std::string_view moveEvent(std::string_view target);

// One event of one order.
struct OrderEvent {
  OrderEvent(std::string_view action, std::string status, std::string reason = "")
      : action(action), status(std::move(status)), reason(std::move(reason)) {}

  std::string_view action;
  std::string status;                   // the order's status after the event
  std::string reason;                   // a rejection's reason, a shipment's courier and number
  std::optional<std::int64_t> fromKey;  // "order again": the earlier order's key and number
  std::string fromOrderId;
  std::string changes = "[]";  // JSON array of {field, old, new}
};

// Writes the event in the caller's transaction, so that it commits with its change or not at all,
// and raises the feed counter of the order's department and kind with it (the feed of
// order/changes). Call it after the operation's other writes: the counter's row is the one row
// writers of a department and kind share, taken last and held until the commit.
void recordEvent(db::Connection& db, OrderKind kind, std::int64_t orderKey, const Actor& by,
                 const std::string& time, const OrderEvent& event);

// One event of an operation on several orders.
struct KeyedEvent {
  std::int64_t orderKey = 0;
  OrderEvent event;
};
// The same for the events of one operation on several orders of one kind: the feed counters of
// their departments are raised once each, in department order, so that two such operations
// never take them in opposite orders.
void recordEvents(db::Connection& db, OrderKind kind, const Actor& by, const std::string& time,
                  std::span<const KeyedEvent> events);

// The JSON array of the fields whose values differ between the stored `before` row and `after`,
// in field order: {field, old, new} with the record's JSON keys and the values the list gives,
// an empty value as null. `orderId` comes first when the number changed with the edit.
std::string changedFields(std::span<const FieldSpec> fields, const db::Row& before,
                          const RecordValues& after, const std::string& orderIdAfter);

// The columns of order_event (as `e`) that writeEvents reads, for a query joining it.
inline constexpr std::string_view kEventColumns =
    "e.id AS id, e.event_time AS event_time, e.action AS action, e.status AS status, "
    "e.user_name AS user_name, e.nick_name AS nick_name, e.dept_name AS dept_name, "
    "e.reason AS reason, e.from_key AS from_key, e.from_order_id AS from_order_id, "
    "e.changes AS changes";

// The events of `rows` (read with kEventColumns, in history order) as the history's list; rows
// without an event (a NULL key of an outer join) are left out. `count` is their number.
util::JsonText writeEvents(const db::Rows& rows, std::int64_t& count);

}  // namespace lanxi::order
