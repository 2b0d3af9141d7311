#include "order/shared/order_service.hpp"

#include <algorithm>
#include <unordered_set>

#include "order/shared/attachment_service.hpp"
#include "order/shared/field_checks.hpp"
#include "order/shared/list_query.hpp"
#include "order/shared/name_grams.hpp"
#include "order/shared/order_events.hpp"
#include "order/shared/order_numbers.hpp"
#include "order/shared/order_shipments.hpp"
#include "order/shared/status_machine.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace lanxi::order {
namespace {

using http::Refusal;
using nlohmann::json;

constexpr const char* kNotFound = "订单不存在";
constexpr const char* kChangedMeanwhile = "订单已被他人修改，请刷新后重试";
constexpr const char* kNoEarlierOrder = "原订单不存在";

std::string table(const KindSpec& spec) { return std::string(kindTable(spec.kind)); }

// The kind's fields that "contains" filters search through the name index.
std::vector<FieldSpec> nameFields(const KindSpec& spec) {
  std::vector<FieldSpec> names;
  for (const FieldSpec& field : spec.fields) {
    if (indexedName(field.column)) names.push_back(field);
  }
  return names;
}

// Orders outside the caller's data scope are treated as if they did not exist.
ScopeCondition scopeOf(const auth::Principal& user) {
  // An empty condition means no restriction; loadVisible tests for it before adding an AND.
  if (user.sees_all_departments()) return {};
  return {"dept_id = ?", {user.dept_id}};
}

// How writers meet. Every operation that changes orders first takes the rows of its orders, in
// key order, before anything else (PostgreSQL row locks; SQLite has one writer at a time): two
// writers of one order are served one after the other, each reading the order as the other left
// it. Then come the rows the order's statement keeps (tallies, one upsert in key order per
// statement; name pieces, the order's own), and last the feed counter of the order's department
// and kind (recordEvents). Every writer takes its rows in this one order, so none waits for a
// row held by a writer that waits for one of its own; writers of different departments share
// no row at all.
std::string_view lockClause(const db::Connection& db) {
  return db.engine() == db::Engine::postgresql ? " FOR UPDATE" : "";
}

// The `columns` of the order with this key as the caller may see it: in its data scope and not
// deleted; with `lock`, its row is taken until the commit.
std::optional<db::Row> findVisible(db::Connection& db, const KindSpec& spec,
                                   const auth::Principal& user, std::int64_t id,
                                   const std::string& columns, bool lock = false) {
  const ScopeCondition scope = scopeOf(user);
  db::Params params{id};
  std::string sql =
      "SELECT " + columns + " FROM " + table(spec) + " WHERE id = ? AND status <> 'deleted'";
  if (!scope.sql.empty()) {
    sql += " AND " + scope.sql;
    params.insert(params.end(), scope.params.begin(), scope.params.end());
  }
  if (lock) sql += lockClause(db);
  return db.query_one(sql, params);
}

// The same, refused as missing when the caller may not see it.
db::Row loadVisible(db::Connection& db, const KindSpec& spec, const auth::Principal& user,
                    std::int64_t id) {
  auto row = findVisible(db, spec, user, id, selectColumns(spec));
  if (!row) throw Refusal(kNotFound);
  return std::move(*row);
}

// The order to change, its row taken first: what the change writes (the name pieces, the
// history's old values) comes from the order as it is now, not as a concurrent writer found it.
db::Row loadForWrite(db::Connection& db, const KindSpec& spec, const auth::Principal& user,
                     std::int64_t id) {
  auto row = findVisible(db, spec, user, id, selectColumns(spec), true);
  if (!row) throw Refusal(kNotFound);
  return std::move(*row);
}

// Takes the rows of the named orders the caller may see, in key order, before an operation on
// several of them reads and writes them.
void lockOrders(db::Connection& db, const KindSpec& spec, const auth::Principal& user,
                const std::vector<std::int64_t>& ids) {
  if (ids.empty() || db.engine() != db::Engine::postgresql) return;
  const ScopeCondition scope = scopeOf(user);
  db::Params params;
  std::string marks;
  for (const std::int64_t id : ids) {
    marks += marks.empty() ? "?" : ", ?";
    params.emplace_back(id);
  }
  std::string sql = "SELECT id FROM " + table(spec) + " WHERE id IN (" + marks + ")";
  if (!scope.sql.empty()) {
    sql += " AND " + scope.sql;
    params.insert(params.end(), scope.params.begin(), scope.params.end());
  }
  db.query(sql + " ORDER BY id" + std::string(lockClause(db)), params);
}

std::vector<std::string_view> actionsOn(const db::Row& row, const OrderRights& rights) {
  const std::string status = row.str("status");
  return orderActions(rights, {status, row.i64("dept_id"), row.i64("ship_state")});
}

// Runs in two steps: read checks the type and length of each field, then the kind's validate
// checks the record as a whole. The first refusal of either is thrown, so callers receive values
// that passed both.
RecordValues readOrder(const http::Context& ctx, const KindSpec& spec) {
  auto read = RecordValues::read(spec.fields, ctx.body);
  if (auto* refusal = std::get_if<std::string>(&read)) throw Refusal(*refusal);
  RecordValues values = std::move(std::get<RecordValues>(read));
  if (auto refusal = spec.validate(values)) throw Refusal(*refusal);
  return values;
}

void checkNewOrderNumber(db::Connection& db, const KindSpec& spec, const RecordValues& values,
                         const std::string& orderId, std::int64_t deptId) {
  // This must precede the removal of the last character below, which needs a text that is not
  // empty.
  if (orderId.empty()) throw Refusal("订单号不能为空");
  std::string_view issued = orderId;
  // Kinds with an eye digit send the issued number with one digit added: the issued OK…000042
  // arrives as OK…0000420 for the right eye or OK…0000421 for the left. The log holds the number
  // without that digit, so it is cut off before the lookup, after it has been compared with the
  // eye side.
  if (spec.eyeDigitMatches != nullptr) {
    if (!spec.eyeDigitMatches(orderId, values.text("eyeSide"))) {
      throw Refusal("订单号末位必须与眼别一致（右眼 0，左眼 1）");
    }
    issued.remove_suffix(1);
  }
  if (!isIssuedOrderNumber(db, spec.kind, issued, deptId))
    throw Refusal("订单号无效，请重新获取订单号");
}

struct ListPage {
  std::int64_t total = 0;
  db::Rows rows;
};

// A SELECT of the keys of the page of `query`, with its parameters in `params`.
std::string pageKeys(db::Engine engine, const KindSpec& spec, const ListQuery& query,
                     db::Params& params) {
  // SQLite reads the list index per priority by itself (its skip-scan over the few priorities);
  // PostgreSQL walks it from the newest entry down to the range, or sorts the whole range.
  if (!query.byPriority || engine != db::Engine::postgresql) {
    params = query.params;
    return "SELECT id FROM " + table(spec) + " WHERE " + query.where + " ORDER BY " +
           query.orderBy + db::limit_offset(query.limit, query.offset);
  }
  // Each priority's first offset + limit rows of the range, newest first, then the page of
  // their union. Each part is one stretch of the list index (priority, time, key).
  std::string parts;
  // Each part reads offset + limit rows because the whole page may come from a single priority.
  // For offset 20 and limit 10, each part gives up to 30 rows, and the outer query skips 20 of the
  // merged rows and keeps 10.
  for (const std::string_view priority : kStatusPriorities) {
    const std::string name = "priority" + std::string(priority);
    parts += parts.empty() ? "" : " UNION ALL ";
    parts +=
        "SELECT id, status_priority, create_time FROM (SELECT id, status_priority, "
        "create_time FROM " +
        table(spec) + " WHERE (" + query.where +
        ") AND status_priority = " + std::string(priority) + " ORDER BY create_time DESC, id DESC" +
        db::limit_offset(query.offset + query.limit, 0) + ") " + name;
    // The filter text is repeated in each part, so its parameters must be bound once per part, in
    // the same order.
    params.insert(params.end(), query.params.begin(), query.params.end());
  }
  // The offset is applied here and not in the parts, since how many skipped rows belong to each
  // priority is known only after merging.
  return "SELECT id FROM (" + parts + ") ranked ORDER BY " + query.orderBy +
         db::limit_offset(query.limit, query.offset);
}

// The total and the page of a list whose matches are not known to be few.
ListPage countedPage(db::Connection& db, const KindSpec& spec, const ListQuery& query) {
  // Total and page come from separate statements: the total covers all matches, the page only the
  // keys chosen by pageKeys.
  ListPage page;
  // The tallies hold the exact number for the filters they keep; any other filter is counted
  // over the orders through the index that serves it.
  const auto tally = [&](const char* name) {
    // COALESCE turns the NULL that SUM gives over no rows into 0, and the cast gives scalar a
    // 64-bit integer whatever type the database uses for the sum.
    return db.scalar("SELECT CAST(COALESCE(SUM(n), 0) AS BIGINT) FROM " + table(spec) + name +
                         " WHERE " + query.where,
                     query.params);
  };
  switch (query.total) {
    case ListQuery::Total::tally:
      page.total = tally("_tally");
      break;
    case ListQuery::Total::dayTally:
      page.total = tally("_day_tally");
      break;
    case ListQuery::Total::orders:
      page.total =
          db.scalar("SELECT COUNT(*) FROM " + table(spec) + " WHERE " + query.where, query.params);
      break;
  }
  // The page's keys are found first (from an index alone where one covers the filters), then
  // only those rows are read.
  db::Params params;
  const std::string keys = pageKeys(db.engine(), spec, query, params);
  // The order is stated again because IN only selects rows and does not keep the order of the keys
  // inside it.
  page.rows = db.query("SELECT " + selectColumns(spec) + " FROM " + table(spec) + " WHERE id IN (" +
                           keys + ") ORDER BY " + query.orderBy,
                       params);
  return page;
}

// The total and the page of a list whose matches' keys are read once, in list order (see
// ListQuery::keys), instead of reading the matching rows once to count them and again to sort
// the page.
ListPage keyedPage(db::Connection& db, const KindSpec& spec, const ListQuery& query) {
  const db::Rows keys = db.query(query.keys, query.keysParams);
  ListPage page;
  page.total = static_cast<std::int64_t>(keys.size());
  // Cuts the page at the last match: with 45 keys, offset 40 and limit 20, end is 45 and five rows
  // are read.
  const std::int64_t end = std::min(page.total, query.offset + query.limit);
  db::Params ids;
  std::string marks;
  for (std::int64_t i = query.offset; i < end; ++i) {
    ids.emplace_back(keys[static_cast<std::size_t>(i)].i64("id"));
    marks += marks.empty() ? "?" : ", ?";
  }
  // An offset at or past the total leaves no ids. Returning here keeps the total and avoids a
  // statement with an empty IN list.
  if (ids.empty()) return page;
  // Needs its own ORDER BY, since the order of the ids in the IN list does not carry over to the
  // result.
  page.rows = db.query("SELECT " + selectColumns(spec) + " FROM " + table(spec) + " WHERE id IN (" +
                           marks + ") ORDER BY " + query.orderBy,
                       ids);
  return page;
}

}  // namespace

