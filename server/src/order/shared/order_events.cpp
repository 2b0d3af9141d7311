/*
 * Writes the history of orders together with the counters of the change feed, and turns stored
 * history back into JSON. A single event goes through the same path as a batch: look up each
 * order's department, raise one counter per department, then insert the events stamped with those
 * counters. The order's row must already be written when an event is recorded, because its
 * department is read from there. The text built by changedFields is meant for an event's
 * `changes`, which writeEvents later emits without parsing it.
 */
#include "order/shared/order_events.hpp"

#include <map>
#include <nlohmann/json.hpp>

#include "order/shared/status_machine.hpp"

namespace lanxi::order {
namespace {

using nlohmann::json;

// A field's value as the list delivers it, with an empty value (NULL or "") as null.
json fieldValue(FieldType type, const db::Value& value) {
  // Tested before the type, so a NULL number or flag stays null and never reaches the converters
  // below.
  if (std::holds_alternative<std::monostate>(value)) return nullptr;
  switch (type) {
    case FieldType::Text:
    case FieldType::OptionalText: {
      std::string text = db::text_of(value);
      // NULL and "" thus compare equal in changedFields: an edit that only swaps one for the other
      // leaves no entry.
      if (text.empty()) return nullptr;
      return text;
    }
    case FieldType::Number:
      return db::number_of(value);
    case FieldType::Integer:
      return db::integer_of(value);
    case FieldType::Flag:
      // Any non-zero value becomes 1, so a stored 2 and a new 1 do not count as a change.
      return db::integer_of(value) != 0 ? 1 : 0;
  }
  return nullptr;
}

json change(std::string_view field, json before, json after) {
  return {{"field", field}, {"old", std::move(before)}, {"new", std::move(after)}};
}

void textOrNull(util::JsonText& out, const db::Row& row, std::string_view column) {
  if (row.is_null(column)) {
    out.null();
  } else {
    out.value(row.str(column));
  }
}

// Raises the feed counter of a department and kind by one and returns it. The row stays taken
// until the commit, so this department and kind's changes commit in counter order: a change not
// yet committed when a client read counter V commits above V (see the server README).
std::int64_t raiseFeed(db::Connection& db, OrderKind kind, std::int64_t deptId) {
  // The first change of a department and kind inserts version 1; a later one hits the conflict and
  // adds one, so 7 becomes 8. Raising and reading in one statement keeps two writers from getting
  // the same number.
  const db::Rows rows = db.query(
      "INSERT INTO order_change (dept_id, kind, version) VALUES (?, ?, 1) "
      "ON CONFLICT (dept_id, kind) DO UPDATE SET version = order_change.version + 1 "
      "RETURNING version",
      {deptId, kindName(kind)});
  return rows.at(0).i64("version");
}

void insertEvent(db::Connection& db, OrderKind kind, std::int64_t orderKey, std::int64_t deptId,
                 std::int64_t feedVersion, const Actor& by, const std::string& time,
                 const OrderEvent& event) {
  // The values must follow the column list. by.deptId is the department of whoever acted, while
  // the deptId near the end is the order's own, which the feed selects by. An empty reason or
  // fromOrderId is stored as NULL, which writeEvents gives back as null.
  db.execute(
      "INSERT INTO order_event (kind, order_key, event_time, action, status, user_id, user_name, "
      "nick_name, dept_id, dept_name, reason, from_key, from_order_id, changes, order_dept_id, "
      "feed_version) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {kindName(kind), orderKey, time, event.action, event.status, by.userId, by.userName,
       by.nickName, by.deptId, by.deptName,
       event.reason.empty() ? std::optional<std::string>() : event.reason, event.fromKey,
       event.fromOrderId.empty() ? std::optional<std::string>() : event.fromOrderId, event.changes,
       deptId, feedVersion});
}

}  // namespace

Actor actorOf(const auth::Principal& user) {
  return {user.user_id, user.user_name, user.nickname, user.dept_id, user.dept_name};
}

Actor commandLineActor() { return {0, "", "命令行", 0, ""}; }

