// The history of an order: each change writes its event in its own transaction, a refused
// change writes none, the history reads in the kind's data scope, "order again" names an earlier
// order the caller may read, and the migration gives every existing order its creation.
#include <gtest/gtest.h>

#include <sstream>

#include "db/migrate.hpp"
#include "order/order_command.hpp"
#include "order_test_support.hpp"

namespace lanxi::order::test {
namespace {

using testing::Client;
using testing::TestServer;

// Each string does triple duty: a segment of the request path, the value of order_event.kind and,
// with "_order" appended, the name of the table.
const std::vector<std::string> kKinds = {"okglass", "custom", "tiantong"};

// Any name besides the first two falls through to the partner body, so a kind added to kKinds
// needs its own branch here and in correctionsOf. One branch runs per call, so the patch is moved
// once.
json bodyOf(const std::string& kind, json patch = json::object()) {
  return kind == "okglass"  ? okglassBody(std::move(patch))
         : kind == "custom" ? customBody(std::move(patch))
                            : partnerBody(std::move(patch));
}

// For reads that must succeed. A refusal is recorded as a test failure and yields an empty array,
// so data is not read from a refused answer. Tests that expect a refusal call the route directly
// instead.
json history(Client& client, const std::string& kind, std::int64_t id) {
  const auto answer = client.get("order/" + kind + "/history", {{"id", id}});
  EXPECT_EQ(answer.code(), 0) << kind << ": " << answer.message();
  if (answer.code() != 0) return json::array();
  // The list comes whole: a total above the number of rows delivered would mean the history had
  // been cut into pages.
  EXPECT_EQ(answer.data().at("total").get<std::size_t>(), answer.data().at("list").size());
  return answer.data().at("list");
}

// Keeps the order of the events, so comparing the result with a list of names checks sequence and
// number as well as content.
std::vector<std::string> actions(const json& events) {
  std::vector<std::string> out;
  for (const json& event : events) out.push_back(event.at("action"));
  return out;
}

// Counts over the whole table, not one order, so a before-and-after comparison also catches an
// event written to the wrong order or kind.
std::int64_t eventCount(TestServer& server) {
  return server.db().scalar("SELECT COUNT(*) FROM order_event");
}

// Two corrections per kind, in the record's field order, with the values before and after as the
// list delivers them.
struct Correction {
  const char* field;
  // A JSON null stands for a field the placed order left empty. This must match what bodyOf
  // places, since the edit event is compared with it exactly.
  json before;
  json after;
};

// Order and JSON type both matter, because the expected changes are compared as one array: the
// tiantong curvature is the string "42.00", while the okglass arc is the number 42.25, and a
// string never equals a number.
std::vector<Correction> correctionsOf(const std::string& kind) {
  if (kind == "okglass") return {{"positioningArc", 42.25, 42.5}, {"notes", nullptr, "按复核修改"}};
  if (kind == "custom") return {{"rightEyeSphere", -1.5, -1.75}, {"leftEyeChannel", nullptr, "14"}};
  return {{"notes", nullptr, "按复核修改"}, {"rightEyeAc", "42.00", "42.25"}};
}

// Takes one order of each kind through six steps by two accounts, then checks the resulting events
// position by position. The expected lists below are parallel: entry i of each describes event i.
TEST(OrderHistory, EachTransitionWritesItsEventWithAccountReasonAndChanges) {
  TestServer server;
  clearOrders(server);
  Client store(server), reviewer(server);
  store.sign_in("store1");
  reviewer.sign_in("reviewer");
  for (const std::string& kind : kKinds) {
    const std::int64_t id = place(store, server, kind, bodyOf(kind));
    // The rejection has to come before the resubmission further down, because a pending order
    // cannot be resubmitted.
    ASSERT_EQ(reviewer
                  .put("order/" + kind + "/setStatus",
                       {{"id", id}, {"status", "rejected"}, {"rejectReason", "降幅填写有误"}})
                  .code(),
              0);
    // Read after the rejection and sent back whole, so the edit carries the current revision; a
    // stale or absent one would be refused.
    json edit = rowOf(store, kind, id);
    for (const Correction& c : correctionsOf(kind)) edit[c.field] = c.after;
    ASSERT_EQ(store.put("order/" + kind + "/edit", edit).code(), 0) << kind;
    ASSERT_EQ(store.put("order/" + kind + "/setStatus", {{"id", id}, {"status", "pending"}}).code(),
              0);
    ASSERT_EQ(
        reviewer.put("order/" + kind + "/setStatus", {{"id", id}, {"status", "confirmed"}}).code(),
        0);
    // Named twice, exported once.
    ASSERT_EQ(reviewer.put("order/" + kind + "/export", {{"ids", {id, id}}}).code(), 0);

    const json events = history(store, kind, id);
    EXPECT_EQ(actions(events), (std::vector<std::string>{"created", "rejected", "edited",
                                                         "resubmitted", "confirmed", "exported"}))
        << kind;
    // Stops the test on a wrong count, because the lines below index events with [], which does
    // not check the range on a const array.
    ASSERT_EQ(events.size(), 6u) << kind;
    // The status each event leaves behind. Editing keeps "rejected" and exporting keeps
    // "confirmed", which is why both appear twice in a row.
    const std::vector<std::string> statuses = {"pending", "rejected",  "rejected",
                                               "pending", "confirmed", "confirmed"};
    const std::vector<std::string> accounts = {"store1", "reviewer", "store1",
                                               "store1", "reviewer", "reviewer"};
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].at("status"), statuses[i]) << kind << " " << i;
      EXPECT_EQ(events[i].at("userName"), accounts[i]) << kind << " " << i;
      // Event 0 is compared with itself, the later ones with their predecessor. Equal times are
      // allowed, since quick steps can share one timestamp.
      EXPECT_LE(events[i > 0 ? i - 1 : 0].at("time"), events[i].at("time")) << kind;
    }
    EXPECT_EQ(events[0].at("nickName"), "西湖店");
    EXPECT_EQ(events[0].at("deptName"), "杭州西湖加盟店");
    EXPECT_EQ(events[1].at("nickName"), "审核专员");
    EXPECT_EQ(events[1].at("deptName"), "审核部");
    EXPECT_EQ(events[1].at("reason"), "降幅填写有误");
    // An event without a reason delivers null rather than an empty string, and so does fromId on
    // an order that was not made from another.
    EXPECT_TRUE(events[4].at("reason").is_null());
    EXPECT_TRUE(events[0].at("fromId").is_null());
    // For okglass this gives positioningArc from 42.25 to 42.5, then notes from null to the new
    // text. Exact equality also fails if an untouched field, or the revision, were listed as a
    // change.
    json expected = json::array();
    for (const Correction& c : correctionsOf(kind)) {
      expected.push_back({{"field", c.field}, {"old", c.before}, {"new", c.after}});
    }
    EXPECT_EQ(events[2].at("changes"), expected) << kind;
    // Events other than the edit carry an empty array, not null, so a reader can loop over changes
    // without a check.
    for (std::size_t i : {0u, 1u, 3u, 4u, 5u}) {
      EXPECT_EQ(events[i].at("changes"), json::array()) << kind << " " << i;
    }
    // The reviewer reads the same history.
    EXPECT_EQ(history(reviewer, kind, id), events) << kind;
  }
}