bool maySeeList(const auth::Principal& user, OrderKind kind) {
  return user.may(kindPermission(kind, "list")) || user.may(kindListPage(kind));
}

OrderRights rightsOf(const auth::Principal& user, OrderKind kind) {
  OrderRights rights;
  rights.superAdmin = user.super_admin;
  rights.edit = user.may(kindPermission(kind, "edit"));
  rights.changeStatus = user.may(kindPermission(kind, "setStatus"));
  rights.remove =
      kind == OrderKind::Tiantong ? user.may(kindPermission(kind, "delete")) : rights.changeStatus;
  rights.allDepartments = user.sees_all_departments();
  rights.deptId = user.dept_id;
  rights.receive = user.may(kindPermission(kind, "receive"));
  return rights;
}

std::string selectColumns(const KindSpec& spec) {
  std::string columns =
      "id, order_id, dept_id, dept_name, create_time, modify_time, status, reject_reason, "
      "exported, revision, " +
      std::string(kShipmentColumns) + ", " + columnList(spec.fields);
  if (spec.hasFittingInstitution) columns += ", fitting_institution";
  return columns;
}

namespace {

// Writes one order of a list page; `places` are the places of the kind's fields in its rows.
void writeOrder(util::JsonText& out, const KindSpec& spec, const db::Row& row,
                std::span<const std::size_t> places, const OrderRights& rights,
                const OverdueCutoffs& cutoffs, std::int64_t attachmentCount) {
  out.begin_object();
  out.key("id").value(row.i64("id"));
  out.key("orderId").value(row.str("order_id"));
  if (spec.deliversDeptAndModifyTime) out.key("deptId").value(row.i64("dept_id"));
  out.key("deptName").value(row.str("dept_name"));
  out.key("createTime").value(row.str("create_time"));
  if (spec.deliversDeptAndModifyTime) out.key("modifyTime").value(row.str("modify_time"));
  out.key("orderStatus").value(row.str("status"));
  out.key("rejectReason").value(row.str("reject_reason"));
  out.key("exported").value(std::int64_t{row.i64("exported") != 0 ? 1 : 0});
  out.key("revision").value(row.i64("revision"));
  writeShipment(out, row, cutoffs);
  writeFields(spec.fields, places, row, out);
  if (spec.hasFittingInstitution) {
    out.key("fittingInstitution").value(row.str("fitting_institution"));
  }
  out.key("attachmentCount").value(attachmentCount);
  out.key("actions").begin_array();
  for (std::string_view key : actionsOn(row, rights)) out.value(key);
  out.end_array();
  out.end_object();
}

}  // namespace