std::string_view moveEvent(std::string_view target) {
  if (target == status::kPending) return event::kResubmitted;
  if (target == status::kRejected) return event::kRejected;
  if (target == status::kConfirmed) return event::kConfirmed;
  if (target == status::kDeleted) return event::kDeleted;
  // Any target other than the four above is recorded as statusSet.
  return event::kStatusSet;
}

void recordEvent(db::Connection& db, OrderKind kind, std::int64_t orderKey, const Actor& by,
                 const std::string& time, const OrderEvent& event) {
  const KeyedEvent one{orderKey, event};
  recordEvents(db, kind, by, time, std::span<const KeyedEvent>(&one, 1));
}

void recordEvents(db::Connection& db, OrderKind kind, const Actor& by, const std::string& time,
                  std::span<const KeyedEvent> events) {
  // Returning here keeps an empty batch from moving the feed.
  if (events.empty()) return;
  const std::string table(kindTable(kind));
  std::map<std::int64_t, std::int64_t> deptOf;
  for (const KeyedEvent& keyed : events) {
    // An order with several events in the batch has its department read once.
    if (deptOf.contains(keyed.orderKey)) continue;
    deptOf[keyed.orderKey] =
        db.scalar("SELECT dept_id FROM " + table + " WHERE id = ?", {keyed.orderKey});
  }
  std::map<std::int64_t, std::int64_t> versionOf;  // per department, in department order
  // With orders 11 and 12 in department 3 and order 15 in department 2, the second emplace of 3 is
  // ignored. The map holds 2 and 3, raised in that order, and the events of 11 and 12 share one
  // feed version.
  for (const auto& [key, dept] : deptOf) versionOf.emplace(dept, 0);
  for (auto& [dept, version] : versionOf) version = raiseFeed(db, kind, dept);
  for (const KeyedEvent& keyed : events) {
    const std::int64_t dept = deptOf.at(keyed.orderKey);
    insertEvent(db, kind, keyed.orderKey, dept, versionOf.at(dept), by, time, keyed.event);
  }
}

std::string changedFields(std::span<const FieldSpec> fields, const db::Row& before,
                          const RecordValues& after, const std::string& orderIdAfter) {
  json changes = json::array();
  if (before.str("order_id") != orderIdAfter) {
    changes.push_back(change("orderId", before.str("order_id"), orderIdAfter));
  }
  // Values are matched to fields by position, so `after` must give one value per entry of
  // `fields`, in the same order.
  const db::Params values = after.params();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec& field = fields[i];
    // Both sides pass through fieldValue with the same type, so the comparison is between like
    // JSON values and not between storage forms.
    json old = fieldValue(field.type, before.at(field.column));
    json now = fieldValue(field.type, values[i].value);
    if (old != now) changes.push_back(change(field.key, std::move(old), std::move(now)));
  }
  return changes.dump();
}

util::JsonText writeEvents(const db::Rows& rows, std::int64_t& count) {
  util::JsonText out;
  out.begin_array();
  count = 0;
  for (const db::Row& row : rows) {
    // An outer join for an order without history yields one row with a NULL id, which gives an
    // empty array and a count of 0.
    if (row.is_null("id")) continue;
    ++count;
    out.begin_object();
    out.key("id").value(row.i64("id"));
    out.key("time").value(row.str("event_time"));
    out.key("action").value(row.str("action"));
    out.key("status").value(row.str("status"));
    out.key("userName").value(row.str("user_name"));
    out.key("nickName").value(row.str("nick_name"));
    out.key("deptName").value(row.str("dept_name"));
    out.key("reason");
    textOrNull(out, row, "reason");
    out.key("fromId");
    if (row.is_null("from_key")) {
      out.null();
    } else {
      out.value(row.i64("from_key"));
    }
    out.key("fromOrderId");
    textOrNull(out, row, "from_order_id");
    // Written by changedFields, so already JSON.
    out.key("changes").raw(row.str("changes"));
    out.end_object();
  }
  out.end_array();
  return out;
}

}  // namespace lanxi::order
