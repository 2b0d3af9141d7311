// The change feed of the order lists: every accepted order change moves the version of its
// department and kind in its own transaction, a refused change moves nothing, each caller learns
// only the kinds and notices of its data scope and its version moves only with them, a caller
// that is up to date learns of nothing, and every instance on one database answers alike.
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

using Kinds = std::vector<std::string>;

// One answer of the feed. `pending` maps a kind to a number of orders and `rejected` is a list of
// notices; both stay JSON so that they can be compared whole. `version` is handed back as `since`
// and never taken apart.
struct Feed {
  json version;
  Kinds kinds;
  json pending;
  json rejected;
  bool truncated = false;
};

// The feed's answer to `since` (none when null), its kinds sorted.
Feed feedOf(Client& client, const json& since = nullptr) {
  json query = json::object();
  // A null `since` is left out of the query altogether, which makes it a first question.
  if (!since.is_null()) query["since"] = since;
  const auto answer = client.get("order/changes", query);
  EXPECT_EQ(answer.code(), 0) << answer.message();
  // A failed call is reported above and gives an empty Feed, so the caller's comparisons fail too
  // instead of reading fields the answer lacks.
  if (answer.code() != 0) return {};
  const json& data = answer.data();
  Feed feed{data.at("version"), data.at("kinds").get<Kinds>(), data.at("pending"),
            data.at("rejected"), data.at("truncated").get<bool>()};
  // The order of the kinds in the answer is not tested, so expected lists have to be written in
  // alphabetical order.
  std::sort(feed.kinds.begin(), feed.kinds.end());
  return feed;
}

// The notice expected for one rejected order, its number read from the database. The order must
// exist, as the row is used without a check.
json rejection(const std::string& kind, std::int64_t id, TestServer& server,
               const std::string& reason) {
  return {{"kind", kind},
          {"id", id},
          {"orderId", server.db()
                          .query_one("SELECT order_id FROM " + kind + "_order WHERE id = ?", {id})
                          ->str("order_id")},
          {"reason", reason}};
}

TEST(OrderChanges, EveryAcceptedTransitionMovesTheVersionOfItsKindWithItsNotice) {
  TestServer server;
  clearOrders(server);
  Client store(server), reviewer(server);
  store.sign_in("store1");
  reviewer.sign_in("reviewer");
  for (const std::string& kind : kKinds) {
    // Read anew for each kind, so the changes made for the kind before it do not count in this
    // round.
    json seenByReviewer = feedOf(reviewer).version;
    json seenByStore = feedOf(store).version;
    // Each step is one accepted change; after each the kind (and only it) has changed for both,
    // the reviewer hears of orders to review, the store of its rejections.
    const auto step = [&](const char* what, const json& pending, const json& rejected) {
      const Feed toReviewer = feedOf(reviewer, seenByReviewer);
      const Feed toStore = feedOf(store, seenByStore);
      EXPECT_NE(toReviewer.version, seenByReviewer) << kind << " " << what;
      EXPECT_EQ(toReviewer.kinds, Kinds{kind}) << kind << " " << what;
      EXPECT_EQ(toStore.kinds, Kinds{kind}) << kind << " " << what;
      EXPECT_EQ(toReviewer.pending, pending) << kind << " " << what;
      EXPECT_EQ(toStore.pending, json::object()) << kind << " " << what;
      EXPECT_EQ(toStore.rejected, rejected) << kind << " " << what;
      EXPECT_EQ(toReviewer.rejected, rejected) << kind << " " << what;
      // Both callers move on to the version just read. The next step then sees only its own
      // change, so call `step` once after each change and never after two.
      seenByReviewer = toReviewer.version;
      seenByStore = toStore.version;
    };
    const json none = json::object();
    const json noRejection = json::array();
    const std::int64_t id = place(store, server, kind, bodyOf(kind));
    // A new order waits for review at once, so the reviewer is told of one.
    step("created", {{kind, 1}}, noRejection);
    ASSERT_EQ(reviewer
                  .put("order/" + kind + "/setStatus",
                       {{"id", id}, {"status", "rejected"}, {"rejectReason", "降幅填写有误"}})
                  .code(),
              0);
    step("rejected", none, json::array({rejection(kind, id, server, "降幅填写有误")}));
    // Sends the listed row back as it is; an accepted edit moves the version even when nothing in
    // it differs. The order is still rejected afterwards, but the rejection is not announced a
    // second time.
    ASSERT_EQ(store.put("order/" + kind + "/edit", rowOf(store, kind, id)).code(), 0) << kind;
    step("edited", none, noRejection);
    ASSERT_EQ(store.put("order/" + kind + "/setStatus", {{"id", id}, {"status", "pending"}}).code(),
              0);
    // Coming back to pending counts like a new order.
    step("resubmitted", {{kind, 1}}, noRejection);
    ASSERT_EQ(
        reviewer.put("order/" + kind + "/setStatus", {{"id", id}, {"status", "confirmed"}}).code(),
        0);
    step("confirmed", none, noRejection);
    ASSERT_EQ(reviewer.put("order/" + kind + "/export", {{"ids", {id}}}).code(), 0);
    step("exported", none, noRejection);

    // Refused changes move nothing: a rejection without a reason, a move the status forbids.
    EXPECT_NE(reviewer
                  .put("order/" + kind + "/setStatus",
                       {{"id", id}, {"status", "rejected"}, {"rejectReason", "  "}})
                  .code(),
              0);
    // The order has been confirmed and exported by now, so its store cannot send it to review
    // again.
    EXPECT_NE(store.put("order/" + kind + "/setStatus", {{"id", id}, {"status", "pending"}}).code(),
              0);
    const Feed after = feedOf(reviewer, seenByReviewer);
    EXPECT_EQ(after.version, seenByReviewer) << kind;
    EXPECT_EQ(after.kinds, Kinds{}) << kind;
  }
}