http::Reply listOrders(http::Context& ctx, const KindSpec& spec) {
  const auth::Principal& user = ctx.user();
  QueryParams params;
  for (const auto& [key, value] : ctx.request.params) params.emplace(key, value);  // first wins
  const OverdueCutoffs cutoffs = overdueCutoffs(overdueDays(ctx.db, spec.kind), util::now_unix());
  auto shipping = shipStateFilter(params["shipState"], cutoffs);
  if (auto* refusal = std::get_if<std::string>(&shipping)) throw Refusal(*refusal);
  auto built = buildListQuery(
      spec.kind, params, scopeOf(user),
      [&](std::string_view column, std::string_view text) {
        return nameCandidates(ctx.db, spec.kind, column, text);
      },
      std::get<Condition>(shipping));
  if (auto* refusal = std::get_if<std::string>(&built)) throw Refusal(*refusal);
  const ListQuery& query = std::get<ListQuery>(built);

  const auto [total, rows] =
      query.keys.empty() ? countedPage(ctx.db, spec, query) : keyedPage(ctx.db, spec, query);
  const OrderRights rights = rightsOf(user, spec.kind);
  util::JsonText list;
  list.begin_array();
  if (!rows.empty()) {
    const std::vector<std::size_t> places = fieldPlaces(spec.fields, rows.front());
    std::vector<std::int64_t> keys;
    for (const db::Row& row : rows) keys.push_back(row.i64("id"));
    const auto counts = attachmentCounts(ctx.db, spec.kind, keys);
    for (const db::Row& row : rows) {
      const auto count = counts.find(row.i64("id"));
      writeOrder(list, spec, row, places, rights, cutoffs,
                 count == counts.end() ? 0 : count->second);
    }
  }
  list.end_array();
  return http::page("orderList", list, total);
}