// Changing the eye of an okglass order changes its number too, so one edited field yields two
// recorded changes, with orderId ahead of eyeSide.
TEST(OrderHistory, AnEyeCorrectionRecordsTheMovedNumberFirst) {
  TestServer server;
  clearOrders(server);
  Client store(server);
  store.sign_in("store1");
  const std::int64_t id = place(store, server, "okglass", okglassBody());
  // Index 1 below counts on this step leaving no event of its own: the history must be the
  // creation followed by the edit.
  arrange(server, "okglass", id, "rejected");
  json edit = rowOf(store, "okglass", id);
  const std::string number = edit.at("orderId");
  edit["eyeSide"] = "L";
  ASSERT_EQ(store.put("order/okglass/edit", edit).code(), 0);
  // The last digit of an okglass number follows the eye, 0 for R and 1 for L, so a number ending
  // in 0 keeps its other digits and ends in 1 after the edit.
  const std::string moved = number.substr(0, number.size() - 1) + "1";
  EXPECT_EQ(history(store, "okglass", id).at(1).at("changes"),
            json::parse(R"([{"field": "orderId", "old": ")" + number + R"(", "new": ")" + moved +
                        R"("}, {"field": "eyeSide", "old": "R", "new": "L"}])"));
}

// Covers two ways an event arises outside the usual review steps: a store's deletion, by list for
// tiantong and by status for the other kinds, and a status set from the command line.
TEST(OrderHistory, DeletingAndTheOperatorsCommandAreEvents) {
  TestServer server;
  clearOrders(server);
  Client store(server);
  store.sign_in("store1");
  for (const std::string& kind : kKinds) {
    const std::int64_t id = place(store, server, kind, bodyOf(kind));
    const auto deleted = kind == "tiantong" ? store.del("order/tiantong/delete", {{"ids", {id}}})
                                            : store.put("order/" + kind + "/setStatus",
                                                        {{"id", id}, {"status", "deleted"}});
    ASSERT_EQ(deleted.code(), 0) << kind << ": " << deleted.message();
    // A deleted order is gone from every operation, its history included; its rows stay.
    EXPECT_EQ(store.get("order/" + kind + "/history", {{"id", id}}).message(), "订单不存在");
    // Read straight from the table because the history route no longer answers for a deleted
    // order. The id settles the order of two events with the same time.
    const db::Rows rows = server.db().query(
        "SELECT action, status, user_name FROM order_event WHERE kind = ? AND order_key = ? "
        "ORDER BY event_time, id",
        {kind, id});
    ASSERT_EQ(rows.size(), 2u) << kind;
    EXPECT_EQ(rows[1].str("action"), "deleted");
    EXPECT_EQ(rows[1].str("status"), "deleted");
    EXPECT_EQ(rows[1].str("user_name"), "store1");
  }

  // Still pending when the command runs: the step to "processing" is refused with exit code 1, the
  // step to "rejected" succeeds with 0.
  const std::int64_t custom = place(store, server, "custom", customBody());
  std::ostringstream out, err;
  EXPECT_EQ(
      runOrderCommand(server.db(), {"set-status", "custom", std::to_string(custom), "processing"},
                      out, err),
      1);  // not confirmed: refused, no event
  EXPECT_EQ(runOrderCommand(server.db(),
                            {"set-status", "custom", std::to_string(custom), "rejected", "缺货"},
                            out, err),
            0);
  const json events = history(store, "custom", custom);
  // Two events after two commands show that the refused one left nothing behind.
  EXPECT_EQ(actions(events), (std::vector<std::string>{"created", "statusSet"}));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].at("status"), "rejected");
  EXPECT_EQ(events[1].at("reason"), "缺货");
  // The command runs without a signed-in account, so the account name is empty and the nickname
  // tells the reader where the change came from.
  EXPECT_EQ(events[1].at("userName"), "");
  EXPECT_EQ(events[1].at("nickName"), "命令行");
}

