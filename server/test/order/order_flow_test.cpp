// Each kind's operations end to end: propose, add, list, correct, review, export; the partner
// delete; the operators' command.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "order/order_command.hpp"
#include "order_test_support.hpp"

namespace lanxi::order::test {
namespace {

using testing::Client;
using testing::TestServer;

// Walks one order from pending to rejected, back to pending, then to confirmed and exported, with
// the store and the reviewer taking turns. The steps cannot be reordered, since each needs the
// status left by the one before: a rejected order cannot go straight to confirmed, and an
// unconfirmed one cannot be exported.
TEST(OkglassOrders, RunThroughTheWholeLifeCycle) {
  TestServer server;
  clearOrders(server);
  Client store(server), reviewer(server);
  store.sign_in("store1");
  reviewer.sign_in("reviewer");

  const auto proposal = store.get("order/okglass/preadd");
  ASSERT_EQ(proposal.code(), 0) << proposal.message();
  EXPECT_EQ(proposal.data().at("shippingAddress"), "浙江省杭州市西湖区天目山路 88 号");
  // The proposed number has no eye digit yet. The client appends 0 for the right eye or 1 for the
  // left, so the L order below goes in as base + "1".
  const std::string base = proposal.data().at("orderId");
  // Server-owned fields sent by the client are ignored.
  const json body = okglassBody({{"orderId", base + "1"},
                                 {"eyeSide", "L"},
                                 {"toricAmount", 1.25},
                                 {"orderStatus", "confirmed"},
                                 {"exported", 1},
                                 {"deptName", "别家店"},
                                 {"id", 999999}});
  ASSERT_EQ(store.post("order/okglass/add", body).code(), 0);

  // Taking row 0 is enough because clearOrders ran first, which leaves this the one order in the
  // store's list.
  json row = listRows(store, "okglass").at(0);
  EXPECT_EQ(row.at("orderId"), base + "1");
  EXPECT_EQ(row.at("orderStatus"), "pending");
  EXPECT_EQ(row.at("exported"), 0);
  EXPECT_EQ(row.at("deptName"), "杭州西湖加盟店");
  EXPECT_NE(row.at("id"), 999999);
  // Derived by the server: the AFD design together with a toric amount gives the toric name.
  EXPECT_EQ(row.at("lensType"), "AFD环曲片");
  EXPECT_TRUE(row.at("sphere").is_number());
  EXPECT_DOUBLE_EQ(row.at("sphere").get<double>(), -2.25);
  // An unset field is listed as an explicit null; at() would throw if the key were missing.
  EXPECT_TRUE(row.at("overcorrection").is_null());
  EXPECT_TRUE(std::regex_match(row.at("createTime").get<std::string>(),
                               std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")));
  // The buttons depend on the order's status. The store may edit or delete a pending order and
  // gains resubmit once it is rejected; the confirmed and exported order at the end offers the
  // reviewer none.
  EXPECT_EQ(row.at("actions"), json({"update_btn", "delete_btn"}));
  const std::int64_t id = row.at("id");

  // The reason is stored with its outer spaces, although a reason made of blanks alone is refused.
  auto rejected =
      reviewer.put("order/okglass/setStatus",
                   {{"id", id}, {"status", "rejected"}, {"rejectReason", " 定位弧偏大 "}});
  ASSERT_EQ(rejected.code(), 0) << rejected.message();
  row = rowOf(store, "okglass", id);
  EXPECT_EQ(row.at("rejectReason"), " 定位弧偏大 ");
  EXPECT_EQ(row.at("actions"), json({"update_btn", "resubmit_btn", "delete_btn"}));

  // The edit body is the row as listed, with a correction; the number and status stay.
  json edit = row;
  // Of these three changes just the arc may take effect; the number and status in the body must
  // lose to the stored ones.
  edit["positioningArc"] = 42.5;
  edit["orderId"] = "OK000";
  edit["orderStatus"] = "confirmed";
  ASSERT_EQ(store.put("order/okglass/edit", edit).code(), 0);
  row = rowOf(store, "okglass", id);
  EXPECT_DOUBLE_EQ(row.at("positioningArc").get<double>(), 42.5);
  EXPECT_EQ(row.at("orderId"), base + "1");
  EXPECT_EQ(row.at("orderStatus"), "rejected");

  // The store resubmits first because the reviewer can confirm a pending order but not a rejected
  // one.
  ASSERT_EQ(store.put("order/okglass/setStatus", {{"id", id}, {"status", "pending"}}).code(), 0);
  ASSERT_EQ(reviewer.put("order/okglass/setStatus", {{"id", id}, {"status", "confirmed"}}).code(),
            0);
  ASSERT_EQ(reviewer.put("order/okglass/export", {{"ids", {id}}}).code(), 0);
  row = rowOf(reviewer, "okglass", id);
  EXPECT_EQ(row.at("orderStatus"), "confirmed");
  EXPECT_EQ(row.at("exported"), 1);
  EXPECT_EQ(row.at("actions"), json::array());
}

// To be added, a number must be present, end in the digit of its eye, and be issued and still
// unused. The refused tries do not use the number up, which is why base can still be taken after
// the loop.
TEST(OkglassOrders, OrderNumberMustBeAnIssuedOneEndingInTheEye) {
  TestServer server;
  Client store(server);
  store.sign_in("store1");
  const std::string base = store.get("order/okglass/preadd").data().at("orderId");
  struct Case {
    std::string number;
    const char* eye;
    const char* refusal;
  };
  // The first case has an issued base but puts the left eye's digit on a right-eye order. The
  // second ends correctly in 0, so it gets past the eye check and fails because it was not issued.
  // The third is empty and has its own message.
  for (const Case& c : {Case{base + "1", "R", "订单号末位必须与眼别一致（右眼 0，左眼 1）"},
                        Case{"OK20260101999999"
                             "0",
                             "R", "订单号无效，请重新获取订单号"},
                        Case{"", "R", "订单号不能为空"}}) {
    const auto answer =
        store.post("order/okglass/add", okglassBody({{"orderId", c.number}, {"eyeSide", c.eye}}));
    EXPECT_EQ(answer.message(), c.refusal) << c.number;
  }
  ASSERT_EQ(store.post("order/okglass/add", okglassBody({{"orderId", base + "0"}})).code(), 0);
  // The identical request again: the add just before has used up base + "0".
  EXPECT_EQ(store.post("order/okglass/add", okglassBody({{"orderId", base + "0"}})).message(),
            "订单号已被使用，请重新获取订单号");
  // The other eye of the same customer may share the base number.
  EXPECT_EQ(
      store.post("order/okglass/add", okglassBody({{"orderId", base + "1"}, {"eyeSide", "L"}}))
          .code(),
      0);
}

// The last digit follows the eye, so correcting the eye renumbers the order within its base. That
// works as long as the other digit is free.
TEST(OkglassOrders, CorrectedEyeTakesTheOtherEyesNumberWhenFree) {
  TestServer server;
  clearOrders(server);
  Client store(server);
  store.sign_in("store1");
  const std::string base = store.get("order/okglass/preadd").data().at("orderId");
  ASSERT_EQ(store.post("order/okglass/add", okglassBody({{"orderId", base + "0"}})).code(), 0);
  const std::int64_t id = listRows(store, "okglass").at(0).at("id");
  // Puts the order straight into rejected, so no reviewer has to sign in.
  arrange(server, "okglass", id, "rejected");

  json edit = rowOf(store, "okglass", id);
  // The body still carries base + "0"; the server has to work out base + "1" from the new eye.
  edit["eyeSide"] = "L";
  const auto moved = store.put("order/okglass/edit", edit);
  ASSERT_EQ(moved.code(), 0) << moved.message();
  json row = rowOf(store, "okglass", id);
  EXPECT_EQ(row.at("orderId"), base + "1");
  EXPECT_EQ(row.at("eyeSide"), "L");

  // With the right eye entered again under the base, moving the left one back would make two
  // orders share a number: refused, and nothing changes.
  ASSERT_EQ(store.post("order/okglass/add", okglassBody({{"orderId", base + "0"}})).code(), 0);
  // row is the listing after the move, so this edit starts from a valid left-eye order. The
  // changed note is there to reveal a refused edit that was stored in part.
  edit = row;
  edit["eyeSide"] = "R";
  edit["notes"] = "改右眼";
  EXPECT_EQ(store.put("order/okglass/edit", edit).message(),
            "订单号 " + base + "0 已被另一只眼的订单使用，不能改为此眼别；请删除此订单后重新录入");
  row = rowOf(store, "okglass", id);
  EXPECT_EQ(row.at("orderId"), base + "1");
  EXPECT_EQ(row.at("eyeSide"), "L");
  EXPECT_NE(row.at("notes"), "改右眼");
}

TEST(CustomOrders, ProposeAddEditReviewAndExport) {
  TestServer server;
  clearOrders(server);
  Client store(server), reviewer(server);
  store.sign_in("store2");
  reviewer.sign_in("reviewer");

  const auto proposal = store.get("order/custom/preadd");
  ASSERT_EQ(proposal.code(), 0);
  EXPECT_EQ(proposal.data().at("shippingAddress"), "浙江省宁波市海曙区中山西路 66 号");
  EXPECT_EQ(proposal.data().at("contactPerson"), "王芳");
  EXPECT_EQ(proposal.data().at("phone"), "13900000012");

  // The sphere of -3 belongs to an eye marked as not ordered, so it must be dropped: the listing
  // shows null, and the flag sent as false comes back as 0.
  const std::int64_t id =
      place(store, server, "custom", customBody({{"hasLeftEye", false}, {"leftEyeSphere", -3}}));
  json row = rowOf(store, "custom", id);
  EXPECT_EQ(row.at("hasRightEye"), 1);
  EXPECT_EQ(row.at("hasLeftEye"), 0);
  EXPECT_TRUE(row.at("leftEyeSphere").is_null());
  EXPECT_EQ(row.at("rightEyeAxis"), 90);
  // The expected department is store2's own, looked up by name so that the test does not depend on
  // a fixed id.
  EXPECT_EQ(row.at("deptId"),
            server.db().scalar("SELECT id FROM sys_dept WHERE dept_name = ?", {"宁波海曙加盟店"}));
  // Both times must be equal on a new order, so they have to come from one moment; two clock
  // readings could fall on either side of a second.
  EXPECT_EQ(row.at("modifyTime"), row.at("createTime"));

  row["customerName"] = "改过的名字";
  ASSERT_EQ(store.put("order/custom/edit", row).code(), 0);
  EXPECT_EQ(rowOf(store, "custom", id).at("customerName"), "改过的名字");

  // Not confirmed yet: export is refused and nothing is marked.
  EXPECT_EQ(reviewer.put("order/custom/export", {{"ids", {id}}}).message(),
            "订单 " + row.at("orderId").get<std::string>() + " 尚未确认，不能导出");
  // The export request refused above succeeds unchanged once the order is confirmed, so its status
  // was the obstacle.
  ASSERT_EQ(reviewer.put("order/custom/setStatus", {{"id", id}, {"status", "confirmed"}}).code(),
            0);
  ASSERT_EQ(reviewer.put("order/custom/export", {{"ids", {id}}}).code(), 0);
  EXPECT_EQ(rowOf(store, "custom", id).at("exported"), 1);
}

TEST(PartnerOrders, ProposeAddEditAndDelete) {
  TestServer server;
  clearOrders(server);
  Client store(server), reviewer(server);
  store.sign_in("store1");
  reviewer.sign_in("reviewer");

  const auto proposal = store.get("order/tiantong/preadd");
  ASSERT_EQ(proposal.code(), 0);
  EXPECT_EQ(proposal.data().at("fittingInstitution"), "杭州西湖加盟店");

  // Two of these values must not survive: the institution gives way to the store's own name, and
  // the right eye's AC is emptied because that eye is not ordered.
  const std::int64_t id =
      place(store, server, "tiantong",
            partnerBody(
                {{"fittingInstitution", "别的机构"}, {"hasRightEye", 0}, {"rightEyeAc", "40.00"}}));
  json row = rowOf(store, "tiantong", id);
  EXPECT_EQ(row.at("fittingInstitution"), "杭州西湖加盟店");
  EXPECT_EQ(row.at("hasRightEye"), 0);
  EXPECT_EQ(row.at("hasLeftEye"), 1);
  EXPECT_TRUE(row.at("rightEyeAc").is_null());
  EXPECT_EQ(row.at("leftEyeAc"), "42.25");
  EXPECT_EQ(row.at("age"), 9);
  EXPECT_EQ(row.at("actions"), json({"update_btn", "delete_btn"}));

  // Lens parameters are text for this kind, so 42.50 must come back with its trailing zero, unlike
  // the numeric fields of an OK-lens order.
  row["leftEyeAc"] = "42.50";
  ASSERT_EQ(store.put("order/tiantong/edit", row).code(), 0);
  EXPECT_EQ(rowOf(store, "tiantong", id).at("leftEyeAc"), "42.50");

  // A reviewer has no delete action; the store's delete removes the order from every list.
  EXPECT_EQ(reviewer.del("order/tiantong/delete", {{"ids", {id}}}).code(), 403);
  ASSERT_EQ(store.del("order/tiantong/delete", {{"ids", {id}}}).code(), 0);
  EXPECT_TRUE(rowOf(store, "tiantong", id).is_null());
  EXPECT_TRUE(rowOf(reviewer, "tiantong", id).is_null());
  // Asking for the deleted status outright must not bring the order back into view.
  EXPECT_EQ(listRows(reviewer, "tiantong", {{"orderStatus", "deleted"}}).size(), 0u);
  // A deleted order counts as missing, so a repeated delete is refused instead of quietly
  // accepted, and the order cannot be set back to pending.
  EXPECT_EQ(store.del("order/tiantong/delete", {{"ids", {id}}}).message(), "订单不存在");
  EXPECT_EQ(store.put("order/tiantong/setStatus", {{"id", id}, {"status", "pending"}}).message(),
            "订单不存在");
  // The row stays for the audit trail.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM tiantong_order WHERE id = ? AND status = ?",
                               {id, "deleted"}),
            1);
}

// Runs the command in process on the server's database. Exit code 0 means the status was set, 1
// that the change was refused or the order not found under that kind, and 2 that the kind is
// unknown.
TEST(OrderCommand, OperatorsSetServerStatusesThroughTheMachineAndTheLog) {
  TestServer server;
  clearOrders(server);
  Client store(server);
  store.sign_in("store1");
  const std::int64_t custom = place(store, server, "custom", customBody());
  // place returns the row id, while most steps name the order by its number, so the number is read
  // back.
  const std::string number =
      server.db()
          .query_one("SELECT order_id FROM custom_order WHERE id = ?", {custom})
          ->str("order_id");

  struct Step {
    // In the order the command takes them: action, kind, order number or row id, new status.
    std::vector<std::string> args;
    int exitCode;
    const char* status;  // the order's status afterwards
  };
  // The steps share one order and build on each other: processing is refused while the order is
  // pending and accepted after confirmed. The third step passes the row id in place of the number.
  // Once completed, the order cannot be cancelled, and the sixth step looks for a custom order's
  // number among the OK-lens orders and finds nothing.
  for (const Step& step : {
           Step{{"set-status", "custom", number, "processing"}, 1, "pending"},  // not confirmed
           Step{{"set-status", "custom", number, "confirmed"}, 0, "confirmed"},
           Step{{"set-status", "custom", std::to_string(custom), "processing"}, 0, "processing"},
           Step{{"set-status", "custom", number, "completed"}, 0, "completed"},
           Step{{"set-status", "custom", number, "cancelled"}, 1, "completed"},
           Step{{"set-status", "okglass", number, "completed"}, 1, "completed"},  // other kind
           Step{{"set-status", "lenses", number, "completed"}, 2, "completed"},
       }) {
    std::ostringstream out, err;
    EXPECT_EQ(runOrderCommand(server.db(), step.args, out, err), step.exitCode)
        << step.args[3] << ": " << err.str();
    // Read after refused steps too, to show that they left the status alone.
    EXPECT_EQ(server.db()
                  .query_one("SELECT status FROM custom_order WHERE id = ?", {custom})
                  ->str("status"),
              step.status);
  }
  // Six runs reached an order kind and were logged, the refused ones as failures.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_oper_log WHERE oper_name = ?", {"命令行"}),
            6);
  // Status 1 marks a failed run. Three count here: processing too early, cancelled after
  // completed, and the number looked up under the wrong kind. The seventh step, with the unknown
  // kind, leaves no entry.
  EXPECT_EQ(server.db().scalar(
                "SELECT COUNT(*) FROM sys_oper_log WHERE oper_name = ? AND status = 1", {"命令行"}),
            3);
}

// Relies on the demo orders that a new TestServer already holds, so clearOrders must not be called
// here: it would leave the lists empty.
TEST(DemoOrders, FillEveryListOfBothStores) {
  TestServer server;
  for (const char* user : {"store1", "store2"}) {
    Client store(server);
    store.sign_in(user);
    for (const char* kind : {"okglass", "custom", "tiantong"}) {
      std::set<std::string> seen;
      int exported = 0;
      for (const json& row : listRows(store, kind)) {
        seen.insert(row.at("orderStatus").get<std::string>());
        // The flag is 0 or 1, so the sum counts the exported orders.
        exported += row.at("exported").get<int>();
      }
      // Set equality works both ways: each of the three statuses must occur, and a demo order with
      // any other status fails the test.
      EXPECT_EQ(seen, (std::set<std::string>{"pending", "rejected", "confirmed"}))
          << user << " " << kind;
      EXPECT_GE(exported, 1) << user << " " << kind;
    }
  }
}

}  // namespace
}  // namespace lanxi::order::test