TEST(OrderChanges, EachCallerLearnsOnlyItsScopeAndItsVersionMovesOnlyWithIt) {
  TestServer server;
  clearOrders(server);
  Client store1(server), store2(server), reviewer(server), admin(server);
  store1.sign_in("store1");
  store2.sign_in("store2");
  reviewer.sign_in("reviewer");
  admin.sign_in("admin");
  // Every caller's version is taken before the first order, so each is later asked about the same
  // stretch of changes.
  const json start1 = feedOf(store1).version, start2 = feedOf(store2).version,
             startReviewer = feedOf(reviewer).version, startAdmin = feedOf(admin).version;
  // store2's orders, one of them rejected: nothing of it reaches store1, not even its version.
  const std::int64_t custom = place(store2, server, "custom", customBody());
  place(store2, server, "okglass", okglassBody());
  ASSERT_EQ(reviewer
                .put("order/custom/setStatus",
                     {{"id", custom}, {"status", "rejected"}, {"rejectReason", "参数有误"}})
                .code(),
            0);
  // Asking with its old version gives the first store that same version back, so it cannot even
  // tell that another store was active.
  const Feed untouched = feedOf(store1, start1);
  EXPECT_EQ(untouched.version, start1);
  EXPECT_EQ(untouched.kinds, Kinds{});
  EXPECT_EQ(untouched.rejected, json::array());
  place(store1, server, "tiantong", partnerBody());

  struct Case {
    Client* client;
    json since;
    Kinds kinds;
    json pending;
    std::size_t rejections;
  };
  // The second store's custom order was already rejected but still counts as pending for the
  // reviewer and the admin. The number tells how many orders came up for review since the version,
  // not how many still wait. The stores get no such number, and only the second one hears of the
  // rejection.
  const std::vector<Case> cases = {
      {&store1, start1, {"tiantong"}, json::object(), 0},
      {&store2, start2, {"custom", "okglass"}, json::object(), 1},
      {&reviewer,
       startReviewer,
       {"custom", "okglass", "tiantong"},
       {{"custom", 1}, {"okglass", 1}, {"tiantong", 1}},
       1},
      {&admin,
       startAdmin,
       {"custom", "okglass", "tiantong"},
       {{"custom", 1}, {"okglass", 1}, {"tiantong", 1}},
       1},
  };
  for (const Case& c : cases) {
    const Feed feed = feedOf(*c.client, c.since);
    EXPECT_EQ(feed.kinds, c.kinds);
    EXPECT_EQ(feed.pending, c.pending);
    EXPECT_EQ(feed.rejected.size(), c.rejections);
    // Asking with the answer's version again names nothing.
    const Feed again = feedOf(*c.client, feed.version);
    // With nothing new the version stays the same, so a caller may ask again as often as it likes.
    EXPECT_EQ(again.version, feed.version);
    EXPECT_EQ(again.kinds, Kinds{});
    EXPECT_EQ(again.pending, json::object());
    EXPECT_EQ(again.rejected, json::array());
  }
}