// Sends requests that must fail for different reasons and compares the event count around each
// one. The two histories read at the end confirm that neither order gained an event from them.
TEST(OrderHistory, ARefusedChangeWritesNoEvent) {
  TestServer server;
  clearOrders(server);
  Client store1(server), store2(server), reviewer(server);
  store1.sign_in("store1");
  store2.sign_in("store2");
  reviewer.sign_in("reviewer");
  for (const std::string& kind : kKinds) {
    const std::string base = "order/" + kind + "/";
    // One order stays pending and the other is confirmed, so each forbidden step meets an order in
    // the state that forbids it.
    const std::int64_t pending = place(store1, server, kind, bodyOf(kind));
    const std::int64_t confirmed = place(store1, server, kind, bodyOf(kind));
    ASSERT_EQ(reviewer.put(base + "setStatus", {{"id", confirmed}, {"status", "confirmed"}}).code(),
              0);
    // Stays current through the loop because the cases change nothing. The edits built from it are
    // therefore refused for the store or the phone, not for an old revision.
    const json row = rowOf(store1, kind, pending);
    json badPhone = row;
    badPhone["phone"] = "123";
    json badBody = bodyOf(kind, {{"phone", "123"}});
    badBody["orderId"] = store1.get(base + "preadd").data().at("orderId");

    struct Case {
      const char* what;
      Client* client;
      // "POST" is sent as a post; any other value goes out as a put.
      const char* method;
      std::string path;
      json body;
    };
    const std::vector<Case> cases = {
        {"confirm twice",
         &reviewer,
         "PUT",
         "setStatus",
         {{"id", confirmed}, {"status", "confirmed"}}},
        {"resubmit a pending order",
         &store1,
         "PUT",
         "setStatus",
         {{"id", pending}, {"status", "pending"}}},
        {"edit a confirmed order", &store1, "PUT", "edit", rowOf(store1, kind, confirmed)},
        {"another store edits", &store2, "PUT", "edit", row},
        {"another store deletes",
         &store2,
         "PUT",
         "setStatus",
         {{"id", pending}, {"status", "deleted"}}},
        {"a store confirms",
         &store1,
         "PUT",
         "setStatus",
         {{"id", pending}, {"status", "confirmed"}}},
        {"reject without a reason",
         &reviewer,
         "PUT",
         "setStatus",
         {{"id", pending}, {"status", "rejected"}, {"rejectReason", "  "}}},
        {"edit with a bad phone", &store1, "PUT", "edit", badPhone},
        {"add with a bad phone", &store1, "POST", "add", badBody},
        // All or nothing: the confirmed order is not marked, and keeps no event either.
        {"export beside a pending order",
         &reviewer,
         "PUT",
         "export",
         {{"ids", {confirmed, pending}}}},
    };
    // The count is taken anew for each case, so a failure names the request that wrote the stray
    // event.
    for (const Case& c : cases) {
      const std::int64_t before = eventCount(server);
      const auto answer = std::string(c.method) == "POST" ? c.client->post(base + c.path, c.body)
                                                          : c.client->put(base + c.path, c.body);
      EXPECT_NE(answer.code(), 0) << kind << ": " << c.what;
      EXPECT_EQ(eventCount(server), before) << kind << ": " << c.what;
    }
    // This kind has a delete route of its own. It refuses another store's order, and a list
    // holding one confirmed order is refused whole: the pending order beside it keeps its history
    // below.
    if (kind == "tiantong") {
      const std::int64_t before = eventCount(server);
      EXPECT_EQ(store2.del("order/tiantong/delete", {{"ids", {pending}}}).message(), "订单不存在");
      EXPECT_NE(store1.del("order/tiantong/delete", {{"ids", {pending, confirmed}}}).code(), 0);
      EXPECT_EQ(eventCount(server), before);
    }
    EXPECT_EQ(actions(history(store1, kind, pending)), std::vector<std::string>{"created"});
    EXPECT_EQ(actions(history(store1, kind, confirmed)),
              (std::vector<std::string>{"created", "confirmed"}));
  }
}

