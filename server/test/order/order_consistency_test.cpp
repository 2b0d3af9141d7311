// Randomised consistency of the list machinery: after random adds, edits, status moves,
// exports and moves to other days, every tally row, every name-index row, and every total and
// "contains" answer of the lists equal what a plain scan of the orders gives; every accepted
// transition leaves exactly its event in the order's history, a refused one none, and each
// history ends in its order's present state.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "order/custom/custom_catalogue.hpp"
#include "order/shared/name_grams.hpp"
#include "order_test_support.hpp"

namespace lanxi::order::test {
namespace {

using testing::Client;
using testing::TestServer;

// Few letters, so that names share pieces; ASCII of both cases for the case rules.
const std::vector<std::string> kLetters = {"王", "芳", "李", "娜", "张", "伟", "a", "B", "b"};
// Serves twice: as the targets of random setStatus calls and as the orderStatus filters of
// checkLists.
const std::vector<std::string> kStatuses = {"pending", "rejected", "confirmed", "deleted"};
// The only days an order is moved to. The date filters of checkLists begin or end on them, so
// moved orders fall on both sides of a bound as well as exactly on it.
const std::vector<std::string> kDays = {"2026-03-01", "2026-03-02", "2026-03-03"};

// One order as load() reads it. load() fills it by position, so a member added or moved here must
// be added or moved there too; two swapped strings would still compile.
struct Order {
  std::int64_t id = 0;
  std::int64_t deptId = 0;
  // key1 and key2 depend on the kind: okglass keeps its order type in key1, tiantong the right and
  // left lens types, and custom leaves both empty.
  std::string deptName, status, customerName, productName, key1, key2;
  std::int64_t exported = 0;
  // The stored status_priority, the first sort key of the lists.
  std::int64_t priority = 0;
  // Text with the date first and fixed widths, so comparing strings compares times.
  std::string createTime;
};

// Drives one kind of order through random operations and then checks what the server derived from
// them. It keeps no model of its own: load() reads the orders afresh whenever they are needed, and
// the expected values are computed from those rows. The only state carried from step to step is
// the random generator and lastEvent_, the mark up to which events have been accounted for.
// runOperations() comes first; the check methods change nothing and can follow in any order.
class Consistency {
 public:
  Consistency(TestServer& server, std::string kind, std::uint32_t seed)
      : server_(server),
        kind_(std::move(kind)),
        random_(seed),
        admin_(server),
        store1_(server),
        store2_(server) {
    admin_.sign_in("admin");
    store1_.sign_in("store1");
    store2_.sign_in("store2");
  }

