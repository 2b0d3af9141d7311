/*
 * Fills an empty installation with demonstration orders and takes them out again. Seeding builds
 * JSON bodies, reads and validates them with each kind's KindSpec, then inserts the rows together
 * with a history that fits their status. Removal finds the demonstration departments and accounts
 * by name and the orders by customer name, department and creator, and collects every conflict
 * with real data before it deletes anything. Both directions use the same order builders, so a
 * customer name changed there changes what removal recognises.
 */
#include "order/demo_orders.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>
#include <set>
#include <stdexcept>
#include <vector>

#include "order/custom/custom_module.hpp"
#include "order/okglass/okglass_module.hpp"
#include "order/shared/order_events.hpp"
#include "order/shared/order_numbers.hpp"
#include "order/shared/status_machine.hpp"
#include "order/tiantong/tiantong_module.hpp"
#include "seed/core_seed.hpp"
#include "util/clock.hpp"

namespace lanxi::order {
namespace {

using nlohmann::json;

// Borrows its texts: whoever fills it must keep the strings alive for as long as it is used.
struct Store {
  const char* address;
  const char* contact;
  const char* phone;
};

// Status and export state of one demonstration order; `hoursAgo` spreads the order times.
struct Demo {
  // The order as JSON, with the keys of the kind's field table.
  json body;
  const char* status;
  bool exported;
  int hoursAgo;
};

// Builds a body in three layers: common values, then the fields of the design, then `extra`. Each
// merge_patch overwrites keys that are already there, so `extra` wins; a null in it would remove
// the key.
json okglassOrder(const Store& store, const char* name, const char* eye, const char* design,
                  json extra) {
  json body = {{"orderType", design},
               {"customerName", name},
               {"age", 11},
               {"eyeSide", eye},
               {"phone", store.phone},
               {"shippingAddress", store.address},
               {"contactPerson", store.contact},
               {"sphere", -2.5},
               {"cylinder", -0.75},
               {"axis", 180},
               {"horizontalCurvature", 42.6},
               {"verticalCurvature", 43.1},
               {"cornealDiameter", 11.4},
               {"reduction", -2.75},
               {"positioningArc", 42.25},
               {"orderDiameter", 10.6},
               {"notes", ""}};
  // Wrapped in std::string because comparing two const char pointers with == would compare
  // addresses, not text.
  if (std::string(design) == "afd") body.merge_patch({{"fk3Mm", 42.3}, {"afdInfo", "2档"}});
  if (std::string(design) == "high") body.merge_patch({{"ozd", 6.2}, {"orderDate", ""}});
  if (std::string(design) == "norm") body.merge_patch({{"orderDate", ""}});
  body.merge_patch(extra);
  return body;
}

// Starts from a complete order for both eyes; `extra` replaces or adds single values, such as the
// ADD values of the confirmed order.
json customOrder(const Store& store, const char* name, json extra) {
  json body = {{"productName", "控焦星-周边离焦"},
               {"productSeries", "1.60 MR-8"},
               {"refractiveIndex", 1.6},
               {"shippingAddress", store.address},
               {"contactPerson", store.contact},
               {"phone", store.phone},
               {"customerName", name},
               {"hasRightEye", true},
               {"hasLeftEye", true},
               {"rightEyeSphere", -3.25},
               {"rightEyeCylinder", -0.5},
               {"rightEyeAxis", 175},
               {"rightEyePd", 31.5},
               {"rightEyePh", 18},
               {"leftEyeSphere", -3},
               {"leftEyeCylinder", -0.75},
               {"leftEyeAxis", 5},
               {"leftEyePd", 31},
               {"leftEyePh", 18},
               {"notes", ""}};
  body.merge_patch(extra);
  return body;
}

// Unlike the other two builders, this one writes the eye flags as 1 and 0 and the lens values as
// text.
json partnerOrder(const char* name, const char* phone, const char* lensType, json extra) {
  json body = {{"customerName", name},  {"phone", phone},      {"gender", "女"}, {"age", 10},
               {"directFitting", "否"}, {"carePackage", "否"}, {"notes", ""},    {"hasRightEye", 1},
               {"hasLeftEye", 1}};
  // Both eyes get the same starting values under their own prefix, for example rightEyeOzd and
  // leftEyeOzd; `extra` can then change one side.
  for (const char* eye : {"rightEye", "leftEye"}) {
    const std::string e = eye;
    body[e + "LensType"] = lensType;
    body[e + "Ac"] = "42.25";
    body[e + "Reduction"] = "-2.00";
    body[e + "Diameter"] = "10.6";
    body[e + "Ozd"] = "6.0";
  }
  body.merge_patch(extra);
  return body;
}

// An order of this kind covers one eye, so the first customer has two orders, R and L. `first`
// selects the names of one store, and no name is shared between the two stores.
std::vector<Demo> okglassDemos(const Store& s, bool first) {
  const char* a = first ? "张小雨" : "刘子涵";
  const char* b = first ? "李一鸣" : "陈思远";
  const char* c = first ? "王可欣" : "赵嘉怡";
  const char* d = first ? "周子墨" : "吴若溪";
  return {
      {okglassOrder(s, a, "R", "afd", json::object()), "pending", false, 2},
      {okglassOrder(s, a, "L", "afd", {{"toricAmount", 1.25}}), "pending", false, 2},
      {okglassOrder(s, b, "R", "high", json::object()), "rejected", false, 20},
      {okglassOrder(s, c, "L", "norm", json::object()), "confirmed", false, 30},
      {okglassOrder(s, d, "R", "afd", json::object()), "confirmed", true, 50},
  };
}

std::vector<Demo> customDemos(const Store& s, bool first) {
  return {
      {customOrder(s, first ? "孙浩然" : "郑雅静", json::object()), "pending", false, 3},
      {customOrder(s, first ? "钱雨桐" : "冯俊杰", {{"hasLeftEye", false}}), "rejected", false, 22},
      {customOrder(s, first ? "何静怡" : "蒋明轩", {{"rightEyeAdd", 1.5}, {"leftEyeAdd", 1.5}}),
       "confirmed", false, 28},
      {customOrder(s, first ? "韩子豪" : "沈佳琪", json::object()), "confirmed", true, 52},
  };
}

std::vector<Demo> partnerDemos(bool first) {
  const char* phone = first ? "13700001234" : "13700005678";
  return {
      {partnerOrder(first ? "许诺" : "唐悦", phone, "普通常规片", json::object()), "pending", false,
       4},
      {partnerOrder(first ? "邓宇" : "曹琳", phone, "普通环曲片",
                    {{"rightEyeToric", "1.50"}, {"leftEyeToric", "1.25"}}),
       "rejected", false, 24},
      {partnerOrder(first ? "彭博" : "袁媛", phone, "优化常规片",
                    {{"hasLeftEye", 0}, {"rightEyeOzd", "5.8"}, {"rightEyeJessen", "0.75"}}),
       "confirmed", false, 26},
      {partnerOrder(first ? "潘越" : "蔡晴", phone, "增强离焦常规片",
                    {{"rightEyeOzd", "5.6"}, {"leftEyeOzd", "5.6"}}),
       "confirmed", true, 54},
  };
}

// A seeded account as the history names it; nameless when the account is not there.
Actor accountActor(db::Connection& db, const char* userName) {
  // The LEFT JOIN keeps an account whose department is missing, with an empty department name.
  const auto row = db.query_one(
      "SELECT u.id, u.user_name, u.user_nickname, u.dept_id, COALESCE(d.dept_name, '') AS "
      "dept_name FROM sys_user u LEFT JOIN sys_dept d ON d.id = u.dept_id WHERE u.user_name = ?",
      {userName});
  if (!row) return {};
  return {row->i64("id"), row->str("user_name"), row->str("user_nickname"), row->i64("dept_id"),
          row->str("dept_name")};
}

// A demonstration order with the history that led to its status: added by the store, rejected
// or confirmed by the reviewer an hour later, exported an hour after that.
void insertDemo(db::Connection& db, const KindSpec& spec, const Demo& demo, const Actor& store,
                const Actor& reviewer) {
  // Demonstration data passes the same reading and validation as the kind prescribes. A refusal
  // here means that the builders no longer fit the rules, which is an error in the program, so it
  // throws. Validation must run before the insert because it also changes the values, for example
  // by clearing an eye that is not ordered.
  auto read = RecordValues::read(spec.fields, demo.body);
  if (auto* refusal = std::get_if<std::string>(&read)) throw std::logic_error(*refusal);
  RecordValues values = std::move(std::get<RecordValues>(read));
  if (auto refusal = spec.validate(values)) throw std::logic_error(*refusal);
  std::string number = issueOrderNumber(db, spec.kind, store.deptId);
  // Kinds that check an eye digit need it at the end of the number: 1 for the left eye, 0 for the
  // right.
  if (spec.eyeDigitMatches != nullptr) number += values.text("eyeSide") == "L" ? "1" : "0";
  // Later steps are placed relative to this time. With hoursAgo 50 the order is confirmed 49 hours
  // ago and exported 48 hours ago. A decided order needs at least 1 here and an exported one at
  // least 2, or its history would reach into the future.
  const std::int64_t created = util::now_unix() - demo.hoursAgo * 3600;
  const std::string when = util::time_text(created);
  const std::int64_t id =
      insertOrder(db, spec, values, {number, store.deptId, store.deptName, store.userId, when});
  recordEvent(db, spec.kind, id, store, when, {event::kCreated, std::string(status::kPending)});
  const std::string reached = demo.status;
  const std::string reason =
      reached == status::kRejected ? "参数与验光单不一致，请核对后重新提交" : "";
  // A table name cannot be a bound parameter, so it is joined into the SQL; it comes from the
  // kind, not from input.
  const std::string table(kindTable(spec.kind));
  // An exported order waits for the maker's shipment from its export on.
  const std::optional<std::string> exportTime =
      demo.exported ? std::optional(util::time_text(created + 7200)) : std::nullopt;
  db.execute("UPDATE " + table +
                 " SET status = ?, exported = ?, reject_reason = ?, ship_since = ? WHERE id = ?",
             {reached, demo.exported ? 1 : 0, reason, exportTime, id});
  // A pending order has no history beyond its creation.
  if (reached == status::kPending) return;
  recordEvent(db, spec.kind, id, reviewer, util::time_text(created + 3600),
              {moveEvent(reached), reached, reason});
  if (demo.exported) {
    recordEvent(db, spec.kind, id, reviewer, util::time_text(created + 7200),
                {event::kExported, reached});
  }
}

}  // namespace

// Skips a store whose account or department is not there, so it depends on the accounts and
// departments being seeded first.
void seedDemoOrders(http::SeedContext& ctx) {
  if (!ctx.settings.seed_demo) return;
  db::Connection& db = ctx.db;
  // One order in any of the three tables is enough to stop the seeding for all of them.
  const std::int64_t existing = db.scalar("SELECT COUNT(*) FROM okglass_order") +
                                db.scalar("SELECT COUNT(*) FROM custom_order") +
                                db.scalar("SELECT COUNT(*) FROM tiantong_order");
  if (existing > 0) return;
  const Actor reviewer = accountActor(db, "reviewer");
  for (const char* user : {"store1", "store2"}) {
    const auto store = db.query_one(
        "SELECT d.id, d.dept_name, d.address, d.leader, d.phone FROM sys_user u "
        "JOIN sys_dept d ON d.id = u.dept_id WHERE u.user_name = ?",
        {user});
    if (!store) continue;
    const Actor orderer = accountActor(db, user);
    // These strings own the text that `s` points to, so they must outlive the loops below.
    const std::string address = store->str("address");
    const std::string leader = store->str("leader");
    const std::string phone = store->str("phone");
    const Store s{address.c_str(), leader.c_str(), phone.c_str()};
    const bool first = std::string(user) == "store1";
    for (const Demo& demo : okglassDemos(s, first)) {
      insertDemo(db, okglass::kindSpec(), demo, orderer, reviewer);
    }
    for (const Demo& demo : customDemos(s, first)) {
      insertDemo(db, custom::kindSpec(), demo, orderer, reviewer);
    }
    for (const Demo& demo : partnerDemos(first)) {
      insertDemo(db, tiantong::kindSpec(), demo, orderer, reviewer);
    }
  }
}

// Runs the builders with an empty store, because only the names are read from the bodies. The
// result has 26 entries, 13 per store, with 24 different names, since one customer of each store
// has two orders.
std::vector<std::string> demoCustomerNames() {
  std::vector<std::string> names;
  const Store none{"", "", ""};
  for (const bool first : {true, false}) {
    std::vector<Demo> demos = okglassDemos(none, first);
    for (auto& more : {customDemos(none, first), partnerDemos(first)}) {
      demos.insert(demos.end(), more.begin(), more.end());
    }
    for (const Demo& demo : demos) names.push_back(demo.body.at("customerName").get<std::string>());
  }
  return names;
}

namespace {

// The ids of the rows of `table` whose `column` is one of `names`.
std::set<std::int64_t> idsNamed(db::Connection& db, const std::string& table,
                                const std::string& column, const std::vector<std::string>& names) {
  // Table and column are joined into the SQL and must come from the code; only the names are
  // bound. Names without a row add nothing, so the set may be empty.
  std::set<std::int64_t> ids;
  for (const std::string& name : names) {
    for (const db::Row& row :
         db.query("SELECT id FROM " + table + " WHERE " + column + " = ?", {name})) {
      ids.insert(row.i64("id"));
    }
  }
  return ids;
}

}  // namespace

// Works in two phases inside one transaction: first it reads and gathers refusals, then it
// deletes. With no demonstration data left it removes nothing, reports zeros and returns 0, so it
// can be run again.
int removeDemoData(db::Connection& db, std::ostream& out, std::ostream& err) {
  db::Transaction tx(db);
  const std::set<std::int64_t> depts =
      idsNamed(db, "sys_dept", "dept_name", seed::demo_dept_names());
  const std::set<std::int64_t> users =
      idsNamed(db, "sys_user", "user_name", seed::demo_account_names());
  const std::vector<std::string> customers = demoCustomerNames();
  std::vector<std::string> refusals;
  // Deleting a department would leave any other account in it without one, so such an account is a
  // reason to refuse.
  for (const db::Row& row : db.query("SELECT id, user_name, dept_id FROM sys_user")) {
    if (depts.contains(row.i64("dept_id")) && !users.contains(row.i64("id"))) {
      refusals.push_back("account " + row.str("user_name") + " belongs to a demonstration store");
    }
  }
  // Hides the outer Demo within this function; here an order is just its kind and row id.
  struct Demo {
    OrderKind kind;
    std::int64_t id;
  };
  std::vector<Demo> demos;
  for (const OrderKind kind : {OrderKind::Okglass, OrderKind::Custom, OrderKind::Tiantong}) {
    const std::string table(kindTable(kind));
    std::set<std::int64_t> kindDemos;
    for (const db::Row& row :
         db.query("SELECT id, order_id, dept_id, create_by, customer_name FROM " + table)) {
      // An order that touches neither a demonstration department nor a demonstration account is
      // left out of the order check.
      if (!depts.contains(row.i64("dept_id")) && !users.contains(row.i64("create_by"))) continue;
      const bool named = std::find(customers.begin(), customers.end(), row.str("customer_name")) !=
                         customers.end();
      // All three marks must agree. An order under another customer name, entered by a
      // demonstration account in its own store, is therefore refused, not deleted.
      if (named && depts.contains(row.i64("dept_id")) && users.contains(row.i64("create_by"))) {
        kindDemos.insert(row.i64("id"));
        demos.push_back({kind, row.i64("id")});
      } else {
        refusals.push_back("order " + row.str("order_id") + " is not a demonstration order");
      }
    }
    // Who acted on which order, from the history: demonstration accounts only on demonstration
    // orders, and demonstration orders only by demonstration accounts.
    for (const db::Row& row : db.query("SELECT order_key, user_id FROM order_event WHERE kind = ?",
                                       {std::string(kindName(kind))})) {
      const bool demoOrder = kindDemos.contains(row.i64("order_key"));
      const bool demoUser = users.contains(row.i64("user_id"));
      // Two equal answers are fine: both true is demonstration history that goes with its order,
      // both false is real history. Only a mix ties the two kinds of data together.
      if (demoOrder != demoUser) {
        const auto order =
            db.query_one("SELECT order_id FROM " + table + " WHERE id = ?", {row.i64("order_key")});
        // When the order row of an event is gone, the message falls back to the row id.
        const std::string number =
            order ? order->str("order_id") : std::to_string(row.i64("order_key"));
        refusals.push_back(std::string(demoUser ? "a demonstration account acted on order "
                                                : "another account acted on order ") +
                           number);
      }
    }
  }
  if (!refusals.empty()) {
    // Several events can give the same message for one order. std::unique drops only neighbouring
    // duplicates, so the list must be sorted first.
    std::sort(refusals.begin(), refusals.end());
    refusals.erase(std::unique(refusals.begin(), refusals.end()), refusals.end());
    err << "remove-demo: refused, nothing removed: real data references the demonstration data\n";
    for (const std::string& refusal : refusals) err << "  " << refusal << '\n';
    return 1;
  }
  // Rows that refer to an order, its history and its name index, go before the order itself. The
  // history is matched by kind as well, since row ids of different order tables can be equal.
  for (const Demo& demo : demos) {
    const std::string table(kindTable(demo.kind));
    db.execute("DELETE FROM order_event WHERE kind = ? AND order_key = ?",
               {std::string(kindName(demo.kind)), demo.id});
    db.execute("DELETE FROM " + table + "_name_gram WHERE order_ref = ?", {demo.id});
    db.execute("DELETE FROM " + table + " WHERE id = ?", {demo.id});
  }
  // The orders are gone by now, and each account's linked rows go before the account.
  for (const std::int64_t user : users) {
    for (const char* link : {"sys_user_role", "sys_user_post", "sys_session", "sys_email_code"}) {
      db.execute(std::string("DELETE FROM ") + link + " WHERE user_id = ?", {user});
    }
    db.execute("DELETE FROM sys_user WHERE id = ?", {user});
  }
  for (const std::int64_t dept : depts) {
    // The stores' attachments (their orders' and their drafts' uploads); the sweep removes the
    // files no row names any more.
    db.execute("DELETE FROM order_attachment WHERE dept_id = ?", {dept});
    db.execute("DELETE FROM order_number_issued WHERE dept_id = ?", {dept});
    db.execute("DELETE FROM sys_dept WHERE id = ?", {dept});
  }
  // The deletions take effect together here; an exception before this point leaves them
  // uncommitted.
  tx.commit();
  out << "remove-demo: removed " << demos.size() << " orders, " << users.size() << " accounts, "
      << depts.size() << " departments" << std::endl;
  return 0;
}

}  // namespace lanxi::order
