// Shipments from the maker to the store: the reviewer records them (many at once, all or
// nothing, correctable until received), the ordering store confirms receipt, each with its history
// event and a feed change in the operation's transaction; orders that wait past their kind's days
// are flagged and filtered.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "order_test_support.hpp"
#include "util/clock.hpp"

namespace lanxi::order::test {
namespace {

using testing::Client;
using testing::ClockShift;
using testing::TestServer;

const std::vector<std::string> kKinds = {"okglass", "custom", "tiantong"};

json bodyOf(const std::string& kind) {
  return kind == "okglass" ? okglassBody() : kind == "custom" ? customBody() : partnerBody();
}

std::string today() { return util::now_text().substr(0, 10); }

std::string orderNumber(TestServer& server, const std::string& kind, std::int64_t id) {
  return server.db()
      .query_one("SELECT order_id FROM " + kind + "_order WHERE id = ?", {id})
      ->str("order_id");
}

// An order of store1, confirmed and exported by the reviewer through the API.
std::int64_t exportedOrder(TestServer& server, Client& store, Client& reviewer,
                           const std::string& kind) {
  const std::int64_t id = place(store, server, kind, bodyOf(kind));
  EXPECT_EQ(
      reviewer.put("order/" + kind + "/setStatus", {{"id", id}, {"status", "confirmed"}}).code(),
      0);
  EXPECT_EQ(reviewer.put("order/" + kind + "/export", {{"ids", {id}}}).code(), 0);
  return id;
}

json item(const std::string& orderId, const std::string& trackingNo = "SF1234567890",
          const std::string& date = "") {
  return {{"orderId", orderId},
          {"courier", "顺丰"},
          {"trackingNo", trackingNo},
          {"shippedDate", date.empty() ? today() : date}};
}

// The events of an order's history after its export, as "action reason".
std::vector<std::string> laterEvents(Client& client, const std::string& kind, std::int64_t id) {
  const auto history = client.get("order/" + kind + "/history", {{"id", id}});
  EXPECT_EQ(history.code(), 0) << history.message();
  std::vector<std::string> events;
  bool afterExport = false;
  for (const json& e : history.data().at("list")) {
    if (afterExport) {
      events.push_back(e.at("action").get<std::string>() + " " +
                       (e.at("reason").is_null() ? "" : e.at("reason").get<std::string>()));
    }
    afterExport = afterExport || e.at("action") == "exported";
  }
  return events;
}

std::vector<std::string> feedKinds(Client& client, const json& since) {
  const auto answer = client.get("order/changes", {{"since", since}});
  EXPECT_EQ(answer.code(), 0) << answer.message();
  return answer.data().at("kinds").get<std::vector<std::string>>();
}

json feedShipped(Client& client, const json& since) {
  return client.get("order/changes", {{"since", since}}).data().at("shipped");
}

json feedVersion(Client& client) {
  return client.get("order/changes", {{"since", 0}}).data().at("version");
}

TEST(Shipments, ReviewerShipsCorrectsAndTheStoreReceivesEachKind) {
  TestServer server;
  clearOrders(server);
  Client store(server), otherStore(server), reviewer(server);
  store.sign_in("store1");
  otherStore.sign_in("store2");
  reviewer.sign_in("reviewer");
  for (const std::string& kind : kKinds) {
    const std::int64_t id = exportedOrder(server, store, reviewer, kind);
    const std::string number = orderNumber(server, kind, id);
    EXPECT_TRUE(rowOf(store, kind, id).at("shipment").is_null()) << kind;

    json seen = feedVersion(store);
    const json reviewerSeen = feedVersion(reviewer);
    const auto shipped = reviewer.put("order/" + kind + "/ship", {{"items", {item(number)}}});
    ASSERT_EQ(shipped.code(), 0) << kind << " " << shipped.message();
    EXPECT_EQ(feedKinds(store, seen), std::vector<std::string>{kind});
    // The store hears of the shipment from the feed; the reviewer, who recorded it, does not.
    EXPECT_EQ(
        feedShipped(store, seen),
        json::array(
            {{{"kind", kind}, {"id", id}, {"orderId", number}, {"reason", "顺丰 SF1234567890"}}}))
        << kind;
    EXPECT_EQ(feedShipped(reviewer, reviewerSeen), json::array()) << kind;
    json row = rowOf(store, kind, id);
    EXPECT_EQ(row.at("shipment"), json({{"courier", "顺丰"},
                                        {"trackingNo", "SF1234567890"},
                                        {"shippedDate", today()},
                                        {"shippedBy", "审核专员"},
                                        {"receivedTime", nullptr},
                                        {"receivedBy", nullptr}}))
        << kind;
    EXPECT_EQ(row.at("overdue"), nullptr);
    EXPECT_EQ(row.at("actions"), json({"receive_btn"})) << kind;
    // Only the ordering store confirms receipt; the reviewer has no such button.
    EXPECT_EQ(rowOf(reviewer, kind, id).at("actions"), json::array()) << kind;

    // A correction by key, until the order is received.
    json corrected = item("", "YT9876543210");
    corrected.erase("orderId");
    corrected["id"] = id;
    corrected["courier"] = "圆通";
    ASSERT_EQ(reviewer.put("order/" + kind + "/ship", {{"items", {corrected}}}).code(), 0);
    EXPECT_EQ(rowOf(store, kind, id).at("shipment").at("trackingNo"), "YT9876543210");

    EXPECT_EQ(otherStore.put("order/" + kind + "/receive", {{"ids", {id}}}).message(),
              "订单不存在。未作任何修改")
        << kind;
    seen = feedVersion(reviewer);
    ASSERT_EQ(store.put("order/" + kind + "/receive", {{"ids", {id, id}}}).code(), 0) << kind;
    EXPECT_EQ(feedKinds(reviewer, seen), std::vector<std::string>{kind});
    row = rowOf(store, kind, id);
    EXPECT_EQ(row.at("shipment").at("receivedBy"), "西湖店") << kind;
    EXPECT_TRUE(row.at("shipment").at("receivedTime").is_string());
    EXPECT_EQ(row.at("actions"), json::array());
    EXPECT_EQ(laterEvents(store, kind, id),
              (std::vector<std::string>{"shipped 顺丰 SF1234567890",
                                        "shipmentCorrected 圆通 YT9876543210", "received "}))
        << kind;

    // Received: neither shipped again nor received twice.
    EXPECT_EQ(reviewer.put("order/" + kind + "/ship", {{"items", {item(number)}}}).message(),
              "第 1 行（订单 " + number + "）：已签收，不能再修改发货信息。未作任何修改");
    EXPECT_EQ(store.put("order/" + kind + "/receive", {{"ids", {id}}}).message(),
              "订单 " + number + " 已确认收货。未作任何修改");
  }
}

TEST(Shipments, ACorrectionRecordsTheChangedFields) {
  TestServer server;
  clearOrders(server);
  Client store(server), reviewer(server);
  store.sign_in("store1");
  reviewer.sign_in("reviewer");
  const std::int64_t id = exportedOrder(server, store, reviewer, "okglass");
  const std::string number = orderNumber(server, "okglass", id);
  ASSERT_EQ(
      reviewer.put("order/okglass/ship", {{"items", {item(number, "SF1", "2027-01-02")}}}).code(),
      0);
  ASSERT_EQ(
      reviewer.put("order/okglass/ship", {{"items", {item(number, "SF2", "2027-01-02")}}}).code(),
      0);
  const auto history = store.get("order/okglass/history", {{"id", id}});
  const json last = history.data().at("list").back();
  EXPECT_EQ(last.at("action"), "shipmentCorrected");
  EXPECT_EQ(last.at("changes"), json::parse(R"([{"field":"trackingNo","old":"SF1","new":"SF2"}])"));
}

// One bad line refuses the whole list: nothing is shipped, no event written, the feed unmoved.
TEST(Shipments, ABadLineRefusesTheWholeListAndLeavesNothing) {
  TestServer server;
  clearOrders(server);
  Client store(server), reviewer(server);
  store.sign_in("store1");
  reviewer.sign_in("reviewer");
  const std::int64_t good = exportedOrder(server, store, reviewer, "okglass");
  const std::string goodNumber = orderNumber(server, "okglass", good);
  const std::int64_t pending = place(store, server, "okglass", okglassBody());
  const std::int64_t confirmed = place(store, server, "okglass", okglassBody());
  ASSERT_EQ(
      reviewer.put("order/okglass/setStatus", {{"id", confirmed}, {"status", "confirmed"}}).code(),
      0);
  const std::string pendingNumber = orderNumber(server, "okglass", pending);
  const std::string confirmedNumber = orderNumber(server, "okglass", confirmed);

  struct Case {
    json bad;
    std::string refusal;
  };
  const Case cases[] = {
      {item(pendingNumber), "第 2 行（订单 " + pendingNumber + "）：不是已确认的订单，不能发货"},
      {item(confirmedNumber), "第 2 行（订单 " + confirmedNumber + "）：尚未导出，不能发货"},
      {item("OK2099"), "第 2 行（订单 OK2099）：订单不存在"},
      {item(goodNumber), "第 2 行（订单 " + goodNumber + "）：订单重复"},
      {item(goodNumber, "SF1", "2027-02-30"),
       "第 2 行（订单 " + goodNumber + "）：发货日期格式不正确（应为 YYYY-MM-DD）"},
      {item(goodNumber, "SF1", "2999-01-01"),
       "第 2 行（订单 " + goodNumber + "）：发货日期不能晚于今天"},
      {item(goodNumber, "SF 1"), "第 2 行（订单 " + goodNumber +
                                     "）：快递单号只能由字母、数字和连字符组成，且不超过40个字符"},
      {json{{"orderId", goodNumber},
            {"courier", "　"},
            {"trackingNo", "SF1"},
            {"shippedDate", "2027-01-01"}},
       "第 2 行（订单 " + goodNumber + "）：快递公司不能为空"},
  };
  const json seen = feedVersion(store);
  for (const Case& c : cases) {
    const auto answer = reviewer.put("order/okglass/ship", {{"items", {item(goodNumber), c.bad}}});
    EXPECT_EQ(answer.message(), c.refusal + "。未作任何修改") << c.bad.dump();
  }
  EXPECT_TRUE(rowOf(store, "okglass", good).at("shipment").is_null());
  EXPECT_EQ(laterEvents(store, "okglass", good), std::vector<std::string>{});
  EXPECT_EQ(feedKinds(store, seen), std::vector<std::string>{});

  // The check answers each line's verdict and writes nothing either.
  const auto checked = reviewer.put(
      "order/okglass/ship",
      {{"check", true}, {"items", {item(goodNumber), item(pendingNumber), item("OK2099")}}});
  ASSERT_EQ(checked.code(), 0) << checked.message();
  EXPECT_EQ(
      checked.data().at("items"),
      json::parse(R"([{"orderId":")" + goodNumber + R"(","refusal":"","id":)" +
                  std::to_string(good) + R"(,"corrects":false},{"orderId":")" + pendingNumber +
                  R"(","refusal":"不是已确认的订单，不能发货","id":)" + std::to_string(pending) +
                  R"(,"corrects":false},{"orderId":"OK2099","refusal":"订单不存在",)"
                  R"("id":null,"corrects":false}])"));
  EXPECT_TRUE(rowOf(store, "okglass", good).at("shipment").is_null());