http::Reply orderHistory(http::Context& ctx, const KindSpec& spec) {
  // The order as the caller may see it, joined to its events in one statement: no row at all
  // when the order is not visible. The events are one range of their index, in history order.
  const ScopeCondition scope = scopeOf(ctx.user());
  db::Params params{ctx.query_int("id")};
  std::string visible = "SELECT id FROM " + table(spec) + " WHERE id = ? AND status <> 'deleted'";
  if (!scope.sql.empty()) {
    visible += " AND " + scope.sql;
    params.insert(params.end(), scope.params.begin(), scope.params.end());
  }
  params.emplace_back(kindName(spec.kind));
  const db::Rows rows = ctx.db.query("SELECT " + std::string(kEventColumns) + " FROM (" + visible +
                                         ") o LEFT JOIN order_event e ON e.kind = ? AND "
                                         "e.order_key = o.id ORDER BY e.event_time, e.id",
                                     params);
  if (rows.empty()) throw Refusal(kNotFound);
  std::int64_t count = 0;
  const util::JsonText list = writeEvents(rows, count);
  return http::page("list", list, count);
}

json proposeOrder(http::Context& ctx, const KindSpec& spec) {
  // The number first: see issueOrderNumber.
  json proposal = {{"orderId", issueOrderNumber(ctx.db, spec.kind, ctx.user().dept_id)}};
  const auto store = ctx.db.query_one(
      "SELECT dept_name, address, leader, phone FROM sys_dept WHERE id = ?", {ctx.user().dept_id});
  // A user whose department has no row still gets a number, with empty texts as the suggested
  // values.
  const auto field = [&](const char* column) { return store ? store->str(column) : ""; };
  // The suggestions only prefill a form. Nothing is inserted into the order table here; the order
  // is created by addOrder from what the client sends back.
  switch (spec.kind) {
    case OrderKind::Okglass:
      proposal["shippingAddress"] = field("address");
      break;
    case OrderKind::Custom:
      proposal["shippingAddress"] = field("address");
      proposal["contactPerson"] = field("leader");
      proposal["phone"] = field("phone");
      break;
    case OrderKind::Tiantong:
      proposal["fittingInstitution"] = field("dept_name");
      break;
  }
  return proposal;
}

