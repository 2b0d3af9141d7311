// The change feed of the order lists: every accepted order change raises the version of its
// department and kind in its own transaction, a refused change raises nothing, each caller learns
// only the kinds of its data scope, a caller that is up to date learns of no kind, and every
// instance on one database answers alike.
#include <gtest/gtest.h>

#include <algorithm>

#include "order_test_support.hpp"

namespace lanxi::order::test {
namespace {

using testing::Client;
using testing::TestServer;

const std::vector<std::string> kKinds = {"okglass", "custom", "tiantong"};

json bodyOf(const std::string& kind) {
  return kind == "okglass" ? okglassBody() : kind == "custom" ? customBody() : partnerBody();
}

struct Changes {
  std::int64_t version = 0;
  std::vector<std::string> kinds;
};

Changes changesSince(Client& client, std::int64_t since) {
  const auto answer = client.get("order/changes", {{"since", since}});
  EXPECT_EQ(answer.code(), 0) << answer.message();
  if (answer.code() != 0) return {};
  return {answer.data().at("version").get<std::int64_t>(),
          answer.data().at("kinds").get<std::vector<std::string>>()};
}

using Kinds = std::vector<std::string>;

TEST(OrderChanges, EveryAcceptedTransitionRaisesTheVersionOfItsKind) {
  TestServer server;
  clearOrders(server);
  Client store(server), reviewer(server);
  store.sign_in("store1");
  reviewer.sign_in("reviewer");
  for (const std::string& kind : kKinds) {
    std::int64_t seen = changesSince(reviewer, 0).version;
    // Each step is one accepted change; after each the kind (and only it) has changed.
    const auto step = [&](const char* what) {
      const Changes now = changesSince(reviewer, seen);
      EXPECT_EQ(now.version, seen + 1) << kind << " " << what;
      EXPECT_EQ(now.kinds, Kinds{kind}) << kind << " " << what;
      EXPECT_EQ(changesSince(store, seen).kinds, Kinds{kind}) << kind << " " << what;
      seen = now.version;
    };
    const std::int64_t id = place(store, server, kind, bodyOf(kind));
    step("created");
    ASSERT_EQ(reviewer
                  .put("order/" + kind + "/setStatus",
                       {{"id", id}, {"status", "rejected"}, {"rejectReason", "降幅填写有误"}})
                  .code(),
              0);
    step("rejected");
    ASSERT_EQ(store.put("order/" + kind + "/edit", rowOf(store, kind, id)).code(), 0) << kind;
    step("edited");
    ASSERT_EQ(store.put("order/" + kind + "/setStatus", {{"id", id}, {"status", "pending"}}).code(),
              0);
    step("resubmitted");
    ASSERT_EQ(
        reviewer.put("order/" + kind + "/setStatus", {{"id", id}, {"status", "confirmed"}}).code(),
        0);
    step("confirmed");
    ASSERT_EQ(reviewer.put("order/" + kind + "/export", {{"ids", {id}}}).code(), 0);
    step("exported");

    // Refused changes raise nothing: a rejection without a reason, a move the status forbids.
    EXPECT_NE(reviewer
                  .put("order/" + kind + "/setStatus",
                       {{"id", id}, {"status", "rejected"}, {"rejectReason", "  "}})
                  .code(),
              0);
    EXPECT_NE(store.put("order/" + kind + "/setStatus", {{"id", id}, {"status", "pending"}}).code(),
              0);
    const Changes after = changesSince(reviewer, seen);
    EXPECT_EQ(after.version, seen) << kind;
    EXPECT_EQ(after.kinds, Kinds{}) << kind;
  }
}

TEST(OrderChanges, EachCallerLearnsOnlyTheKindsOfItsScope) {
  TestServer server;
  clearOrders(server);
  Client store1(server), store2(server), reviewer(server), admin(server);
  store1.sign_in("store1");
  store2.sign_in("store2");
  reviewer.sign_in("reviewer");
  admin.sign_in("admin");
  const std::int64_t start = changesSince(reviewer, 0).version;
  place(store1, server, "okglass", okglassBody());
  place(store2, server, "custom", customBody());
  place(store1, server, "tiantong", partnerBody());

  struct Case {
    Client* client;
    Kinds kinds;
  };
  const std::vector<Case> cases = {
      {&store1, {"okglass", "tiantong"}},
      {&store2, {"custom"}},
      {&reviewer, {"okglass", "custom", "tiantong"}},
      {&admin, {"okglass", "custom", "tiantong"}},
  };
  for (const Case& c : cases) {
    Changes changes = changesSince(*c.client, start);
    std::sort(changes.kinds.begin(), changes.kinds.end());
    Kinds expected = c.kinds;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(changes.kinds, expected);
    // Everyone reads the same clock; asking with it again names no kind.
    EXPECT_EQ(changes.version, start + 3);
    EXPECT_EQ(changesSince(*c.client, changes.version).kinds, Kinds{});
  }
  // A version from the future (a restored database) names every kind the caller lists.
  EXPECT_EQ(changesSince(store2, start + 100).kinds, (Kinds{"okglass", "custom", "tiantong"}));
}

TEST(OrderChanges, InstancesSharingTheDatabaseAnswerAlike) {
  TestServer first;
  clearOrders(first);
  // A second instance on the same database, as several servers behind one address.
  TestServer second([&](Settings& s) { s.database = first.settings().database; });
  Client storeOnFirst(first), storeOnSecond(second), reviewerOnFirst(first),
      reviewerOnSecond(second);
  storeOnFirst.sign_in("store1");
  storeOnSecond.sign_in("store1");
  reviewerOnFirst.sign_in("reviewer");
  reviewerOnSecond.sign_in("reviewer");
  const std::int64_t start = changesSince(reviewerOnFirst, 0).version;
  ASSERT_EQ(changesSince(reviewerOnSecond, 0).version, start);

  // Each instance takes one of the changes; both know of both.
  place(storeOnFirst, first, "okglass", okglassBody());
  place(storeOnSecond, second, "custom", customBody());
  for (Client* reviewer : {&reviewerOnFirst, &reviewerOnSecond}) {
    Changes changes = changesSince(*reviewer, start);
    std::sort(changes.kinds.begin(), changes.kinds.end());
    EXPECT_EQ(changes.version, start + 2);
    EXPECT_EQ(changes.kinds, (Kinds{"custom", "okglass"}));
    EXPECT_EQ(changesSince(*reviewer, start + 1).kinds, Kinds{"custom"});
  }
}

TEST(OrderChanges, NeedsTheRightToListAnOrderKind) {
  TestServer server;
  const std::int64_t storeRole =
      server.db().scalar("SELECT id FROM sys_role WHERE name = ?", {"加盟店"});
  server.db().execute(
      "DELETE FROM sys_role_menu WHERE role_id = ? AND menu_id IN (SELECT id FROM sys_menu WHERE "
      "name LIKE 'apiV1Order%List' OR name LIKE 'api/v1/order/%/list')",
      {storeRole});
  Client store(server), anonymous(server);
  store.sign_in("store1");
  EXPECT_EQ(store.get("order/changes", {{"since", 0}}).code(), 403);
  EXPECT_EQ(anonymous.get("order/changes", {{"since", 0}}).code(), 401);
}

}  // namespace
}  // namespace lanxi::order::test