  // Receipt: one unshipped order among the ids refuses them all.
  ASSERT_EQ(reviewer.put("order/okglass/ship", {{"items", {item(goodNumber)}}}).code(), 0);
  const std::int64_t unshipped = exportedOrder(server, store, reviewer, "okglass");
  EXPECT_EQ(store.put("order/okglass/receive", {{"ids", {good, unshipped}}}).message(),
            "订单 " + orderNumber(server, "okglass", unshipped) +
                " 尚未发货，不能确认收货。未作任何修改");
  EXPECT_TRUE(rowOf(store, "okglass", good).at("shipment").at("receivedTime").is_null());
}

TEST(Shipments, EachOperationNeedsItsPermission) {
  TestServer server;
  clearOrders(server);
  Client store(server), reviewer(server), admin(server);
  store.sign_in("store1");
  reviewer.sign_in("reviewer");
  admin.sign_in("admin");
  const std::int64_t id = exportedOrder(server, store, reviewer, "custom");
  const std::string number = orderNumber(server, "custom", id);
  EXPECT_EQ(store.put("order/custom/ship", {{"items", {item(number)}}}).code(), 403);
  ASSERT_EQ(reviewer.put("order/custom/ship", {{"items", {item(number)}}}).code(), 0);
  EXPECT_EQ(reviewer.put("order/custom/receive", {{"ids", {id}}}).code(), 403);
  // The super administrator may confirm receipt for any store.
  EXPECT_EQ(admin.put("order/custom/receive", {{"ids", {id}}}).code(), 0);
}