  void runOperations(int count) {
    // Events already present, those of the seed or of an earlier kind, lie at or below this mark
    // and are not held against the first operation.
    lastEvent_ = server_.db().scalar("SELECT MAX(id) FROM order_event");
    for (int i = 0; i < count; ++i) {
      // Read again each round because the previous step may have changed any column. Deleted
      // orders are included, so some operations are tried on them too.
      const std::vector<Order> orders = load();
      // With no orders there is nothing to pick from, and pick(0) has no valid range, so the round
      // adds one. Otherwise 0 adds, 1 edits, 2 moves the status, 3 exports, 4 changes the day, and
      // 5 deletes a tiantong order or adds one of another kind.
      const int choice = orders.empty() ? 0 : pick(6);
      if (choice == 0) {
        add();
        continue;
      }
      const Order& order = orders[static_cast<std::size_t>(pick(orders.size()))];
      Client& owner = ownerOf(order);
      if (choice == 1) {
        // The listed row itself goes back as the edit form, so every field not changed below keeps
        // its present value. A deleted order is not listed, gives null and skips the round.
        json row = rowIn(owner, order.id);
        if (row.is_null()) continue;
        // Now and then the name stays: the history then names no change of it.
        const std::string name = pick(4) == 0 ? order.customerName : randomName();
        row["customerName"] = name;
        if (kind_ == "custom") row["productName"] = randomProduct();
        const bool done = owner.put("order/" + kind_ + "/edit", row).code() == 0;
        // A refused edit must leave no event, hence the empty list; the same pattern follows each
        // operation below.
        const json changes = expectEvents(done ? Events{{order.id, "edited"}} : Events{}, "edit");
        if (done) expectNameChange(changes, order.customerName, name);
      } else if (choice == 2) {
        const std::string& target = kStatuses[static_cast<std::size_t>(pick(kStatuses.size()))];
        // Confirming and rejecting are the administrator's part, resubmitting and deleting the
        // owning store's.
        Client& mover = target == "confirmed" || target == "rejected" ? admin_ : owner;
        const bool done = mover
                              .put("order/" + kind_ + "/setStatus",
                                   {{"id", order.id}, {"status", target}, {"rejectReason", "复核"}})
                              .code() == 0;
        // The event names the action, not the status: a move to pending is recorded as
        // "resubmitted", while the other targets give their own name.
        expectEvents(
            done ? Events{{order.id, target == "pending" ? "resubmitted" : target}} : Events{},
            target);
      } else if (choice == 3) {
        // One or two orders: refused as a whole when one of them is not confirmed.
        const std::int64_t other = orders[static_cast<std::size_t>(pick(orders.size()))].id;
        const bool done =
            admin_.put("order/" + kind_ + "/export", {{"ids", {order.id, other}}}).code() == 0;
        Events exported;
        if (done) exported.emplace_back(order.id, "exported");
        if (done && other != order.id) exported.emplace_back(other, "exported");
        expectEvents(exported, "export");
      } else if (choice == 4) {
        // Another day and time, set in the database as no operation can: the day tally moves the
        // order, the list keys follow.
        const std::string time = kDays[static_cast<std::size_t>(pick(kDays.size()))] +
                                 (pick(2) == 0 ? " 00:00:00" : " 13:30:00");
        // No events are checked here, yet one written by this update would not go unseen:
        // lastEvent_ stays where it is, and the next expectEvents() would find it.
        server_.db().execute("UPDATE " + kind_ + "_order SET create_time = ? WHERE id = ?",
                             {time, order.id});
      } else if (kind_ == "tiantong") {
        const bool done = owner.del("order/tiantong/delete", {{"ids", {order.id}}}).code() == 0;
        expectEvents(done ? Events{{order.id, "deleted"}} : Events{}, "delete");
      } else {
        add();
      }
    }
  }

  // Every history begins with one creation and ends in its order's present status and export
  // mark.
  void checkHistories() {
    // Takes in the orders that existed before the run as well, so their histories must meet the
    // same rules.
    for (const Order& order : load()) {
      const db::Rows events = server_.db().query(
          "SELECT action, status FROM order_event WHERE kind = ? AND order_key = ? ORDER BY "
          "event_time, id",
          {kind_, order.id});
      ASSERT_FALSE(events.empty()) << kind_ << " " << order.id;
      // Only the beginning of the action is compared, so a longer action name starting with
      // "created" also counts as a creation.
      EXPECT_TRUE(events.front().str("action").starts_with("created")) << kind_ << " " << order.id;
      std::int64_t created = 0, exported = 0;
      for (const db::Row& event : events) {
        created += event.str("action").starts_with("created") ? 1 : 0;
        exported += event.str("action") == "exported" ? 1 : 0;
      }
      EXPECT_EQ(created, 1) << kind_ << " " << order.id;
      // An order may be exported more than once, with one event each time, while its mark stays 1;
      // so the count is only tested for being above zero. An order with the mark but no such event
      // fails, as does the reverse.
      EXPECT_EQ(exported > 0, order.exported == 1) << kind_ << " " << order.id;
      EXPECT_EQ(events.back().str("status"), order.status) << kind_ << " " << order.id;
    }
  }

