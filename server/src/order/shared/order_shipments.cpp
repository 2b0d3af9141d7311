/*
 * Turns the shipment and receipt requests for orders into checked, conditional updates, and
 * derives which orders have waited too long. Client lines are read and checked on their own,
 * matched against the orders the caller may see, and written only when no line was refused; the
 * events follow after all the row updates. The wait runs on the pair ship_state and ship_since:
 * state 0 is measured against the ship cutoff, state 1 against the receive cutoff, and state 2 no
 * longer waits. The list filter, the row output and the metric share these cutoffs, so they must
 * agree on the same strict text comparison.
 */
#include "order/shared/order_shipments.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "order/shared/field_checks.hpp"
#include "order/shared/order_events.hpp"
#include "order/shared/order_time.hpp"
#include "order/shared/status_machine.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace lanxi::order {
namespace {

using http::Refusal;
using nlohmann::json;

constexpr std::size_t kMaxItems = 10000;
constexpr std::size_t kMaxCourier = 30;
constexpr std::size_t kMaxTrackingNo = 40;
// Statements name at most this many keys at once.
constexpr std::size_t kBatch = 500;
// A refusal of many orders names the first few.
constexpr std::size_t kNamedRefusals = 5;

// The days when a parameter is missing or not a whole number of at least one.
OverdueDays defaultDays(OrderKind kind) {
  // Without a default label, a compiler that checks enum switches can point out a newly added kind
  // here; the return after the switch serves a value outside the enumerators.
  switch (kind) {
    case OrderKind::Okglass:
      return {14, 5};
    case OrderKind::Custom:
      return {10, 5};
    case OrderKind::Tiantong:
      return {7, 5};
  }
  return {14, 5};
}

// The whole text must be consumed, so "14" gives 14 while "14d" stops early and gives nothing, as
// do an empty text, "0" and "3651". The upper bound also keeps the later multiplication by the
// seconds of a day far from overflow.
std::optional<std::int64_t> wholeDays(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 3650) {
    return std::nullopt;
  }
  return value;
}