// Checks two separate limits: the data scope, which hides an order with code 1, and the permission
// per kind, which refuses the operation itself with 403.
TEST(OrderHistory, ReadsInTheKindsScopeWithTheKindsPermission) {
  TestServer server;
  clearOrders(server);
  Client admin(server), reviewer(server), store1(server), store2(server);
  admin.sign_in("admin");
  reviewer.sign_in("reviewer");
  store1.sign_in("store1");
  store2.sign_in("store2");
  for (const std::string& kind : kKinds) {
    const std::int64_t id = place(store1, server, kind, bodyOf(kind));
    for (Client* reader : {&admin, &reviewer, &store1}) {
      EXPECT_EQ(actions(history(*reader, kind, id)), std::vector<std::string>{"created"}) << kind;
    }
    // Another store: the very refusal of editing that order.
    const auto refused = store2.get("order/" + kind + "/history", {{"id", id}});
    EXPECT_EQ(refused.code(), 1);
    // The row is read by the administrator because store2 cannot list it. With a current row, the
    // edit is refused for its scope alone.
    EXPECT_EQ(refused.message(),
              store2.put("order/" + kind + "/edit", rowOf(admin, kind, id)).message());
    EXPECT_EQ(refused.message(), "订单不存在");
    // An id that does not exist gets the same words as another store's order, so the answer does
    // not reveal which ids are in use.
    EXPECT_EQ(store1.get("order/" + kind + "/history", {{"id", id + 1000}}).message(),
              "订单不存在");
    EXPECT_EQ(store1.get("order/" + kind + "/history").code(), 1);
  }
  // Without the grant (a role that lost it), the operation is refused.
  server.db().execute(
      "DELETE FROM sys_role_menu WHERE role_id = (SELECT id FROM sys_role WHERE name = ?) AND "
      "menu_id = (SELECT id FROM sys_menu WHERE name = ?)",
      {"加盟店", "api/v1/order/custom/history"});
  // Signs in after the grant is removed, so the result does not depend on what an already open
  // session remembers.
  Client again(server);
  again.sign_in("store1");
  const std::int64_t custom = server.db().scalar("SELECT MIN(id) FROM custom_order");
  EXPECT_EQ(again.get("order/custom/history", {{"id", custom}}).code(), 403);
  // The okglass grant was left alone, so that history still opens: losing one kind does not affect
  // another. The order was placed by store1, so its scope admits it.
  EXPECT_EQ(again
                .get("order/okglass/history",
                     {{"id", server.db().scalar("SELECT MIN(id) FROM okglass_order")}})
                .code(),
            0);
}