http::Reply addOrder(http::Context& ctx, const KindSpec& spec) {
  const auth::Principal& user = ctx.user();
  if (user.dept_id == 0) throw Refusal("当前用户不属于任何部门，不能下单");
  RecordValues values = readOrder(ctx, spec);
  const std::string orderId = ctx.text_or("orderId");
  checkNewOrderNumber(ctx.db, spec, values, orderId, user.dept_id);
  // "Order again": the earlier order must be one the caller may read.
  OrderEvent created{event::kCreated, std::string(status::kPending)};
  if (const std::int64_t fromKey = ctx.integer_or("fromId", 0); fromKey != 0) {
    if (!maySeeList(user, spec.kind)) throw Refusal(kNoEarlierOrder);
    const auto earlier = findVisible(ctx.db, spec, user, fromKey, "order_id");
    if (!earlier) throw Refusal(kNoEarlierOrder);
    created.action = event::kCreatedFrom;
    created.fromKey = fromKey;
    created.fromOrderId = earlier->str("order_id");
  }

  const std::string now = util::now_text();
  std::int64_t id = 0;
  try {
    id = insertOrder(ctx.db, spec, values,
                     {orderId, user.dept_id, user.dept_name, user.user_id, now});
  } catch (const db::Error& e) {
    if (e.unique_violation()) throw Refusal("订单号已被使用，请重新获取订单号");
    throw;
  }
  recordEvent(ctx.db, spec.kind, id, actorOf(user), now, created);
  // The files chosen while the order was a draft, uploaded already.
  attachUploads(ctx.db, ctx.settings, spec.kind, id, std::string(status::kPending), user,
                ctx.body.is_object() && ctx.body.contains("attachmentIds")
                    ? ctx.body["attachmentIds"]
                    : nlohmann::json());
  return http::ok(nullptr, "订单已提交");
}

std::int64_t insertOrder(db::Connection& db, const KindSpec& spec, const RecordValues& values,
                         const NewOrder& order) {
  // Columns and parameters are built side by side and must keep the same order: nine fixed ones,
  // the fitting institution for kinds that have it, then the kind's own fields.
  std::string columns =
      "order_id, dept_id, dept_name, create_by, status, reject_reason, exported, create_time, "
      "modify_time";
  // A new order starts as pending, with no reject reason, not exported, and with its modify time
  // equal to its create time.
  db::Params params{
      order.orderId,    order.deptId,    order.deptName, order.createBy, "pending", "", 0,
      order.createTime, order.createTime};
  if (spec.hasFittingInstitution) {
    columns += ", fitting_institution";
    params.emplace_back(order.deptName);
  }
  columns += ", " + columnList(spec.fields);
  for (db::Param& param : values.params()) params.push_back(std::move(param));
  std::string marks;
  // One placeholder per parameter, counted after all have been added, so that optional columns
  // need no separate handling.
  for (std::size_t i = 0; i < params.size(); ++i) marks += i == 0 ? "?" : ", ?";
  const std::int64_t id =
      db.insert("INSERT INTO " + table(spec) + " (" + columns + ") VALUES (" + marks + ")", params);
  // The new row's id is needed for the index entries, so they follow the insert. The empty old
  // text says that there is nothing to replace.
  for (const FieldSpec& field : nameFields(spec)) {
    keepNameGrams(db, spec.kind, field.column, id, "", values.text(field.key));
  }
  return id;
}