TEST(OrderChanges, AReviewerCountsPendingOrdersOnlyOfTheKindsItMayReview) {
  TestServer server;
  clearOrders(server);
  const std::int64_t reviewerRole =
      server.db().scalar("SELECT id FROM sys_role WHERE name = ?", {"审核员"});
  // Takes away the right to review custom orders but leaves the right to list them. The check that
  // a row was deleted keeps the test from passing for nothing if the menu entry gets another name.
  ASSERT_GT(server.db().execute("DELETE FROM sys_role_menu WHERE role_id = ? AND menu_id IN "
                                "(SELECT id FROM sys_menu WHERE name = ?)",
                                {reviewerRole, "api/v1/order/custom/setStatus"}),
            0);
  Client store(server), reviewer(server);
  store.sign_in("store1");
  reviewer.sign_in("reviewer");
  const json start = feedOf(reviewer).version;
  place(store, server, "custom", customBody());
  place(store, server, "okglass", okglassBody());
  place(store, server, "okglass", okglassBody());
  const Feed feed = feedOf(reviewer, start);
  // Custom orders still show as changed, because the reviewer may list them; only the number below
  // leaves them out.
  EXPECT_EQ(feed.kinds, (Kinds{"custom", "okglass"}));
  EXPECT_EQ(feed.pending, (json{{"okglass", 2}}));
}

TEST(OrderChanges, RejectionsComeNewestFirstAtMostTwenty) {
  TestServer server;
  clearOrders(server);
  Client store(server), reviewer(server);
  store.sign_in("store1");
  reviewer.sign_in("reviewer");
  std::vector<std::int64_t> ids;
  // One order more than a single answer holds.
  for (int i = 0; i < 21; ++i) ids.push_back(place(store, server, "okglass", okglassBody()));
  // A lambda without a result, as ASSERT_EQ returns from the function it stands in with no value.
  // Each reason carries the order's id, so a notice can be traced to its order.
  const auto reject = [&](std::int64_t id) {
    ASSERT_EQ(reviewer
                  .put("order/okglass/setStatus", {{"id", id},
                                                   {"status", "rejected"},
                                                   {"rejectReason", "原因" + std::to_string(id)}})
                  .code(),
              0);
  };
  // Taken after all orders are placed, so only the rejections lie ahead of it.
  json since = feedOf(store).version;
  for (std::size_t i = 0; i < 20; ++i) reject(ids[i]);
  Feed twenty = feedOf(store, since);
  // Exactly twenty is still a full answer; the flag needs a twenty-first.
  EXPECT_FALSE(twenty.truncated);
  ASSERT_EQ(twenty.rejected.size(), 20u);
  // Newest first: ids[19] was rejected last and leads, ids[0] was first and ends the list.
  EXPECT_EQ(twenty.rejected.front(),
            rejection("okglass", ids[19], server, "原因" + std::to_string(ids[19])));
  EXPECT_EQ(twenty.rejected.back().at("id"), ids[0]);

  reject(ids[20]);
  const Feed more = feedOf(store, since);
  EXPECT_TRUE(more.truncated);
  ASSERT_EQ(more.rejected.size(), 20u);
  EXPECT_EQ(more.rejected.front().at("id"), ids[20]);
  // The new notice pushes out the oldest, so the list now ends with ids[1] and the flag says that
  // something is left out.
  EXPECT_EQ(more.rejected.back().at("id"), ids[1]);
  // From the version of the first answer on, only the last one.
  const Feed last = feedOf(store, twenty.version);
  EXPECT_FALSE(last.truncated);
  EXPECT_EQ(last.rejected.size(), 1u);
}