// An add may name an earlier order in fromId. The new order's first event then records that
// order's id and number, while an unreadable source refuses the whole add.
TEST(OrderAgain, RecordsTheEarlierOrderAndRefusesOneTheCallerMayNotRead) {
  TestServer server;
  clearOrders(server);
  Client store1(server), store2(server), admin(server);
  store1.sign_in("store1");
  store2.sign_in("store2");
  admin.sign_in("admin");
  for (const std::string& kind : kKinds) {
    const std::string table = kind + "_order";
    const std::int64_t earlier = place(store1, server, kind, bodyOf(kind));
    const std::string earlierNumber =
        server.db()
            .query_one("SELECT order_id FROM " + table + " WHERE id = ?", {earlier})
            ->str("order_id");

    const std::int64_t again = place(store1, server, kind, bodyOf(kind, {{"fromId", earlier}}));
    const json events = history(store1, kind, again);
    ASSERT_EQ(events.size(), 1u) << kind;
    // The action replaces "created" rather than following it, so an order made from another still
    // starts with a single event.
    EXPECT_EQ(events[0].at("action"), "createdFrom");
    EXPECT_EQ(events[0].at("fromId"), earlier);
    EXPECT_EQ(events[0].at("fromOrderId"), earlierNumber);
    EXPECT_EQ(actions(history(store1, kind, earlier)), std::vector<std::string>{"created"});
    // The administrator orders again from any store's order.
    const std::int64_t byAdmin = place(admin, server, kind, bodyOf(kind, {{"fromId", earlier}}));
    EXPECT_EQ(history(admin, kind, byAdmin).at(0).at("fromOrderId"), earlierNumber) << kind;

    const std::int64_t gone = place(store1, server, kind, bodyOf(kind));
    arrange(server, kind, gone, "deleted");
    // Three unreadable sources with one answer: store2 names store1's order, store1 names its own
    // deleted order, and store1 names an id that does not exist.
    for (const std::int64_t from : {earlier, gone, earlier + 1000}) {
      Client& caller = from == earlier ? store2 : store1;
      const std::int64_t orders = server.db().scalar("SELECT COUNT(*) FROM " + table);
      const std::int64_t before = eventCount(server);
      json body = bodyOf(kind, {{"fromId", from}});
      std::string number = caller.get("order/" + kind + "/preadd").data().at("orderId");
      // The number offered for okglass lacks the eye digit, so the 0 for a right eye is appended
      // before it is used.
      if (kind == "okglass") number += "0";
      body["orderId"] = number;
      EXPECT_EQ(caller.post("order/" + kind + "/add", body).message(), "原订单不存在")
          << kind << " " << from;
      // Neither an order nor an event may remain, since the two are written in one transaction.
      EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM " + table), orders);
      EXPECT_EQ(eventCount(server), before);
      // The number was not used: the same add without the earlier order succeeds.
      body.erase("fromId");
      EXPECT_EQ(caller.post("order/" + kind + "/add", body).code(), 0) << kind;
    }
  }
}

