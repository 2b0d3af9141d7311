// An edit is made on the order as its form last read it, and only with values a store can
// choose: a form opened before someone else's save never overwrites it, and a custom order's
// product is one of the catalogue.
#include <gtest/gtest.h>

#include <vector>

#include "order_test_support.hpp"

namespace lanxi::order::test {
namespace {

using testing::Client;
using testing::TestServer;

constexpr const char* kChanged = "订单已被他人修改，请刷新后重试";

// One account on two PCs: the second saves a form filled before the first saved.
TEST(OrderEdits, AFormFilledBeforeAnotherSaveIsRefused) {
  TestServer server;
  clearOrders(server);
  Client first(server), second(server);
  first.sign_in("store1");
  second.sign_in("store1");
  for (const std::string kind : {"okglass", "custom", "tiantong"}) {
    const json body = kind == "okglass"  ? okglassBody()
                      : kind == "custom" ? customBody()
                                         : partnerBody();
    const std::int64_t id = place(first, server, kind, body);
    json mine = rowOf(first, kind, id);
    json theirs = rowOf(second, kind, id);
    ASSERT_EQ(mine.at("revision"), 0) << kind;

    mine["customerName"] = "第一台";
    ASSERT_EQ(first.put("order/" + kind + "/edit", mine).code(), 0) << kind;
    theirs["customerName"] = "第二台";
    theirs["notes"] = "旧草稿";
    const testing::Answer refused = second.put("order/" + kind + "/edit", theirs);
    EXPECT_EQ(refused.message(), kChanged) << kind;
    EXPECT_EQ(refused.code(), 409) << kind;
    json now = rowOf(first, kind, id);
    EXPECT_EQ(now.at("customerName"), "第一台") << kind;
    EXPECT_EQ(now.at("notes"), "") << kind;
    EXPECT_EQ(now.at("revision"), 1) << kind;

    // No edition named is no edition known.
    json unnamed = now;
    unnamed.erase("revision");
    unnamed["customerName"] = "无版本";
    EXPECT_EQ(second.put("order/" + kind + "/edit", unnamed).message(), kChanged) << kind;

    // Read again, the same edit goes through.
    json fresh = rowOf(second, kind, id);
    fresh["customerName"] = "第二台";
    ASSERT_EQ(second.put("order/" + kind + "/edit", fresh).code(), 0) << kind;
    EXPECT_EQ(rowOf(first, kind, id).at("customerName"), "第二台") << kind;
    EXPECT_EQ(rowOf(first, kind, id).at("revision"), 2) << kind;
    EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM order_event WHERE order_key = ? AND "
                                 "kind = ? AND action = 'edited'",
                                 {id, kind}),
              2)
        << kind;
  }
}

TEST(CustomOrders, TheProductComesFromTheCatalogueOnAddAndEdit) {
  TestServer server;
  clearOrders(server);
  Client store(server);
  store.sign_in("store1");
  const std::string refused = "产品不在订制片产品列表中，请从订制片下单选择产品";
  for (const std::string name :
       {"自拟产品", "<img src=x onerror=alert(1)>", " 视清晰-非球面", ""}) {
    json body = customBody({{"productName", name}});
    body["orderId"] = store.get("order/custom/preadd").data().at("orderId");
    const auto added = store.post("order/custom/add", body);
    EXPECT_EQ(added.message(), refused) << name;
  }
  EXPECT_EQ(listRows(store, "custom").size(), 0u);

  const std::int64_t id =
      place(store, server, "custom", customBody({{"productName", "视清晰-非球面"}}));
  json row = rowOf(store, "custom", id);
  row["productName"] = "<img src=x onerror=alert(1)>";
  EXPECT_EQ(store.put("order/custom/edit", row).message(), refused);
  EXPECT_EQ(rowOf(store, "custom", id).at("productName"), "视清晰-非球面");
  row["productName"] = "控焦星-周边离焦";
  EXPECT_EQ(store.put("order/custom/edit", row).code(), 0);
  EXPECT_EQ(rowOf(store, "custom", id).at("productName"), "控焦星-周边离焦");
}

}  // namespace
}  // namespace lanxi::order::test