http::Reply editOrder(http::Context& ctx, const KindSpec& spec) {
  const auth::Principal& user = ctx.user();
  const db::Row row = loadForWrite(ctx.db, spec, user, ctx.integer("id"));
  if (!hasAction(actionsOn(row, rightsOf(user, spec.kind)), action::kUpdate)) {
    throw Refusal("当前不能修改此订单");
  }
  // The form says which edition of the order it was filled from: a form opened before someone
  // else saved would overwrite their edit.
  if (ctx.integer_or("revision", -1) != row.i64("revision")) {
    throw Refusal(kChangedMeanwhile, http::kConflict);
  }
  RecordValues values = readOrder(ctx, spec);
  // The last digit of an OK-lens number names the eye: a corrected eye takes the other eye's
  // number of the same base, which the unique order number refuses when it is in use.
  std::string orderId = row.str("order_id");
  if (spec.eyeDigitMatches != nullptr && !spec.eyeDigitMatches(orderId, values.text("eyeSide"))) {
    orderId.back() = values.text("eyeSide") == "L" ? '1' : '0';
  }
  std::string assignments;
  for (const FieldSpec& field : spec.fields) {
    assignments += std::string(field.column) + " = ?, ";
  }
  const std::string now = util::now_text();
  db::Params params = values.params();
  params.emplace_back(orderId);
  params.emplace_back(now);
  params.emplace_back(row.i64("id"));
  params.emplace_back(row.str("status"));
  params.emplace_back(row.i64("revision"));
  std::int64_t changed = 0;
  try {
    changed = ctx.db.execute("UPDATE " + table(spec) + " SET " + assignments +
                                 "order_id = ?, modify_time = ?, revision = revision + 1 "
                                 "WHERE id = ? AND status = ? AND revision = ?",
                             params);
  } catch (const db::Error& e) {
    if (!e.unique_violation()) throw;
    throw Refusal("订单号 " + orderId +
                  " 已被另一只眼的订单使用，不能改为此眼别；请删除此订单后重新录入");
  }
  if (changed == 0) throw Refusal(kChangedMeanwhile, http::kConflict);
  for (const FieldSpec& field : nameFields(spec)) {
    keepNameGrams(ctx.db, spec.kind, field.column, row.i64("id"), row.str(field.column),
                  values.text(field.key));
  }
  OrderEvent edited{event::kEdited, row.str("status")};
  edited.changes = changedFields(spec.fields, row, values, orderId);
  recordEvent(ctx.db, spec.kind, row.i64("id"), actorOf(user), now, edited);
  return http::ok(nullptr, "订单已修改");
}

http::Reply setOrderStatus(http::Context& ctx, const KindSpec& spec) {
  const auth::Principal& user = ctx.user();
  const db::Row row = loadForWrite(ctx.db, spec, user, ctx.integer("id"));
  const std::string target = ctx.text("status");
  const auto action = actionForTarget(target);
  if (!action) throw Refusal("订单状态「" + target + "」只能由服务器设置");
  if (!hasAction(actionsOn(row, rightsOf(user, spec.kind)), *action)) {
    if (auto refusal = refuseMove(spec.kind, row.str("status"), target)) throw Refusal(*refusal);
    throw Refusal("没有权限对此订单执行该操作", http::kForbidden);
  }
  moveOrder(ctx.db, spec.kind, row, target, ctx.text_or("rejectReason"), actorOf(user),
            moveEvent(target));
  return http::ok(nullptr, "订单状态已更新");
}