// Takes a current database back to its state before the history, runs the migration again and
// checks what it fills in. The orders are not cleared first, so the demonstration orders are
// migrated as well.
TEST(OrderHistory, MigrationGivesExistingOrdersTheirCreationAndTheListersTheOperation) {
  TestServer server;
  Client store(server);
  store.sign_in("store1");
  const std::int64_t placed = place(store, server, "okglass", okglassBody());
  db::Connection& db = server.db();
  // A fixed past time shows that the event takes its time from the order and not from the moment
  // of migration.
  db.execute("UPDATE okglass_order SET create_time = ? WHERE id = ?",
             {"2025-06-01 08:00:00", placed});
  // An order whose account is gone keeps a nameless creation.
  const std::int64_t orphan = place(store, server, "custom", customBody());
  // No account has this id. A migration that dropped orders without a matching account would leave
  // this one without an event, and the count below would fall short.
  db.execute("UPDATE custom_order SET create_by = 999999 WHERE id = ?", {orphan});
  // A role that may list the custom orders by their page alone, and one that lists nothing.
  const std::int64_t lister = db.insert(
      "INSERT INTO sys_role (name, status, list_order, remark, data_scope, is_super, created_at, "
      "updated_at) VALUES ('只读', 1, 9, '', 3, 0, '', '')");
  db.insert(
      "INSERT INTO sys_role (name, status, list_order, remark, data_scope, is_super, created_at, "
      "updated_at) VALUES ('闲置', 1, 10, '', 3, 0, '', '')");
  db.execute(
      "INSERT INTO sys_role_menu (role_id, menu_id) SELECT ?, id FROM sys_menu WHERE name = ?",
      {lister, "apiV1OrderCustomList"});

  // The database as it was before the history: no events, no history buttons.
  {
    // The grants go first, because their subquery finds them through the menu rows that the next
    // statement deletes. Removing the version row makes the migration pending again.
    db::Transaction tx(db);
    db.execute(
        "DELETE FROM sys_role_menu WHERE menu_id IN (SELECT id FROM sys_menu WHERE name LIKE "
        "'%/history')");
    db.execute("DELETE FROM sys_menu WHERE name LIKE '%/history'");
    db.execute("DROP TABLE order_event");
    db.execute("DELETE FROM schema_migrations WHERE version = 356");
    tx.commit();
  }
  // Exactly one migration may run: 0 would mean the version row was still there, more would mean
  // others were pending too.
  ASSERT_EQ(db::migrate(db), 1);

  const std::int64_t orders = db.scalar("SELECT COUNT(*) FROM okglass_order") +
                              db.scalar("SELECT COUNT(*) FROM custom_order") +
                              db.scalar("SELECT COUNT(*) FROM tiantong_order");
  EXPECT_GT(orders, 2);  // the demonstration orders besides
  // This count and the next must both equal the number of orders, so the migration adds no event
  // besides the creations.
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM order_event WHERE action = 'created'"), orders);
  EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM order_event"), orders);
  const auto first = db.query_one(
      "SELECT event_time, user_name, nick_name, dept_name, status FROM order_event WHERE kind = "
      "'okglass' AND order_key = ?",
      {placed});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->str("event_time"), "2025-06-01 08:00:00");
  EXPECT_EQ(first->str("user_name"), "store1");
  EXPECT_EQ(first->str("nick_name"), "西湖店");
  EXPECT_EQ(first->str("dept_name"), "杭州西湖加盟店");
  EXPECT_EQ(first->str("status"), "pending");
  EXPECT_EQ(
      db.query_one("SELECT user_name FROM order_event WHERE kind = 'custom' AND order_key = ?",
                   {orphan})
          ->str("user_name"),
      "");

  // Returns a count rather than a yes or no, so a grant given twice shows up as 2 and fails.
  const auto granted = [&](const std::string& role, const std::string& kind) {
    return db.scalar(
        "SELECT COUNT(*) FROM sys_role_menu rm JOIN sys_role r ON r.id = rm.role_id JOIN sys_menu "
        "m ON m.id = rm.menu_id WHERE r.name = ? AND m.name = ?",
        {role, "api/v1/order/" + kind + "/history"});
  };
  for (const std::string& kind : kKinds) {
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sys_menu WHERE name = ?",
                        {"api/v1/order/" + kind + "/history"}),
              1);
    EXPECT_EQ(granted("审核员", kind), 1) << kind;
    EXPECT_EQ(granted("加盟店", kind), 1) << kind;
    // The right follows the list right kind by kind: this role could list custom orders alone, so
    // it gets 1 for custom and 0 for the other two.
    EXPECT_EQ(granted("只读", kind), kind == "custom" ? 1 : 0) << kind;
    EXPECT_EQ(granted("闲置", kind), 0) << kind;
  }
  // The operation answers on the migrated database.
  Client again(server);
  again.sign_in("store1");
  EXPECT_EQ(actions(history(again, "okglass", placed)), std::vector<std::string>{"created"});
}

// Works on the orders a new server starts with, comparing each one's history with the status,
// export mark and reject reason in its list row.
TEST(OrderHistory, DemonstrationOrdersCarryTheHistoryOfTheirStatus) {
  TestServer server;
  Client reviewer(server);
  reviewer.sign_in("reviewer");
  for (const std::string& kind : kKinds) {
    for (const json& row : listRows(reviewer, kind)) {
      const json events = history(reviewer, kind, row.at("id"));
      // Must stop here on an empty history, because front and back are undefined on an empty
      // array.
      ASSERT_FALSE(events.empty()) << kind;
      EXPECT_EQ(events.front().at("action"), "created");
      EXPECT_EQ(events.back().at("status"), row.at("orderStatus")) << kind;
      // Compares two truth values, so it fails both for an exported order without a closing export
      // event and for such an event on an order not marked exported.
      EXPECT_EQ(events.back().at("action") == "exported", row.at("exported") == 1) << kind;
      if (row.at("orderStatus") == "rejected") {
        EXPECT_EQ(events.at(1).at("reason"), row.at("rejectReason"));
      }
    }
  }
}

}  // namespace
}  // namespace lanxi::order::test