  // Compares both tallies of the kind, by list keys and by day, with a GROUP BY over the orders.
  // Deleted orders count in both, under their own status.
  void checkTally() {
    const std::string keys = tallyKeys();
    const db::Rows expected =
        server_.db().query("SELECT " + keys + ", COUNT(*) AS n FROM " + kind_ + "_order GROUP BY " +
                           keys + " ORDER BY " + keys);
    // A tally row that has been counted down to zero may remain in the table; it means the same as
    // no row, which is what GROUP BY gives.
    const db::Rows kept = server_.db().query("SELECT " + keys + ", n FROM " + kind_ +
                                             "_order_tally WHERE n <> 0 ORDER BY " + keys);
    // Stops here on a difference, because the loop reads both results by the same index. Both are
    // sorted by the same keys, so equal contents stand at equal positions.
    ASSERT_EQ(kept.size(), expected.size()) << kind_;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].to_json().dump(), expected[i].to_json().dump()) << kind_;
    }
    const std::string dayKeys = "create_time, dept_id, status, exported";
    // The day tally keeps each day as its midnight: orders of 2026-03-02 00:00:00 and 2026-03-02
    // 13:30:00 both count under 2026-03-02 00:00:00.
    const db::Rows days = server_.db().query(
        "SELECT substr(create_time, 1, 10) || ' 00:00:00' AS create_time, dept_id, status, "
        "exported, COUNT(*) AS n FROM " +
        kind_ + "_order GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4");
    const db::Rows keptDays =
        server_.db().query("SELECT " + dayKeys + ", n FROM " + kind_ +
                           "_order_day_tally WHERE n <> 0 ORDER BY " + dayKeys);
    ASSERT_EQ(keptDays.size(), days.size()) << kind_;
    for (std::size_t i = 0; i < keptDays.size(); ++i) {
      EXPECT_EQ(keptDays[i].to_json().dump(), days[i].to_json().dump()) << kind_;
    }
  }

  // Rebuilds the index from the names with nameGrams() and compares the two as sets, so a missing
  // piece and one left over from an old name both fail. Deleted orders keep their pieces, since
  // load() returns them too.
  void checkNameIndex() {
    std::set<std::tuple<std::string, std::string, std::int64_t>> expected, kept;
    for (const Order& order : load()) {
      for (const std::string& gram : nameGrams(order.customerName)) {
        expected.emplace("customer_name", gram, order.id);
      }
      for (const std::string& gram : nameGrams(order.productName)) {
        expected.emplace("product_name", gram, order.id);
      }
    }
    for (const db::Row& row :
         server_.db().query("SELECT field, gram, order_ref FROM " + kind_ + "_order_name_gram")) {
      kept.emplace(row.str("field"), row.str("gram"), row.i64("order_ref"));
    }
    EXPECT_EQ(kept, expected) << kind_;
    // Every piece carries its order's present department, status and list keys.
    EXPECT_EQ(
        server_.db().scalar("SELECT COUNT(*) FROM " + kind_ + "_order_name_gram g JOIN " + kind_ +
                            "_order o ON o.id = g.order_ref WHERE g.dept_id <> o.dept_id "
                            "OR g.status <> o.status OR g.status_priority <> "
                            "o.status_priority OR g.create_time <> o.create_time"),
        0)
        << kind_;
  }

  // Gathers the filters and runs each one as the administrator and as store1. With 12 name
  // queries, okglass has 45 filters and so 90 comparisons.
  void checkLists(int nameQueries) {
    std::vector<json> filters = {
        json::object(), {{"exported", "0"}}, {{"exported", "1"}}, {{"deptName", "西湖"}}};
    // "deleted" is asked for as well: matches() refuses such orders, so the expected answer is an
    // empty list with total 0.
    for (const std::string& status : kStatuses) {
      filters.push_back({{"orderStatus", status}});
      filters.push_back({{"orderStatus", status}, {"exported", "1"}});
    }
    // Whole days (the day tally), and bounds within a day or beside another filter (counted).
    const json week = {{"startDate", "2026-03-02 00:00:00"}, {"endDate", "2026-03-03 00:00:00"}};
    for (const json& extra :
         {json::object(), json{{"exported", "0"}}, json{{"orderStatus", "pending"}},
          json{{"deptName", "西湖"}}, json{{"endDate", "2026-03-03 13:30:00"}},
          json{{"startDate", "2026-03-01 13:30:00"}}, json{{"customerName", "王"}}}) {
      // Each filter starts from a fresh copy of the range. The patch adds its key or replaces a
      // bound: with the start 2026-03-01 13:30:00, an order of that very time is in and one of
      // that day's midnight is out.
      json filter = week;
      filter.merge_patch(extra);
      filters.push_back(filter);
    }
    filters.push_back({{"endDate", "2026-03-02 00:00:00"}});
    if (kind_ == "okglass") filters.push_back({{"orderType", "afd"}});
    if (kind_ == "tiantong") filters.push_back({{"lensType", "普通常规片"}});
    for (int i = 0; i < nameQueries; ++i) {
      const std::string text = randomQuery();
      // The same text is searched alone and beside a status, because the index pieces carry the
      // status too.
      filters.push_back({{"customerName", text}});
      filters.push_back({{"customerName", text}, {"orderStatus", "pending"}});
      if (kind_ == "custom") filters.push_back({{"productName", randomQuery()}});
    }
    // Pointers to the members, not copies: matches() recognises store1 by the address of its
    // client.
    for (Client* client : {&admin_, &store1_}) {
      for (const json& filter : filters) compare(*client, filter);
    }
  }

 private:
  // A number from 0 to n - 1. n must be at least 1, as 0 would put the upper bound below the lower
  // one.
  std::int64_t pick(std::size_t n) {
    return std::uniform_int_distribution<std::int64_t>(0,
                                                       static_cast<std::int64_t>(n) - 1)(random_);
  }

  std::string randomLetters(std::int64_t count) {
    // The count is in letters, not bytes; a Chinese one takes three bytes.
    std::string text;
    for (; count > 0; --count) text += kLetters[pick(kLetters.size())];
    return text;
  }

  // 2 to 4 letters: names are at least two characters long.
  std::string randomName() { return randomLetters(2 + pick(3)); }

  // A custom order's product is one of the catalogue.
  std::string randomProduct() {
    const auto titles = custom::productTitles();
    return std::string(titles[static_cast<std::size_t>(pick(titles.size()))]);
  }

  // A piece of a present name, or random letters.
  std::string randomQuery() {
    const std::vector<Order> orders = load();
    // One query in three is made of random letters and may match nothing. The check for no orders
    // also keeps pick() from being called with 0.
    if (orders.empty() || pick(3) == 0) return randomLetters(1 + pick(3));
    std::vector<std::string> letters;
    const std::string name = orders[pick(orders.size())].customerName;
    for (std::size_t i = 0; i < name.size();) {
      // Cuts the name into whole characters, so that a query never holds half of one. This relies
      // on names made only of ASCII and three-byte UTF-8 characters.
      const std::size_t length = static_cast<unsigned char>(name[i]) < 0x80 ? 1 : 3;
      letters.push_back(name.substr(i, length));
      i += length;
    }
    const std::size_t from = pick(letters.size());
    // The piece never runs past the end: with four letters and from = 1, the length is 1 to 3 and
    // the last index at most 3.
    const std::size_t length = 1 + pick(letters.size() - from);
    std::string text;
    for (std::size_t i = from; i < from + length; ++i) text += letters[i];
    return text;
  }

  void add() {
    Client& store = pick(2) == 0 ? store1_ : store2_;
    json patch = {{"customerName", randomName()}};
    if (kind_ == "custom") patch["productName"] = randomProduct();
    // Partner orders without a left eye: the lens-type filter then matches one eye only.
    if (kind_ == "tiantong" && pick(2) == 0) patch["hasLeftEye"] = 0;
    const json body = kind_ == "okglass"  ? okglassBody(patch)
                      : kind_ == "custom" ? customBody(patch)
                                          : partnerBody(patch);
    const std::int64_t id = place(store, server_, kind_, body);
    // An id of 0 is taken as no order placed, and then no event may have been written.
    expectEvents(id != 0 ? Events{{id, "created"}} : Events{}, "add");
  }

  using Events = std::vector<std::pair<std::int64_t, std::string>>;

  // The events written since the last look are exactly `expected`, in writing order; returns
  // the changes of the last one.
  json expectEvents(const Events& expected, const std::string& what) {
    // Reads the events of all kinds past the mark, so a stray event of another kind is noticed
    // too. Each operation that may write events needs this call right after it, or its events are
    // counted against the next one.
    const db::Rows rows = server_.db().query(
        "SELECT id, kind, order_key, action, changes FROM order_event WHERE id > ? ORDER BY id",
        {lastEvent_});
    Events written;
    json changes = json::array();
    for (const db::Row& row : rows) {
      EXPECT_EQ(row.str("kind"), kind_) << what;
      written.emplace_back(row.i64("order_key"), row.str("action"));
      changes = json::parse(row.str("changes"));
      // The mark moves on even when the comparison below fails, so one wrong step is reported once
      // and not again at every later one.
      lastEvent_ = row.i64("id");
    }
    EXPECT_EQ(written, expected) << kind_ << " " << what;
    return changes;
  }

  // Looks only at the customerName entries, since an edit of a custom order may change the product
  // as well. The whole entry is compared: exactly one, with the old and the new name.
  void expectNameChange(const json& changes, const std::string& before, const std::string& after) {
    json named = json::array();
    for (const json& change : changes) {
      if (change.at("field") == "customerName") named.push_back(change);
    }
    if (before == after) {
      EXPECT_EQ(named, json::array()) << kind_;
    } else {
      EXPECT_EQ(named, json::array({{{"field", "customerName"}, {"old", before}, {"new", after}}}))
          << kind_;
    }
  }

  Client& ownerOf(const Order& order) {
    // Only two stores place orders in this test, so any other department name is taken as
    // store2's.
    return order.deptName == "杭州西湖加盟店" ? store1_ : store2_;
  }

  json rowIn(Client& client, std::int64_t id) {
    for (const json& row : listRows(client, kind_, {{"pageSize", 10000}})) {
      if (row.at("id") == id) return row;
    }
    // A null value tells the caller that this client's list does not show the order.
    return nullptr;
  }

  // The columns the kind's tally keeps (the partner's lens types stored there as "" for none).
  std::string tallyKeys() const {
    std::string keys = "dept_id, dept_name, status, exported";
    if (kind_ == "okglass") keys += ", order_type, lens_type";
    if (kind_ == "tiantong") {
      // Without COALESCE an order with no lens type would form a NULL group, which never equals
      // the "" of the tally row.
      keys += ", COALESCE(right_eye_lens_type, ''), COALESCE(left_eye_lens_type, '')";
    }
    return keys;
  }

  std::vector<Order> load() {
    // Columns that a kind lacks are selected as empty text under the same alias, so one loop can
    // read the rows of all three kinds.
    std::string sql =
        "SELECT id, dept_id, dept_name, status, exported, status_priority, create_time, "
        "customer_name, " +
        std::string(kind_ == "custom" ? "product_name" : "'' AS product_name") + ", " +
        (kind_ == "okglass"    ? "order_type AS key1, '' AS key2"
         : kind_ == "tiantong" ? "right_eye_lens_type AS key1, left_eye_lens_type AS key2"
                               : "'' AS key1, '' AS key2") +
        " FROM " + kind_ + "_order ORDER BY id";
    std::vector<Order> orders;
    for (const db::Row& row : server_.db().query(sql)) {
      orders.push_back({row.i64("id"), row.i64("dept_id"), row.str("dept_name"), row.str("status"),
                        row.str("customer_name"), row.str("product_name"), row.str("key1"),
                        row.str("key2"), row.i64("exported"), row.i64("status_priority"),
                        row.str("create_time")});
    }
    return orders;
  }

  // The matching rule of the engine: SQLite's LIKE ignores ASCII case, PostgreSQL's does not.
  bool contains(std::string text, std::string part) const {
    if (server_.db().engine() == db::Engine::sqlite) {
      for (std::string* s : {&text, &part}) {
        std::transform(s->begin(), s->end(), s->begin(), [](unsigned char c) {
          // Bytes of 0x80 and above belong to multi-byte characters and must stay as they are, or
          // the UTF-8 text would be broken.
          return static_cast<char>(c < 0x80 ? std::tolower(c) : c);
        });
      }
    }
    // An empty part is found in every text, so a filter that is not given lets every order pass.
    return text.find(part) != std::string::npos;
  }

  // The plain restatement of the list filter against which the server's answers are judged. Each
  // condition can only rule an order out.
  bool matches(const Order& o, const json& filter, Client& client) const {
    if (o.status == "deleted") return false;
    if (&client == &store1_ && o.deptName != "杭州西湖加盟店") return false;
    // A key missing from the filter reads as empty text, which means no condition.
    const auto text = [&](const char* key) { return filter.value(key, std::string()); };
    if (!text("orderStatus").empty() && o.status != text("orderStatus")) return false;
    if (!text("exported").empty() && std::to_string(o.exported) != text("exported")) return false;
    if (!contains(o.deptName, text("deptName"))) return false;
    if (!text("startDate").empty() && o.createTime < text("startDate")) return false;
    // An end at midnight takes in its whole day.
    const std::string end = text("endDate");
    // With the end 2026-03-03 00:00:00 only the dates are compared, so an order of 13:30 that day
    // is in. With the end 2026-03-03 13:30:00 the full times are compared, and that same order is
    // just in.
    if (!end.empty() && (end.ends_with(" 00:00:00") ? o.createTime.substr(0, 10) > end.substr(0, 10)
                                                    : o.createTime > end)) {
      return false;
    }
    if (!contains(o.customerName, text("customerName"))) return false;
    if (!contains(o.productName, text("productName"))) return false;
    if (!text("orderType").empty() && o.key1 != text("orderType")) return false;
    // One matching eye is enough.
    if (!text("lensType").empty() && o.key1 != text("lensType") && o.key2 != text("lensType")) {
      return false;
    }
    return true;
  }

  // Every match in list order: status priority, then newest first, then the key.
  void compare(Client& client, const json& filter) {
    std::vector<Order> matching;
    for (const Order& order : load()) {
      if (matches(order, filter, client)) matching.push_back(order);
    }
    // The sides are swapped, which sorts all three keys downwards. Many moved orders share a time,
    // as only six are used; the unique id then settles their places, 6 before 5, so the lists can
    // be compared exactly.
    std::sort(matching.begin(), matching.end(), [](const Order& a, const Order& b) {
      return std::tie(b.priority, b.createTime, b.id) < std::tie(a.priority, a.createTime, a.id);
    });
    std::vector<std::int64_t> expected;
    for (const Order& order : matching) expected.push_back(order.id);
    // One page large enough for every match, so the rows and the total must agree with the same
    // expected list.
    json query = {{"pageNum", 1}, {"pageSize", 10000}};
    query.merge_patch(filter);
    const auto answer = client.get("order/" + kind_ + "/list", query);
    ASSERT_EQ(answer.code(), 0) << answer.message();
    std::vector<std::int64_t> listed;
    for (const json& row : answer.data().at("orderList")) listed.push_back(row.at("id").get<int>());
    EXPECT_EQ(listed, expected) << kind_ << " " << filter.dump();
    // The total is a separate value in the answer and is checked on its own: correct rows do not
    // prove it.
    EXPECT_EQ(answer.data().at("total").get<std::int64_t>(),
              static_cast<std::int64_t>(expected.size()))
        << kind_ << " " << filter.dump();
  }

  TestServer& server_;
  // Forms both the table names and the request paths, so it must be one of the three kinds.
  std::string kind_;
  // The id of the newest event already accounted for; set by runOperations() and moved on by
  // expectEvents().
  std::int64_t lastEvent_ = 0;
  std::mt19937 random_;
  Client admin_, store1_, store2_;
};