http::Reply exportOrders(http::Context& ctx, const KindSpec& spec) {
  const auth::Principal& user = ctx.user();
  const std::vector<std::int64_t> ids = ctx.ids("ids");
  if (ids.size() > static_cast<std::size_t>(kMaxPageSize)) {
    throw Refusal("一次最多导出 " + std::to_string(kMaxPageSize) + " 个订单");
  }
  lockOrders(ctx.db, spec, user, ids);
  std::unordered_set<std::int64_t> done;
  std::vector<KeyedEvent> events;
  db::Params keys;
  std::string marks;
  for (std::int64_t id : ids) {
    // An order named twice is exported once.
    if (!done.insert(id).second) continue;
    const db::Row row = loadVisible(ctx.db, spec, user, id);
    if (row.i64("exported") == 0 && row.str("status") != "confirmed") {
      throw Refusal("订单 " + row.str("order_id") + " 尚未确认，不能导出");
    }
    events.push_back({id, {event::kExported, row.str("status")}});
    keys.emplace_back(id);
    marks += marks.empty() ? "?" : ", ?";
  }
  if (events.empty()) return http::ok(nullptr, "订单已标记为已导出");
  // One statement for all of them, so that the tallies are taken in one order.
  const std::string now = util::now_text();
  db::Params params{now, now};
  params.insert(params.end(), keys.begin(), keys.end());
  // The first export starts the wait for the maker's shipment.
  ctx.db.execute("UPDATE " + table(spec) +
                     " SET exported = 1, ship_since = COALESCE(ship_since, ?), modify_time = ? "
                     "WHERE id IN (" +
                     marks + ")",
                 params);
  recordEvents(ctx.db, spec.kind, actorOf(user), now, events);
  return http::ok(nullptr, "订单已标记为已导出");
}

http::Reply deleteOrders(http::Context& ctx, const KindSpec& spec) {
  const auth::Principal& user = ctx.user();
  const OrderRights rights = rightsOf(user, spec.kind);
  const std::vector<std::int64_t> ids = ctx.ids("ids");
  lockOrders(ctx.db, spec, user, ids);
  std::unordered_set<std::int64_t> done;
  std::vector<KeyedEvent> events;
  db::Params keys;
  std::string marks;
  for (std::int64_t id : ids) {
    if (!done.insert(id).second) continue;
    const db::Row row = loadVisible(ctx.db, spec, user, id);
    if (!hasAction(actionsOn(row, rights), action::kDelete)) {
      if (auto refusal = refuseMove(spec.kind, row.str("status"), "deleted")) {
        throw Refusal(*refusal);
      }
      throw Refusal("没有权限删除订单 " + row.str("order_id"), http::kForbidden);
    }
    events.push_back({id, {event::kDeleted, std::string(status::kDeleted)}});
    keys.emplace_back(id);
    marks += marks.empty() ? "?" : ", ?";
  }
  if (events.empty()) return http::ok(nullptr, "订单已删除");
  // The rows are taken and were read after that: each still has the status the check saw. One
  // statement for all of them, so that the tallies are taken in one order.
  const std::string now = util::now_text();
  db::Params params{std::string(status::kDeleted), now};
  params.insert(params.end(), keys.begin(), keys.end());
  const std::int64_t changed =
      ctx.db.execute("UPDATE " + table(spec) + " SET status = ?, modify_time = ? WHERE id IN (" +
                         marks + ") AND status <> 'deleted'",
                     params);
  if (changed != static_cast<std::int64_t>(events.size())) throw Refusal(kChangedMeanwhile);
  recordEvents(ctx.db, spec.kind, actorOf(user), now, events);
  return http::ok(nullptr, "订单已删除");
}

void moveOrder(db::Connection& db, OrderKind kind, const db::Row& row, std::string_view target,
               const std::string& rejectReason, const Actor& by, std::string_view action) {
  const std::string from = row.str("status");
  if (auto refusal = refuseMove(kind, from, target)) throw Refusal(*refusal);
  std::string reason = row.str("reject_reason");
  if (target == status::kRejected) {
    if (isBlank(rejectReason)) throw Refusal("驳回原因不能为空");
    if (util::utf8_length(rejectReason) > 200) throw Refusal("驳回原因不能超过200个字符");
    reason = rejectReason;
  }
  const std::string now = util::now_text();
  const std::int64_t changed = db.execute(
      "UPDATE " + std::string(kindTable(kind)) +
          " SET status = ?, reject_reason = ?, modify_time = ? WHERE id = ? AND status = ?",
      {target, reason, now, row.i64("id"), from});
  if (changed == 0) throw Refusal(kChangedMeanwhile);
  recordEvent(db, kind, row.i64("id"), by, now,
              {action, std::string(target), target == status::kRejected ? reason : ""});
}

}  // namespace lanxi::order