// The operators' gauge of one kind as scraped: "ship receive".
std::string overdueGauge(TestServer& server, const std::string& kind) {
  httplib::Client http("127.0.0.1", server.port());
  const auto scraped = http.Get("/metrics", {{"Authorization", "Bearer shipment-scrape-token"}});
  EXPECT_TRUE(scraped && scraped->status == 200);
  if (!scraped) return {};
  std::string figures;
  for (const char* stage : {"ship", "receive"}) {
    const std::string key = "lanxi_orders_overdue{kind=\"" + kind + "\",stage=\"" + stage + "\"} ";
    const auto at = scraped->body.find(key);
    if (at == std::string::npos) return "missing";
    const auto end = scraped->body.find('\n', at);
    figures +=
        (figures.empty() ? "" : " ") + scraped->body.substr(at + key.size(), end - at - key.size());
  }
  return figures;
}

TEST(Shipments, OrdersPastTheirDaysAreFlaggedAndFiltered) {
  TestServer server([](Settings& s) { s.metrics_token = "shipment-scrape-token"; });
  clearOrders(server);
  Client store(server), reviewer(server);
  store.sign_in("store1");
  reviewer.sign_in("reviewer");
  const std::int64_t waiting = exportedOrder(server, store, reviewer, "okglass");
  const std::int64_t shipped = exportedOrder(server, store, reviewer, "okglass");
  const std::int64_t received = exportedOrder(server, store, reviewer, "okglass");
  const std::int64_t unexported = place(store, server, "okglass", okglassBody());
  ASSERT_EQ(
      reviewer.put("order/okglass/setStatus", {{"id", unexported}, {"status", "confirmed"}}).code(),
      0);
  ASSERT_EQ(reviewer
                .put("order/okglass/ship", {{"items",
                                             {item(orderNumber(server, "okglass", shipped)),
                                              item(orderNumber(server, "okglass", received))}}})
                .code(),
            0);
  ASSERT_EQ(store.put("order/okglass/receive", {{"ids", {received}}}).code(), 0);

  const auto keys = [&](Client& client, const std::string& state) {
    std::vector<std::int64_t> ids;
    for (const json& row : listRows(client, "okglass", {{"shipState", state}})) {
      ids.push_back(row.at("id"));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  using Ids = std::vector<std::int64_t>;
  EXPECT_EQ(keys(store, "unshipped"), Ids{waiting});
  EXPECT_EQ(keys(store, "shipped"), Ids{shipped});
  EXPECT_EQ(keys(store, "received"), Ids{received});
  EXPECT_EQ(keys(store, "overdue"), Ids{});
  EXPECT_EQ(overdueGauge(server, "okglass"), "0 0");
  EXPECT_EQ(store.get("order/okglass/list", {{"shipState", "lost"}}).message(),
            "发货状态无效: lost");

  {
    // Six days on, the shipped order is past its 5 days; the export not yet past its 14.
    ClockShift later(6 * 86400);
    Client storeLater(server);
    storeLater.sign_in("store1");
    EXPECT_EQ(keys(storeLater, "overdue"), Ids{shipped});
    EXPECT_EQ(rowOf(storeLater, "okglass", shipped).at("overdue"), "receive");
    EXPECT_EQ(rowOf(storeLater, "okglass", waiting).at("overdue"), nullptr);
    EXPECT_EQ(overdueGauge(server, "okglass"), "0 1");
  }
  {
    ClockShift later(15 * 86400);
    Client reviewerLater(server);
    reviewerLater.sign_in("reviewer");
    EXPECT_EQ(keys(reviewerLater, "overdue"), (Ids{waiting, shipped}));
    EXPECT_EQ(rowOf(reviewerLater, "okglass", waiting).at("overdue"), "ship");
    const auto listed = reviewerLater.get("order/okglass/list", {{"shipState", "overdue"}});
    EXPECT_EQ(listed.data().at("total"), 2);
    // With filters before and after it (their parameters on either side of its own), the total
    // is still the sum of the two stages' counts.
    const auto filtered =
        reviewerLater.get("order/okglass/list", {{"shipState", "overdue"},
                                                 {"orderStatus", "confirmed"},
                                                 {"startDate", "2000-01-01 00:00:00"}});
    EXPECT_EQ(filtered.data().at("total"), 2);
    EXPECT_EQ(filtered.data().at("orderList").size(), 2u);
    const auto none = reviewerLater.get("order/okglass/list",
                                        {{"shipState", "overdue"}, {"orderStatus", "pending"}});
    EXPECT_EQ(none.data().at("total"), 0);
    EXPECT_EQ(overdueGauge(server, "okglass"), "1 1");
    EXPECT_EQ(overdueGauge(server, "custom"), "0 0");
    // The kind's days are a parameter: at 30 days to ship the export is no longer late.
    server.db().execute(
        "UPDATE sys_config SET config_value = '30' WHERE config_key = 'order.okglass.shipDays'");
    EXPECT_EQ(keys(reviewerLater, "overdue"), Ids{shipped});
  }
}

// The demonstration orders that are exported wait for the maker like orders exported through
// the client.
TEST(Shipments, ExportedDemonstrationOrdersWaitForTheMaker) {
  TestServer server;
  Client reviewer(server);
  reviewer.sign_in("reviewer");
  for (const std::string& kind : kKinds) {
    const db::Rows exported = server.db().query(
        "SELECT id FROM " + kind + "_order WHERE exported = 1 AND status = 'confirmed'");
    ASSERT_FALSE(exported.empty()) << kind;
    const auto waiting = reviewer.get("order/" + kind + "/list", {{"shipState", "unshipped"}});
    EXPECT_EQ(waiting.data().at("total"), exported.size()) << kind;
  }
}

}  // namespace
}  // namespace lanxi::order::test