// A text of blanks alone has no first character to keep and comes back empty, which also avoids
// computing a length from npos.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// An empty text passes, so the caller tests for that separately. Any byte of a non-ASCII character
// fails, hence for an accepted number the byte length is also its length in characters.
bool trackingCharacters(std::string_view text) {
  for (char c : text) {
    const bool ok =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string table(OrderKind kind) { return std::string(kindTable(kind)); }

// The result is stored as plain text in shipped_by and received_by, so a later change of nickname
// does not alter what these columns already hold.
std::string recorder(const auth::Principal& user) {
  return user.nickname.empty() ? user.user_name : user.nickname;
}

// The orders of `kind` named by `keys` in `column` (id or order_id) that the caller may see, by
// that column's value as text.
std::map<std::string, db::Row> visibleOrders(db::Connection& db, OrderKind kind,
                                             const auth::Principal& user, const char* column,
                                             const std::vector<db::Param>& keys) {
  std::map<std::string, db::Row> found;
  // With 1200 keys this runs three statements of 500, 500 and 200 keys; with no keys it runs none
  // and the result is empty.
  for (std::size_t start = 0; start < keys.size(); start += kBatch) {
    const std::size_t end = std::min(keys.size(), start + kBatch);
    db::Params params;
    std::string marks;
    for (std::size_t i = start; i < end; ++i) {
      params.push_back(keys[i]);
      marks += marks.empty() ? "?" : ", ?";
    }
    // The column name becomes part of the statement text, so it must be a constant of the code and
    // never client input; the keys themselves are bound through the placeholders.
    std::string sql = "SELECT id, order_id, dept_id, status, exported, " +
                      std::string(kShipmentColumns) + " FROM " + table(kind) +
                      " WHERE status <> 'deleted' AND " + column + " IN (" + marks + ")";
    // The department placeholder stands after the IN list, so its value must be appended after the
    // keys. An order of another department is simply absent from the result, and callers report it
    // like one that does not exist.
    if (!user.sees_all_departments()) {
      sql += " AND dept_id = ?";
      params.emplace_back(user.dept_id);
    }
    for (db::Row& row : db.query(sql, params)) {
      std::string key =
          std::string(column) == "id" ? std::to_string(row.i64("id")) : row.str("order_id");
      // A key repeated in two batches reads its row twice; emplace keeps the first, so there is
      // one row for each key.
      found.emplace(std::move(key), std::move(row));
    }
  }
  return found;
}

// One line of a shipping list as the client sent it, with its checks.
struct ShipItem {
  // When set, it decides the lookup and orderId serves only for messages; when empty, the order is
  // looked up by orderId.
  std::optional<std::int64_t> id;
  std::string orderId;
  std::string courier;
  std::string trackingNo;
  std::string shippedDate;
  std::string refusal;  // empty: the line may be applied
  // Points into a map returned by visibleOrders, so that map must outlive the line. It stays null
  // when the line was refused before the lookup or no order was found.
  const db::Row* order = nullptr;
};

// A missing key, a null or a number all read as empty, so the caller's check for a required field
// covers wrong types as well.
std::string textField(const json& item, const char* key) {
  const auto found = item.find(key);
  if (found == item.end() || !found->is_string()) return {};
  return trimmed(found->get<std::string>());
}

// Checks the line alone, without the database. The first failing check decides the refusal, so
// each line reports one problem at a time.
ShipItem readItem(const json& item, const std::string& today) {
  ShipItem line;
  if (!item.is_object()) {
    line.refusal = "格式不正确";
    return line;
  }
  if (const auto id = item.find("id"); id != item.end() && !id->is_null()) {
    // An explicit null counts as no id and leaves the lookup to orderId, while a present but
    // unusable id is refused instead of falling back.
    line.id = http::as_integer(*id);
    if (!line.id) line.refusal = "订单编号格式不正确";
  }
  line.orderId = textField(item, "orderId");
  line.courier = textField(item, "courier");
  line.trackingNo = textField(item, "trackingNo");
  line.shippedDate = textField(item, "shippedDate");
  // Tested only after the text fields are read, so that the refusal of a bad id can still name the
  // order number the client sent.
  if (!line.refusal.empty()) return line;
  if (!line.id && line.orderId.empty()) {
    line.refusal = "缺少订单号";
  } else if (isBlank(line.courier)) {
    line.refusal = "快递公司不能为空";
  } else if (!util::valid_utf8(line.courier) || util::utf8_length(line.courier) > kMaxCourier) {
    line.refusal = "快递公司不能超过" + std::to_string(kMaxCourier) + "个字符";
  } else if (line.trackingNo.empty()) {
    line.refusal = "快递单号不能为空";
  } else if (line.trackingNo.size() > kMaxTrackingNo || !trackingCharacters(line.trackingNo)) {
    line.refusal = "快递单号只能由字母、数字和连字符组成，且不超过" +
                   std::to_string(kMaxTrackingNo) + "个字符";
  } else if (const auto date = parseFilterTime(line.shippedDate);
             line.shippedDate.size() != 10 || !date) {
    // The parser also accepts a time of day, which the length of 10 rules out here: "2024-05-01"
    // passes, "2024-05-01 08:00:00" does not, and "2024-02-30" already fails in the parser.
    line.refusal = "发货日期格式不正确（应为 YYYY-MM-DD）";
  } else if (line.shippedDate > today) {
    // Both sides are "YYYY-MM-DD" by now, so comparing them as text compares the dates.
    line.refusal = "发货日期不能晚于今天";
  }
  return line;
}

// The refusal of shipping `order` now, or empty.
std::string shipRefusal(const db::Row& order) {
  // Receipt is tested first, as it is final for the shipment data whatever the status. An order in
  // the shipped state passes this line and, if the other two hold, counts as a correction.
  if (order.i64("ship_state") == ship::kReceived) return "已签收，不能再修改发货信息";
  if (order.str("status") != status::kConfirmed) return "不是已确认的订单，不能发货";
  if (order.i64("exported") == 0) return "尚未导出，不能发货";
  return {};
}

json shipmentChange(const char* field, const std::string& before, const std::string& after) {
  return {{"field", field}, {"old", before}, {"new", after}};
}

// The refusal of a whole call: the first refusals by line and order, and how many there were.
[[noreturn]] void refuseLines(const std::vector<std::string>& refusals) {
  // Seven refusals give the first five joined by a separator, then the total of 7; five or fewer
  // are listed without a total.
  std::string message;
  for (std::size_t i = 0; i < refusals.size() && i < kNamedRefusals; ++i) {
    message += (i == 0 ? "" : "；") + refusals[i];
  }
  if (refusals.size() > kNamedRefusals) {
    message += "；共 " + std::to_string(refusals.size()) + " 处错误";
  }
  throw Refusal(message + "。未作任何修改");
}

}  // namespace

OverdueDays overdueDays(db::Connection& db, OrderKind kind) {
  // The defaults stay in place for each parameter on its own, so one unusable value does not
  // discard the other.
  OverdueDays days = defaultDays(kind);
  const std::string prefix = "order." + std::string(kindName(kind)) + ".";
  for (const db::Row& row :
       db.query("SELECT config_key, config_value FROM sys_config WHERE config_key IN (?, ?)",
                {prefix + "shipDays", prefix + "receiveDays"})) {
    const auto value = wholeDays(trimmed(row.str("config_value")));
    if (!value) continue;
    (row.str("config_key") == prefix + "shipDays" ? days.ship : days.receive) = *value;
  }
  return days;
}

OverdueCutoffs overdueCutoffs(const OverdueDays& days, std::int64_t nowUnix) {
  constexpr std::int64_t kDay = 86400;
  // The ship cutoff keeps its time of day because the export is a moment, while the receive cutoff
  // is cut to the date because a shipped date has no time. At 2024-05-20 10:00:00 with waits of 14
  // and 5 days, and no clock change between, they are "2024-05-06 10:00:00" and "2024-05-15".
  return {util::time_text(nowUnix - days.ship * kDay),
          util::time_text(nowUnix - days.receive * kDay).substr(0, 10)};
}

std::variant<Condition, std::string> shipStateFilter(std::string_view state,
                                                     const OverdueCutoffs& cutoffs) {
  if (state.empty()) return Condition{};
  // The waiting states (for the maker, for the store, past their days) start with the
  // predicate of the indexes of the waiting orders, word for word: SQLite takes a partial index
  // only for a query that repeats its condition. Those indexes hold the list's keys in list
  // order, so a page walks them and reads only its rows.
  const std::string waiting = std::string(kWaitingOrders) + " AND ";
  if (state == "unshipped") return Condition{waiting + "ship_state = 0", {}};
  if (state == "shipped") return Condition{waiting + "ship_state = 1", {}};
  if (state == "received") return Condition{"ship_state = 2", {}};
  if (state == "overdue") {
    // Counted as its two stages, each a range of the index.
    Condition overdue{
        waiting + "((ship_state = 0 AND ship_since < ?) OR (ship_state = 1 AND ship_since < ?))",
        {cutoffs.ship, cutoffs.receive}};
    // The two parts differ in ship_state, so no order falls in both and their counts add up to
    // that of the whole condition. The values are bound in the order of the placeholders.
    overdue.parts = {Condition{waiting + "ship_state = 0 AND ship_since < ?", {cutoffs.ship}},
                     Condition{waiting + "ship_state = 1 AND ship_since < ?", {cutoffs.receive}}};
    return overdue;
  }
  return "发货状态无效: " + std::string(state);
}

// Comparison is strict, so a wait that began exactly at the cutoff is not overdue: with a receive
// cutoff of "2024-05-15", a shipment of that day gives nothing and one of "2024-05-14" gives
// "receive". The conditions must match those of the "overdue" filter, or a list filtered by it
// would show rows without a stage.
std::optional<std::string_view> overdueStage(const db::Row& row, const OverdueCutoffs& cutoffs) {
  if (row.is_null("ship_since")) return std::nullopt;
  const std::string since = row.str("ship_since");
  const std::int64_t state = row.i64("ship_state");
  if (state == ship::kNotShipped && row.str("status") == status::kConfirmed &&
      row.i64("exported") != 0 && since < cutoffs.ship) {
    return "ship";
  }
  if (state == ship::kShipped && since < cutoffs.receive) return "receive";
  return std::nullopt;
}

// Adds two keys to an object the caller has already opened. Both are written for every order, with
// null for what does not apply, so readers can rely on the keys being there.
void writeShipment(util::JsonText& out, const db::Row& row, const OverdueCutoffs& cutoffs) {
  out.key("shipment");
  if (row.i64("ship_state") == ship::kNotShipped) {
    out.null();
  } else {
    out.begin_object();
    out.key("courier").value(row.str("courier"));
    out.key("trackingNo").value(row.str("tracking_no"));
    out.key("shippedDate").value(row.str("shipped_date"));
    out.key("shippedBy").value(row.str("shipped_by"));
    out.key("receivedTime");
    if (row.i64("ship_state") == ship::kReceived) {
      out.value(row.str("received_time"));
    } else {
      out.null();
    }
    out.key("receivedBy");
    if (row.i64("ship_state") == ship::kReceived) {
      out.value(row.str("received_by"));
    } else {
      out.null();
    }
    out.end_object();
  }
  out.key("overdue");
  if (const auto stage = overdueStage(row, cutoffs)) {
    out.value(*stage);
  } else {
    out.null();
  }
}

http::Reply shipOrders(http::Context& ctx, OrderKind kind) {
  const auth::Principal& user = ctx.user();
  // The lookup by key is made only on an object; for any other body the iterator is the end, and
  // the test below refuses it before looking at items.
  const auto items = ctx.body.is_object() ? ctx.body.find("items") : ctx.body.end();
  if (!ctx.body.is_object() || items == ctx.body.end() || !items->is_array() || items->empty()) {
    throw Refusal("请提供要发货的订单");
  }
  if (items->size() > kMaxItems) {
    throw Refusal("一次最多登记 " + std::to_string(kMaxItems) + " 个订单的发货");
  }
  // A check runs the same reading and matching as a real call but returns before the first write.
  const bool checkOnly = ctx.body.value("check", false);
  // One clock reading serves the whole call, so the date limit, modify_time and the events agree
  // even if midnight passes meanwhile.
  const std::string now = util::now_text();
  const std::string today = now.substr(0, 10);

  std::vector<ShipItem> lines;
  lines.reserve(items->size());
  std::vector<db::Param> ids, numbers;
  for (const json& item : *items) {
    lines.push_back(readItem(item, today));
    const ShipItem& line = lines.back();
    // An id takes precedence over a number, so each line contributes to one of the two lookups at
    // most.
    if (line.id) {
      ids.emplace_back(*line.id);
    } else if (!line.orderId.empty()) {
      numbers.emplace_back(line.orderId);
    }
  }
  const auto byId = visibleOrders(ctx.db, kind, user, "id", ids);
  const auto byNumber = visibleOrders(ctx.db, kind, user, "order_id", numbers);

  // Each order once per call: a second line naming it is refused, whichever way it names it.
  std::set<std::int64_t> named;
  std::vector<std::string> refusals;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ShipItem& line = lines[i];
    if (line.refusal.empty()) {
      const auto& found = line.id ? byId : byNumber;
      const auto order = found.find(line.id ? std::to_string(*line.id) : line.orderId);
      if (order == found.end()) {
        line.refusal = "订单不存在";
      } else {
        // The maps are not changed after this point, so the pointer stays valid for the writes
        // below.
        line.order = &order->second;
        // From here messages name the stored number, also for a line that gave only an id or a
        // differing number.
        line.orderId = order->second.str("order_id");
        line.refusal = shipRefusal(order->second);
        // Only an order that may be shipped enters the set, so a repeated line for an unshippable
        // order reports the order's state and not the repetition. An id and a number leading to
        // the same order meet here, because the set holds the row's id.
        if (line.refusal.empty() && !named.insert(order->second.i64("id")).second) {
          line.refusal = "订单重复";
        }
      }
    }
    if (!line.refusal.empty()) {
      std::string where = "第 " + std::to_string(i + 1) + " 行";
      if (!line.orderId.empty()) where += "（订单 " + line.orderId + "）";
      refusals.push_back(where + "：" + line.refusal);
    }
  }

  // Refusals are returned as data here, one verdict for each line in the order sent; an empty
  // refusal means that the line would be accepted.
  if (checkOnly) {
    json verdicts = json::array();
    for (const ShipItem& line : lines) {
      json verdict = {{"orderId", line.orderId}, {"refusal", line.refusal}};
      verdict["id"] = line.order ? json(line.order->i64("id")) : json(nullptr);
      // Lets the client tell a first shipment from one that overwrites data already recorded.
      verdict["corrects"] =
          line.order != nullptr && line.order->i64("ship_state") == ship::kShipped;
      verdicts.push_back(std::move(verdict));
    }
    return http::ok(json{{"items", std::move(verdicts)}});
  }
  // Past this call every line has an order, since a line without one carries a refusal; the sort
  // and the writes dereference it without a test.
  if (!refusals.empty()) refuseLines(refusals);

  // Every order's own write first, in key order (two lists naming the same orders take their
  // rows in one order), then the events, which take the feed's shared rows.
  std::vector<const ShipItem*> byKey;
  byKey.reserve(lines.size());
  for (const ShipItem& line : lines) byKey.push_back(&line);
  std::sort(byKey.begin(), byKey.end(), [](const ShipItem* a, const ShipItem* b) {
    return a->order->i64("id") < b->order->i64("id");
  });
  const Actor by = actorOf(user);
  const std::string who = recorder(user);
  std::vector<KeyedEvent> events;
  events.reserve(lines.size());
  for (const ShipItem* item : byKey) {
    const ShipItem& line = *item;
    const db::Row& order = *line.order;
    // Taken from the row as read before the update, so it still tells a first shipment (0) from a
    // correction (1) afterwards.
    const std::int64_t state = order.i64("ship_state");
    // The state and status read earlier are repeated in the condition, so a receipt or status move
    // made in between matches no row and ends the call. The wait restarts here: ship_since changes
    // from the start of the maker's wait to the shipped date, and a corrected date moves the
    // receive deadline with it.
    const std::int64_t changed = ctx.db.execute(
        "UPDATE " + table(kind) +
            " SET ship_state = 1, ship_since = ?, courier = ?, tracking_no = ?, shipped_date = ?, "
            "shipped_by = ?, modify_time = ? WHERE id = ? AND ship_state = ? AND status = ?",
        {line.shippedDate, line.courier, line.trackingNo, line.shippedDate, who, now,
         order.i64("id"), state, order.str("status")});
    if (changed == 0) throw Refusal("订单 " + line.orderId + " 已被他人修改，请刷新后重试");
    const std::string summary = line.courier + " " + line.trackingNo;
    if (state == ship::kNotShipped) {
      events.push_back({order.i64("id"), {event::kShipped, order.str("status"), summary}});
      continue;
    }
    // A correction records only the fields that differ. Changing just the courier gives one entry
    // with the old and new name; sending the same values again still records the event, with an
    // empty array.
    OrderEvent corrected{event::kShipmentCorrected, order.str("status"), summary};
    json changes = json::array();
    if (order.str("courier") != line.courier) {
      changes.push_back(shipmentChange("courier", order.str("courier"), line.courier));
    }
    if (order.str("tracking_no") != line.trackingNo) {
      changes.push_back(shipmentChange("trackingNo", order.str("tracking_no"), line.trackingNo));
    }
    if (order.str("shipped_date") != line.shippedDate) {
      changes.push_back(shipmentChange("shippedDate", order.str("shipped_date"), line.shippedDate));
    }
    corrected.changes = changes.dump();
    events.push_back({order.i64("id"), std::move(corrected)});
  }
  // The events carry the same time as modify_time and follow the key order of the writes.
  recordEvents(ctx.db, kind, by, now, events);
  return http::ok(json{{"shipped", lines.size()}},
                  "已登记 " + std::to_string(lines.size()) + " 个订单的发货");
}

