// The rules the server enforces whatever the client sends: field bounds, the status machine,
// the reject reason, concurrent reviewers and unique order numbers.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "db/db.hpp"
#include "order/shared/order_numbers.hpp"
#include "order_test_support.hpp"

namespace lanxi::order::test {
namespace {

using testing::Client;
using testing::TestServer;

// Sends faulty orders of all three kinds through the API, expects the exact text each time, and
// then checks that no list has gained a row.
TEST(OrderValidation, RefusalsNameTheFieldAndStoreNothing) {
  TestServer server;
  clearOrders(server);
  Client store(server);
  store.sign_in("store1");
  struct Case {
    const char* kind;
    json body;
    const char* refusal;
  };
  // The texts of 501 single-byte letters are one character over the limit of 500.
  const std::vector<Case> cases{
      {"okglass", okglassBody({{"reduction", -4.25}}), "降幅必须在-4到-0.25之间"},
      {"okglass", okglassBody({{"positioningArc", 42.3}}), "定位弧步长必须为0.25"},
      {"okglass", okglassBody({{"phone", "12812345678"}}),
       "联系电话格式不正确，请输入11位手机号码"},
      {"custom", customBody({{"rightEyeCylinder", 6.25}}), "右眼柱镜(CYL)必须在-6到+6之间"},
      {"custom", customBody({{"customerName", "王"}}), "客户姓名长度必须在 2 到 50 个字符之间"},
      {"tiantong", partnerBody({{"leftEyeDiameter", "12.0"}}),
       "左眼参数「直径」不在可选范围内: 12.0"},
      {"tiantong", partnerBody({{"age", 121}}), "年龄必须在1到120之间"},
      {"okglass", okglassBody({{"notes", std::string(501, 'n')}}), "备注不能超过500个字符"},
      {"custom", customBody({{"shippingAddress", std::string(501, 'a')}}),
       "收件地址不能超过500个字符"},
  };
  for (const Case& c : cases) {
    json body = c.body;
    // Each case gets a newly issued number, so a bad number cannot be the cause of the refusal.
    // Only the OK-lens number takes an eye digit, here 0 for the right eye.
    const std::string base =
        store.get(std::string("order/") + c.kind + "/preadd").data().at("orderId");
    body["orderId"] = std::string(c.kind) == "okglass" ? base + "0" : base;
    const auto answer = store.post(std::string("order/") + c.kind + "/add", body);
    EXPECT_EQ(answer.code(), 1) << c.refusal;
    EXPECT_EQ(answer.message(), c.refusal);
  }
  for (const char* kind : {"okglass", "custom", "tiantong"}) {
    EXPECT_EQ(listRows(store, kind).size(), 0u) << kind;
  }
  // The same bounds hold for a correction.
  const std::int64_t id = place(store, server, "okglass", okglassBody());
  json row = rowOf(store, "okglass", id);
  // Just above the limit of 11.6. The stored 10.6 must remain after the refused edit.
  row["orderDiameter"] = 11.7;
  EXPECT_EQ(store.put("order/okglass/edit", row).message(), "订片直径必须在9.6到11.6之间");
  EXPECT_DOUBLE_EQ(rowOf(store, "okglass", id).at("orderDiameter").get<double>(), 10.6);
}

TEST(OrderStatusChanges, FollowTheMachineAndTheRejectReasonRule) {
  TestServer server;
  clearOrders(server);
  Client store(server), reviewer(server), admin(server);
  store.sign_in("store1");
  reviewer.sign_in("reviewer");
  admin.sign_in("admin");
  const std::int64_t id = place(store, server, "okglass", okglassBody());
  // Sends a reason with each change, empty unless given, so the calls below also show that an
  // empty one matters only when rejecting.
  auto set = [&](Client& who, const char* status, const std::string& reason = "") {
    return who.put("order/okglass/setStatus",
                   {{"id", id}, {"status", status}, {"rejectReason", reason}});
  };
  auto statusNow = [&] {
    return server.db()
        .query_one("SELECT status FROM okglass_order WHERE id = ?", {id})
        ->str("status");
  };

  EXPECT_EQ(set(reviewer, "rejected", "   ").message(), "驳回原因不能为空");
  // U+3000 is the full-width space, which has to count as blank just like the ASCII one.
  EXPECT_EQ(set(reviewer, "rejected", "\u3000\u3000").message(), "驳回原因不能为空");
  std::string tooLong;
  for (int i = 0; i < 201; ++i) tooLong += "因";
  EXPECT_EQ(set(reviewer, "rejected", tooLong).message(), "驳回原因不能超过200个字符");
  EXPECT_EQ(statusNow(), "pending");
  // 因 takes three bytes in UTF-8, so substr(3) drops exactly one of the 201 characters. The limit
  // of 200 thus counts characters, not the 600 bytes.
  EXPECT_EQ(set(reviewer, "rejected", tooLong.substr(3)).code(), 0);  // exactly 200
  EXPECT_EQ(statusNow(), "rejected");

  // Illegal moves are refused even for the super administrator.
  EXPECT_EQ(set(admin, "confirmed").message(), "订单当前状态为「已驳回」，不能改为「已确认」");
  // A status reserved for the server gets its own refusal, different from the one for a move the
  // machine forbids.
  EXPECT_EQ(set(admin, "completed").message(), "订单状态「completed」只能由服务器设置");
  EXPECT_EQ(set(admin, "archived").message(), "订单状态「archived」只能由服务器设置");
  EXPECT_EQ(statusNow(), "rejected");
  ASSERT_EQ(set(store, "pending").code(), 0);
  ASSERT_EQ(set(admin, "confirmed").code(), 0);
  // Once confirmed, the order is closed to the store: it can neither delete it nor take it back to
  // pending.
  EXPECT_EQ(set(store, "deleted").message(), "订单当前状态为「已确认」，不能改为「已删除」");
  EXPECT_EQ(set(store, "pending").message(), "订单当前状态为「已确认」，不能改为「待确认」");
  // A store never reviews, not even its own pending order.
  const std::int64_t second = place(store, server, "okglass", okglassBody());
  // 403 is a missing permission. The machine itself would allow this move, since the order is
  // pending.
  EXPECT_EQ(store.put("order/okglass/setStatus", {{"id", second}, {"status", "confirmed"}}).code(),
            403);
  // Setting the status to deleted has the effect of the delete operation: the order disappears
  // from the list.
  ASSERT_EQ(store.put("order/okglass/setStatus", {{"id", second}, {"status", "deleted"}}).code(),
            0);
  EXPECT_TRUE(rowOf(store, "okglass", second).is_null());
}

// Two reviewers acting on the same pending order at once: exactly one wins, the other is
// refused, and the order holds the winner's status.
TEST(OrderStatusChanges, ConcurrentReviewersNeverBothSucceed) {
  TestServer server;
  clearOrders(server);
  Client store(server), first(server), second(server);
  store.sign_in("store1");
  first.sign_in("reviewer");
  second.sign_in("admin");
  // Two requests need not overlap in one try, so the race is repeated, with a new pending order
  // each round.
  for (int round = 0; round < 8; ++round) {
    const std::int64_t id = place(store, server, "custom", customBody());
    testing::Answer confirmed, rejected;
    std::atomic<int> ready{0};
    // Each thread reports in and spins until the other has too, so that the requests go out as
    // close together as possible. ready is created anew in each round because it is not reset.
    // Each answer is written by one thread and read after both joins, so it needs no lock.
    auto race = [&](Client& who, testing::Answer& out, json body) {
      ++ready;
      while (ready.load() < 2) std::this_thread::yield();
      out = who.put("order/custom/setStatus", body);
    };
    // std::thread copies its arguments; std::ref lets the lambda use the real client and fill in
    // the real answer.
    std::thread a(race, std::ref(first), std::ref(confirmed),
                  json{{"id", id}, {"status", "confirmed"}});
    std::thread b(race, std::ref(second), std::ref(rejected),
                  json{{"id", id}, {"status", "rejected"}, {"rejectReason", "重复订单"}});
    a.join();
    b.join();
    ASSERT_EQ((confirmed.code() == 0) + (rejected.code() == 0), 1)
        << confirmed.message() << " / " << rejected.message();
    const testing::Answer& loser = confirmed.code() == 0 ? rejected : confirmed;
    // Code 1, not 403: both users may review, and the loser is refused because the order is no
    // longer pending.
    EXPECT_EQ(loser.code(), 1);
    const std::string status =
        server.db().query_one("SELECT status FROM custom_order WHERE id = ?", {id})->str("status");
    EXPECT_EQ(status, confirmed.code() == 0 ? "confirmed" : "rejected");
  }
}

// A number is taken only as issued: by its department, unused, with its eye digit. Forged dates
// or sequences, and numbers issued to another store, are refused.
TEST(OrderNumbers, AddTakesOnlyANumberIssuedToTheCallersDepartment) {
  TestServer server;
  clearOrders(server);
  Client store1(server), store2(server);
  store1.sign_in("store1");
  store2.sign_in("store2");
  struct Kind {
    const char* name;
    json body;
    const char* eye;  // the eye digit an OK-lens number ends in
  };
  std::string okglassBase;
  // An OK-lens number needs its eye digit before it can be judged as issued or not; the other
  // kinds use the number as it stands, hence the empty suffix.
  for (const Kind& kind : {Kind{"okglass", okglassBody(), "0"}, Kind{"custom", customBody(), ""},
                           Kind{"tiantong", partnerBody(), ""}}) {
    SCOPED_TRACE(kind.name);
    const std::string add = std::string("order/") + kind.name + "/add";
    const std::string base =
        store1.get(std::string("order/") + kind.name + "/preadd").data().at("orderId");
    if (std::string(kind.name) == "okglass") okglassBase = base;
    // A number is a two-letter prefix, eight date digits and the sequence. OK20260101999999 splits
    // into OK, 20260101 and 999999, so the sequence starts at position 10.
    const std::string prefix = base.substr(0, 2), sequence = base.substr(10);
    const auto with = [&](const std::string& number) {
      json body = kind.body;
      body["orderId"] = number + kind.eye;
      return body;
    };
    // An old date, an impossible date, and the right date with an extra zero before the sequence.
    // The last keeps the sequence's numeric value and must still be refused.
    for (const std::string& forged :
         {prefix + "19990101" + sequence, prefix + "99999999" + sequence,
          base.substr(0, 10) + "0" + sequence}) {
      EXPECT_EQ(store1.post(add, with(forged)).message(), "订单号无效，请重新获取订单号") << forged;
    }
    // store2 has to try before store1 uses the number; afterwards the refusal could be due to the
    // number being taken.
    EXPECT_EQ(store2.post(add, with(base)).message(), "订单号无效，请重新获取订单号");
    ASSERT_EQ(store1.post(add, with(base)).code(), 0);
    EXPECT_EQ(store1.post(add, with(base)).message(), "订单号已被使用，请重新获取订单号");
  }
  // The other eye of an OK-lens customer shares the base number, for the same store only.
  json left = okglassBody({{"orderId", okglassBase + "1"}, {"eyeSide", "L"}});
  EXPECT_EQ(store2.post("order/okglass/add", left).message(), "订单号无效，请重新获取订单号");
  EXPECT_EQ(store1.post("order/okglass/add", left).code(), 0);
  // One row for each eye: the refused adds left nothing behind.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM okglass_order"), 2);
}

// Each connection stands for a server instance sharing the database.
TEST(OrderNumbers, StayUniqueAcrossConcurrentIssuers) {
  TestServer server;
  constexpr int kPerIssuer = 40;
  // Sized before the threads start, so the references they hold stay valid. Each thread appends to
  // its own list, which needs no lock.
  std::vector<std::vector<std::string>> issued(3);
  std::vector<std::thread> issuers;
  for (auto& numbers : issued) {
    issuers.emplace_back([&server, &numbers] {
      auto connection = db::open(server.settings().database_url());
      for (int i = 0; i < kPerIssuer; ++i) {
        // Issuers can collide in the database, so a retryable error starts again with a new
        // transaction. After 21 failed tries the next failure is rethrown, and an exception
        // leaving a thread ends the test program.
        for (int attempt = 0;; ++attempt) {
          try {
            db::Transaction tx(*connection);
            std::string number = issueOrderNumber(*connection, OrderKind::Tiantong, 1);
            tx.commit();
            // Recorded after the commit, so a number whose transaction failed is not counted as
            // issued.
            numbers.push_back(std::move(number));
            break;
          } catch (const db::Error& e) {
            if (!e.retryable() || attempt > 20) throw;
          }
        }
      }
    });
  }
  for (auto& t : issuers) t.join();
  std::set<std::string> distinct;
  for (const auto& numbers : issued) distinct.insert(numbers.begin(), numbers.end());
  // 3 issuers with 40 numbers each make 120; a number issued twice would collapse in the set and
  // lower the count.
  EXPECT_EQ(distinct.size(), 3u * kPerIssuer);
}

}  // namespace
}  // namespace lanxi::order::test
