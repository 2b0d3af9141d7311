// Data scope and the actions each role receives per order status.
#include <gtest/gtest.h>

#include "order_test_support.hpp"

namespace lanxi::order::test {
namespace {

using testing::Client;
using testing::TestServer;

// For each kind, store1 and store2 place one order apiece, and each attempt by store2 to reach the
// other order must be answered as if no such order existed. The reviewer supplies the wider view
// that proves both orders are really there.
TEST(OrderScope, AnotherStoresOrdersDoNotExistForAStore) {
  TestServer server;
  clearOrders(server);
  // Let stores export too, so that the export refusal below comes from the scope alone.
  const std::int64_t storeRole =
      server.db().scalar("SELECT id FROM sys_role WHERE name = ?", {"加盟店"});
  for (const char* kind : {"okglass", "custom", "tiantong"}) {
    server.db().execute(
        "INSERT INTO sys_role_menu (role_id, menu_id) SELECT ?, id FROM sys_menu WHERE name = ?",
        {storeRole, std::string("api/v1/order/") + kind + "/export"});
  }
  Client store1(server), store2(server), reviewer(server);
  store1.sign_in("store1");
  store2.sign_in("store2");
  reviewer.sign_in("reviewer");

  // Held as std::string so that == below compares text and + can build the paths.
  for (const std::string kind : {"okglass", "custom", "tiantong"}) {
    const json body = kind == "okglass"  ? okglassBody()
                      : kind == "custom" ? customBody()
                                         : partnerBody();
    const std::int64_t theirs = place(store1, server, kind, body);
    const std::int64_t mine = place(store2, server, kind, body);
    arrange(server, kind, theirs, "confirmed");

    const json rows = listRows(store2, kind);
    // ASSERT ends the test here on a wrong count, because at(0) on an empty list would throw.
    ASSERT_EQ(rows.size(), 1u) << kind;
    EXPECT_EQ(rows.at(0).at("id"), mine);
    EXPECT_EQ(listRows(reviewer, kind).size(), 2u) << kind;
    EXPECT_EQ(listRows(store2, kind, {{"deptName", "西湖"}}).size(), 0u) << kind;

    // Read through the reviewer, because rowOf gives store2 null for this order. The edit then
    // carries the real row of an existing order.
    json edit = rowOf(reviewer, kind, theirs);
    EXPECT_EQ(store2.put("order/" + kind + "/edit", edit).message(), "订单不存在") << kind;
    // The order is already confirmed, and the status machine refuses confirmed to deleted for
    // tiantong, for example. The expected answer is still the missing-order message, so the
    // refusal tells store2 nothing about the status.
    EXPECT_EQ(store2.put("order/" + kind + "/setStatus", {{"id", theirs}, {"status", "deleted"}})
                  .message(),
              "订单不存在")
        << kind;
    // All or nothing: the own order in the same request is not marked either.
    arrange(server, kind, mine, "confirmed");
    EXPECT_EQ(store2.put("order/" + kind + "/export", {{"ids", {mine, theirs}}}).message(),
              "订单不存在")
        << kind;
    // arrange left exported at 0 on both orders, so another value here would come from the export
    // request. The other store's row is read by the reviewer, since store2 would get null and at()
    // would throw.
    EXPECT_EQ(rowOf(store2, kind, mine).at("exported"), 0) << kind;
    EXPECT_EQ(rowOf(reviewer, kind, theirs).at("exported"), 0) << kind;
  }
  // The loop placed store1's tiantong order before store2's in an emptied table, so the smallest
  // id is taken as the foreign one.
  EXPECT_EQ(store2
                .del("order/tiantong/delete",
                     {{"ids", {server.db().scalar("SELECT MIN(id) FROM tiantong_order")}}})
                .message(),
            "订单不存在");
}

// The policy written down in server/README.md, per role and status.
TEST(OrderActions, FollowRoleAndStatus) {
  TestServer server;
  clearOrders(server);
  Client store1(server), store2(server), reviewer(server), admin(server);
  store1.sign_in("store1");
  store2.sign_in("store2");
  reviewer.sign_in("reviewer");
  admin.sign_in("admin");
  struct Case {
    const char* kind;
    const char* status;
    json store1Actions;  // the ordering store
    json reviewerActions;
    json adminActions;
  };
  // An explicit empty array: a default json is null and would not equal the [] of a row without
  // actions.
  const json none = json::array();
  // Arrays compare element by element, so the sequence of the buttons is checked as well. For a
  // pending okglass order the admin gets the store's and the reviewer's buttons together; for a
  // rejected one, just the store's.
  const std::vector<Case> cases{
      {"okglass",
       "pending",
       {"update_btn", "delete_btn"},
       {"confirm_btn", "reject_btn"},
       {"update_btn", "confirm_btn", "reject_btn", "delete_btn"}},
      {"okglass",
       "rejected",
       {"update_btn", "resubmit_btn", "delete_btn"},
       none,
       {"update_btn", "resubmit_btn", "delete_btn"}},
      {"okglass", "confirmed", none, none, none},
      {"okglass", "completed", none, none, none},
      {"custom",
       "pending",
       {"update_btn", "delete_btn"},
       {"confirm_btn", "reject_btn"},
       {"update_btn", "confirm_btn", "reject_btn", "delete_btn"}},
      {"custom", "processing", none, none, none},
      {"custom", "cancelled", none, none, none},
      {"tiantong",
       "rejected",
       {"update_btn", "resubmit_btn", "delete_btn"},
       none,
       {"update_btn", "resubmit_btn", "delete_btn"}},
      {"tiantong", "confirmed", none, none, none},
  };
  for (const Case& c : cases) {
    const json body = std::string(c.kind) == "okglass"  ? okglassBody()
                      : std::string(c.kind) == "custom" ? customBody()
                                                        : partnerBody();
    // Each case gets a new order, which a direct update then puts into its status, so cancelled
    // needs no walk through earlier moves.
    const std::int64_t id = place(store1, server, c.kind, body);
    arrange(server, c.kind, id, c.status);
    EXPECT_EQ(rowOf(store1, c.kind, id).at("actions"), c.store1Actions)
        << c.kind << " " << c.status;
    EXPECT_EQ(rowOf(reviewer, c.kind, id).at("actions"), c.reviewerActions)
        << c.kind << " " << c.status;
    EXPECT_EQ(rowOf(admin, c.kind, id).at("actions"), c.adminActions) << c.kind << " " << c.status;
    EXPECT_TRUE(rowOf(store2, c.kind, id).is_null()) << c.kind << " " << c.status;
  }
}

}  // namespace
}  // namespace lanxi::order::test