// Follows the same course as shipping: match, collect refusals, update in key order, then record
// the events. The difference lies in the rights, as seeing an order is not enough to confirm its
// receipt.
http::Reply receiveOrders(http::Context& ctx, OrderKind kind) {
  const auth::Principal& user = ctx.user();
  const std::vector<std::int64_t> ids = ctx.ids("ids");
  if (ids.size() > kMaxItems) {
    throw Refusal("一次最多确认 " + std::to_string(kMaxItems) + " 个订单的收货");
  }
  std::vector<db::Param> keys(ids.begin(), ids.end());
  const auto orders = visibleOrders(ctx.db, kind, user, "id", keys);
  std::vector<std::string> refusals;
  std::vector<const db::Row*> receiving;
  std::set<std::int64_t> named;
  for (const std::int64_t id : ids) {
    // Unlike in a shipping list, a repeated id is harmless here because it carries no data that
    // could conflict.
    if (!named.insert(id).second) continue;  // an order named twice is received once
    const auto found = orders.find(std::to_string(id));
    if (found == orders.end()) {
      // The same wording covers an absent, a deleted and an invisible order, and no number is
      // given since no row was read.
      refusals.push_back("订单不存在");
      continue;
    }
    const db::Row& order = found->second;
    const std::string prefix = "订单 " + order.str("order_id");
    // Reached by a caller who sees all departments without being the super administrator. It ends
    // the call at once with the forbidden status, ahead of any refusals collected so far.
    if (!user.super_admin && order.i64("dept_id") != user.dept_id) {
      throw Refusal(prefix + " 不是本店的订单，不能确认收货", http::kForbidden);
    }
    if (order.i64("ship_state") == ship::kNotShipped) {
      refusals.push_back(prefix + " 尚未发货，不能确认收货");
    } else if (order.i64("ship_state") == ship::kReceived) {
      refusals.push_back(prefix + " 已确认收货");
    } else {
      receiving.push_back(&order);
    }
  }
  if (!refusals.empty()) refuseLines(refusals);

  // In key order, as the shipments.
  std::sort(receiving.begin(), receiving.end(),
            [](const db::Row* a, const db::Row* b) { return a->i64("id") < b->i64("id"); });
  const std::string now = util::now_text();
  const std::string who = recorder(user);
  for (const db::Row* order : receiving) {
    // The condition on state 1 lets one of two simultaneous receipts succeed; the other changes no
    // row and is refused. ship_since is left as it was, which does no harm to the overdue test
    // because state 2 is outside both stages.
    const std::int64_t changed =
        ctx.db.execute("UPDATE " + table(kind) +
                           " SET ship_state = 2, received_time = ?, received_by = ?, "
                           "modify_time = ? WHERE id = ? AND ship_state = 1",
                       {now, who, now, order->i64("id")});
    if (changed == 0) {
      throw Refusal("订单 " + order->str("order_id") + " 已被他人修改，请刷新后重试");
    }
  }
  // Built after the loop above, so no event is recorded until every order has been updated.
  std::vector<KeyedEvent> events;
  events.reserve(receiving.size());
  for (const db::Row* order : receiving) {
    events.push_back({order->i64("id"), {event::kReceived, order->str("status")}});
  }
  recordEvents(ctx.db, kind, actorOf(user), now, events);
  return http::ok(nullptr, "已确认收货");
}