TEST(OrderConsistency, RandomOperationsKeepTalliesAndNameIndexExact) {
  // One server serves all three kinds in turn, so each later kind runs beside the data the earlier
  // ones left.
  TestServer server;
  for (const char* kind : {"okglass", "custom", "tiantong"}) {
    // The seed's demonstration orders stay: they were written before any of this ran.
    Consistency run(server, kind, 20261213);
    run.runOperations(60);
    run.checkHistories();
    run.checkTally();
    run.checkNameIndex();
    run.checkLists(12);
  }
}

// The same idea for the two log tables: after single inserts, a partial delete and a full clear,
// each tally must equal a GROUP BY over its log, and filtered list totals must equal a direct
// count.
TEST(OrderConsistency, LogTalliesFollowAddsAndDeletes) {
  TestServer server;
  Client admin(server), stranger(server);
  admin.sign_in("admin");
  stranger.sign_in("store1");
  // Refused and accepted operations, then a partial delete: the tallies follow each row.
  for (int i = 0; i < 5; ++i) {
    admin.post("system/post/add", {{"postCode", "p" + std::to_string(i)}, {"postName", "岗位"}});
    stranger.post("system/post/add", {{"postCode", "q" + std::to_string(i)}, {"postName", "岗"}});
  }
  const std::int64_t first = server.db().scalar("SELECT MIN(id) FROM sys_oper_log");
  ASSERT_EQ(admin.del("system/operLog/delete", {{"operIds", {first, first + 1}}}).code(), 0);
  struct Tally {
    const char* table;
    const char* keys;
  };
  // Run once after the partial delete and again after the clears. A failed ASSERT leaves only this
  // lambda, and the test goes on.
  const auto check_tallies = [&] {
    for (const Tally& t : {Tally{"sys_oper_log", "title, request_method, oper_name"},
                           Tally{"sys_login_log", "login_name, status, ipaddr, login_location"}}) {
      const std::string keys = t.keys;
      const db::Rows expected =
          server.db().query("SELECT " + keys + ", COUNT(*) AS n FROM " + t.table + " GROUP BY " +
                            keys + " ORDER BY " + keys);
      // The tally's name is the log's with "_tally" added, such as sys_oper_log_tally.
      const db::Rows kept = server.db().query("SELECT " + keys + ", n FROM " + t.table +
                                              "_tally WHERE n <> 0 ORDER BY " + keys);
      ASSERT_EQ(kept.size(), expected.size()) << t.table;
      for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].to_json(), expected[i].to_json()) << t.table;
      }
    }
  };
  check_tallies();
  // A list request together with the plain count that its total must equal.
  struct Case {
    const char* path;
    json query;
    const char* count;
  };
  for (const Case& c :
       {Case{"system/operLog/list",
             {{"title", "岗位"}},
             "SELECT COUNT(*) FROM sys_oper_log WHERE title LIKE '%岗位%'"},
        Case{"system/operLog/list",
             {{"operName", "stor"}, {"requestMethod", "POST"}},
             "SELECT COUNT(*) FROM sys_oper_log WHERE oper_name LIKE '%stor%' AND "
             "request_method = 'POST'"},
        Case{"system/loginLog/list",
             {{"userName", "adm"}, {"status", "1"}},
             "SELECT COUNT(*) FROM sys_login_log WHERE login_name LIKE '%adm%' AND status = 1"}}) {
    // The page holds at most 10 rows, but the total must still count every match.
    json query = {{"pageNum", 1}, {"pageSize", 10}};
    query.merge_patch(c.query);
    const auto answer = admin.get(c.path, query);
    ASSERT_EQ(answer.code(), 0) << answer.message();
    const std::int64_t expected = server.db().scalar(c.count);
    // Makes sure the filter matches something; otherwise two zeros would agree and prove nothing.
    EXPECT_GT(expected, 0) << c.path;
    EXPECT_EQ(answer.data().at("total").get<std::int64_t>(), expected) << c.path;
  }
  // Clearing removes every row in one statement; the clear's own log row is the one left.
  ASSERT_EQ(admin.del("system/operLog/clear").code(), 0);
  ASSERT_EQ(admin.del("system/loginLog/clear").code(), 0);
  check_tallies();
  // Nobody signs in after the clear, so this log stays empty.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_login_log"), 0);
}

}  // namespace
}  // namespace lanxi::order::test