TEST(OrderChanges, AFirstQuestionOrAForeignVersionAnswersKindsWithoutNotices) {
  TestServer server;
  clearOrders(server);
  Client store(server), reviewer(server);
  store.sign_in("store1");
  reviewer.sign_in("reviewer");
  // The seed's orders changed every kind; here only one kind ever has.
  server.db().execute("DELETE FROM order_change");
  place(store, server, "okglass", okglassBody());
  // The answer to a first question, which every unusable version below has to match.
  const Feed current = feedOf(reviewer);
  for (const json& since : {json(nullptr), json(0), json("0"), json("v1_x"), json("v1_1.2"),
                            json("v2_1.1.1.1"), json("v1_1.1.1.1_1.1.1.1")}) {
    // A version that cannot be used is no error. The caller gets the current version and the kinds
    // that ever changed, but no notices, since it is not known which of them it has already seen.
    const Feed feed = feedOf(reviewer, since);
    EXPECT_EQ(feed.version, current.version) << since;
    EXPECT_EQ(feed.kinds, Kinds{"okglass"}) << since;
    EXPECT_EQ(feed.pending, json::object()) << since;
    EXPECT_EQ(feed.rejected, json::array()) << since;
  }
  // A version above the database's (a restored backup) names every kind the caller lists.
  server.db().execute("UPDATE order_change SET version = 0");
  // The caller's version is now ahead of the stored 0, so what it missed cannot be worked out. All
  // three kinds are named, although only okglass has a row in order_change.
  EXPECT_EQ(feedOf(store, current.version).kinds, (Kinds{"custom", "okglass", "tiantong"}));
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
  const json start = feedOf(reviewerOnFirst).version;
  // The same user gets the same version from both instances, so nothing in it may depend on which
  // one answered.
  ASSERT_EQ(feedOf(reviewerOnSecond).version, start);

  // Each instance takes one of the changes; both know of both.
  place(storeOnFirst, first, "okglass", okglassBody());
  // Read through the second instance after the first took the order, so this version already
  // includes a change the second did not make itself.
  const json between = feedOf(reviewerOnSecond).version;
  place(storeOnSecond, second, "custom", customBody());
  const Feed onFirst = feedOf(reviewerOnFirst, start);
  for (Client* reviewer : {&reviewerOnFirst, &reviewerOnSecond}) {
    const Feed feed = feedOf(*reviewer, start);
    EXPECT_EQ(feed.version, onFirst.version);
    EXPECT_EQ(feed.kinds, (Kinds{"custom", "okglass"}));
    EXPECT_EQ(feed.pending, (json{{"custom", 1}, {"okglass", 1}}));
    // Only the later change is new since `between`, whichever instance is asked, even for a
    // version the other one gave out.
    EXPECT_EQ(feedOf(*reviewer, between).kinds, Kinds{"custom"});
  }
}

TEST(OrderChanges, NeedsTheRightToListAnOrderKind) {
  TestServer server;
  const std::int64_t storeRole =
      server.db().scalar("SELECT id FROM sys_role WHERE name = ?", {"加盟店"});
  // Removes the store role's right to list, under both ways the menu names it, for all order
  // kinds. It comes before the sign-in, so the session starts without the right.
  server.db().execute(
      "DELETE FROM sys_role_menu WHERE role_id = ? AND menu_id IN (SELECT id FROM sys_menu WHERE "
      "name LIKE 'apiV1Order%List' OR name LIKE 'api/v1/order/%/list')",
      {storeRole});
  Client store(server), anonymous(server);
  store.sign_in("store1");
  // Signed in without the right gives 403, not signed in at all gives 401; neither is answered
  // with an empty feed.
  EXPECT_EQ(store.get("order/changes", {{"since", 0}}).code(), 403);
  EXPECT_EQ(anonymous.get("order/changes", {{"since", 0}}).code(), 401);
}

}  // namespace
}  // namespace lanxi::order::test