OverdueCount countOverdue(db::Connection& db, OrderKind kind, const OverdueCutoffs& cutoffs) {
  OverdueCount count;
  const std::string waiting = "SELECT COUNT(*) FROM " + table(kind) +
                              " WHERE status <> 'deleted' AND " + std::string(kWaitingOrders);
  // The shared predicate is repeated word for word so that the partial index applies, and each
  // stage is counted by its own range of ship_since. There is no department condition, so the
  // caller must not present these figures as those of one store.
  count.ship = db.scalar(waiting + " AND ship_state = 0 AND ship_since < ?", {cutoffs.ship});
  count.receive = db.scalar(waiting + " AND ship_state = 1 AND ship_since < ?", {cutoffs.receive});
  return count;
}

std::string overdueMetrics(db::Connection& db) {
  std::string out =
      "# HELP lanxi_orders_overdue Orders waiting past their kind's days: for the maker's "
      "shipment since their export (ship), for the store's receipt since their shipment "
      "(receive).\n# TYPE lanxi_orders_overdue gauge\n";
  for (const OrderKind kind : {OrderKind::Okglass, OrderKind::Custom, OrderKind::Tiantong}) {
    // The days are read from the configuration on each call, so a changed parameter shows in the
    // next output without a restart.
    const OverdueCount count =
        countOverdue(db, kind, overdueCutoffs(overdueDays(db, kind), util::now_unix()));
    // The label set is left open here; each line below closes it with its own stage, giving two
    // samples for each kind.
    const std::string labels = "lanxi_orders_overdue{kind=\"" + std::string(kindName(kind));
    out += labels + "\",stage=\"ship\"} " + std::to_string(count.ship) + "\n";
    out += labels + "\",stage=\"receive\"} " + std::to_string(count.receive) + "\n";
  }
  return out;
}

}  // namespace lanxi::order
