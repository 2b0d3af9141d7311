// Orders under concurrent writers, on both engines: 16 clients of two stores, a reviewer and the
// administrator (with the operator's command line) run a random mix of every order operation on
// one overlapping set of orders for a minute, while one client per scope polls the change feed.
// No answer is a fault, no deadlock happens, every acknowledged change has exactly its event, the
// feed hands every rejection to its store and to the reviewer exactly once, and the tallies and
// the name index match the orders. Parallel edits of one order each get a clear answer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "order/order_command.hpp"
#include "order/shared/name_grams.hpp"
#include "order_test_support.hpp"

namespace lanxi::order::test {
namespace {

using testing::Client;
using testing::TestServer;

const std::vector<std::string> kKinds = {"okglass", "custom", "tiantong"};
// Names that share characters, so that searches meet several of them.
const std::vector<std::string> kNames = {"王芳", "李娜", "张伟", "王伟", "李芳", "张娜芳"};

json bodyOf(const std::string& kind, json patch = json::object()) {
  return kind == "okglass"  ? okglassBody(std::move(patch))
         : kind == "custom" ? customBody(std::move(patch))
                            : partnerBody(std::move(patch));
}

// An event an acknowledged change must have left: kind, order key, action.
using Event = std::tuple<std::string, std::int64_t, std::string>;

struct OrderRef {
  std::string kind;
  std::int64_t id = 0;
  int store = 0;  // 1 or 2
};

// What the run shares: the orders known so far, and what the writers saw.
class Shared {
 public:
  void add(OrderRef order) {
    const std::lock_guard lock(mutex_);
    orders_.push_back(std::move(order));
  }
  // A random known order of `kind`; of `store` when given (0: any).
  std::optional<OrderRef> pick(std::mt19937& random, const std::string& kind, int store) {
    const std::lock_guard lock(mutex_);
    std::vector<const OrderRef*> fitting;
    for (const OrderRef& order : orders_) {
      if (order.kind == kind && (store == 0 || order.store == store)) fitting.push_back(&order);
    }
    if (fitting.empty()) return std::nullopt;
    return *fitting[std::uniform_int_distribution<std::size_t>(0, fitting.size() - 1)(random)];
  }
  void acknowledge(const std::vector<Event>& events) {
    const std::lock_guard lock(mutex_);
    for (const Event& event : events) ++acknowledged_[event];
  }
  void fault(const std::string& what) {
    const std::lock_guard lock(mutex_);
    faults_.push_back(what);
  }
  // Rejections acknowledged, by their reason (each one's own): kind, order key, store.
  void rejected(const std::string& reason, const OrderRef& order) {
    const std::lock_guard lock(mutex_);
    rejections_[reason] = order;
  }

  std::map<Event, int> acknowledged_;
  std::vector<std::string> faults_;
  std::map<std::string, OrderRef> rejections_;

 private:
  std::mutex mutex_;
  std::vector<OrderRef> orders_;
};

// The answers of one client polling the feed throughout.
struct Poller {
  explicit Poller(Client* client) : client(client) {}

  Client* client;
  std::map<std::string, int> rejections;  // reason → times heard
  std::map<std::string, std::int64_t> pending;
  int truncated = 0;
  int faults = 0;
  json version = 0;  // a first question

  void poll() {
    const auto answer = client->get("order/changes", {{"since", version}});
    if (answer.code() != 0) {
      ++faults;
      return;
    }
    const json& data = answer.data();
    version = data.at("version");
    const auto kinds = data.at("kinds").get<std::vector<std::string>>();
    for (const json& rejection : data.at("rejected")) {
      ++rejections[rejection.at("reason").get<std::string>()];
      if (std::find(kinds.begin(), kinds.end(), rejection.at("kind")) == kinds.end()) ++faults;
    }
    for (const auto& [kind, n] : data.at("pending").items()) pending[kind] += n.get<std::int64_t>();
    truncated += data.at("truncated").get<bool>() ? 1 : 0;
  }
};

class Writer {
 public:
  enum class Role { store1, store2, reviewer, admin };

  Writer(TestServer& server, Shared& shared, Role role, std::uint32_t seed)
      : server_(server),
        shared_(shared),
        role_(role),
        random_(seed),
        client_(server),
        db_(db::open(server.settings().database_url())) {
    client_.sign_in(role == Role::store1     ? "store1"
                    : role == Role::store2   ? "store2"
                    : role == Role::reviewer ? "reviewer"
                                             : "admin");
    tag_ = std::to_string(seed);
  }

  void run(const std::atomic<bool>& stop) {
    while (!stop.load()) step();
  }

 private:
  int roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  const std::string& any(const std::vector<std::string>& from) {
    return from[static_cast<std::size_t>(roll(static_cast<int>(from.size())))];
  }
  int store() const { return role_ == Role::store1 ? 1 : role_ == Role::store2 ? 2 : 0; }

  // Checks an answer: anything but success or a refusal is a fault. True on success.
  bool answered(const testing::Answer& answer, const std::string& what) {
    if (answer.status != 200 || (answer.code() != 0 && answer.code() != 1 && answer.code() != 403 &&
                                 answer.code() != 409)) {
      shared_.fault(what + ": HTTP " + std::to_string(answer.status) + " code " +
                    std::to_string(answer.code()) + " " + answer.message());
    }
    return answer.status == 200 && answer.code() == 0;
  }

  // Some random known orders of `kind` (of the own store for a store), one to three.
  std::vector<OrderRef> several(const std::string& kind) {
    std::vector<OrderRef> orders;
    for (int n = 1 + roll(3); n > 0; --n) {
      if (auto order = shared_.pick(random_, kind, store())) orders.push_back(*order);
    }
    return orders;
  }

  void step() {
    const std::string& kind = any(kKinds);
    const std::string base = "order/" + kind + "/";
    const int choice = roll(10);
    if (role_ == Role::store1 || role_ == Role::store2) {
      if (choice < 2) return add(kind);
      // Mostly the own store's orders, now and then the other's (refused as missing).
      auto order = shared_.pick(random_, kind, roll(5) == 0 ? 3 - store() : store());
      if (!order) return add(kind);
      if (choice < 5) return edit(*order);
      if (choice < 7) return move(*order, "pending");
      if (choice < 8) return move(*order, "deleted");
      if (kind == "tiantong") return removeSeveral(kind);
      return edit(*order);
    }
    if (role_ == Role::reviewer) {
      auto order = shared_.pick(random_, kind, 0);
      if (!order) return;
      if (choice < 4) return move(*order, "confirmed");
      if (choice < 7) return move(*order, "rejected");
      return exportSeveral(kind);
    }
    auto order = shared_.pick(random_, kind, 0);
    if (!order) return;
    if (choice < 2) return edit(*order);
    if (choice < 4) return move(*order, roll(2) == 0 ? "confirmed" : "rejected");
    if (choice < 6) return exportSeveral(kind);
    if (choice < 8) return kind == "tiantong" ? removeSeveral(kind) : move(*order, "deleted");
    return command(*order);
  }

  void add(const std::string& kind) {
    const auto proposal = client_.get("order/" + kind + "/preadd");
    if (!answered(proposal, "preadd")) return;
    std::string number = proposal.data().at("orderId");
    if (kind == "okglass") number += "0";
    json body = bodyOf(kind, {{"customerName", any(kNames)}});
    body["orderId"] = number;
    if (!answered(client_.post("order/" + kind + "/add", body), "add")) return;
    const std::int64_t id =
        db_->scalar("SELECT id FROM " + kind + "_order WHERE order_id = ?", {number});
    shared_.acknowledge({{kind, id, "created"}});
    shared_.add({kind, id, store()});
  }

  void edit(const OrderRef& order) {
    json body = bodyOf(order.kind, {{"customerName", any(kNames)}});
    body["id"] = order.id;
    // The revision as read now: another client's edit in between makes this one a refusal.
    body["revision"] =
        db_->scalar("SELECT revision FROM " + order.kind + "_order WHERE id = ?", {order.id});
    if (answered(client_.put("order/" + order.kind + "/edit", body), "edit")) {
      shared_.acknowledge({{order.kind, order.id, "edited"}});
    }
  }

  void move(const OrderRef& order, const std::string& target) {
    const std::string reason = "驳回 " + tag_ + "-" + std::to_string(++count_);
    json body = {{"id", order.id}, {"status", target}};
    if (target == "rejected") body["rejectReason"] = reason;
    if (!answered(client_.put("order/" + order.kind + "/setStatus", body), "setStatus")) return;
    const std::string action = target == "pending" ? "resubmitted" : target;
    shared_.acknowledge({{order.kind, order.id, action}});
    if (target == "rejected") shared_.rejected(reason, order);
  }

  void exportSeveral(const std::string& kind) {
    const std::vector<OrderRef> orders = several(kind);
    json ids = json::array();
    std::set<std::int64_t> distinct;
    for (const OrderRef& order : orders) {
      ids.push_back(order.id);
      distinct.insert(order.id);
    }
    if (ids.empty()) return;
    if (!answered(client_.put("order/" + kind + "/export", {{"ids", ids}}), "export")) return;
    std::vector<Event> events;
    for (const std::int64_t id : distinct) events.emplace_back(kind, id, "exported");
    shared_.acknowledge(events);
  }

  void removeSeveral(const std::string& kind) {
    const std::vector<OrderRef> orders = several(kind);
    json ids = json::array();
    std::set<std::int64_t> distinct;
    for (const OrderRef& order : orders) {
      ids.push_back(order.id);
      distinct.insert(order.id);
    }
    if (ids.empty()) return;
    if (!answered(client_.del("order/tiantong/delete", {{"ids", ids}}), "delete")) return;
    std::vector<Event> events;
    for (const std::int64_t id : distinct) events.emplace_back(kind, id, "deleted");
    shared_.acknowledge(events);
  }

  // The operator's status command, on a connection of its own like the command line's.
  void command(const OrderRef& order) {
    const std::string target = order.kind == "custom" && roll(2) == 0 ? "processing" : "completed";
    std::ostringstream out, err;
    try {
      if (runOrderCommand(*db_, {"set-status", order.kind, std::to_string(order.id), target}, out,
                          err) == 0) {
        shared_.acknowledge({{order.kind, order.id, "statusSet"}});
      }
    } catch (const std::exception& e) {
      shared_.fault(std::string("command: ") + e.what());
    }
  }

  TestServer& server_;
  Shared& shared_;
  Role role_;
  std::mt19937 random_;
  Client client_;
  std::unique_ptr<db::Connection> db_;
  std::string tag_;
  int count_ = 0;
};

// The seconds the mixed run lasts: 60, or LANXI_TEST_CONCURRENCY_SECONDS for a shorter try.
int runSeconds() {
  const char* seconds = std::getenv("LANXI_TEST_CONCURRENCY_SECONDS");
  return seconds != nullptr ? std::atoi(seconds) : 60;
}

std::int64_t deadlocks(db::Connection& db) {
  if (db.engine() != db::Engine::postgresql) return 0;
  db.execute("SELECT pg_stat_clear_snapshot()");
  return db.scalar("SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()");
}

double retries(TestServer& server) {
  httplib::Client http("127.0.0.1", server.port());
  const auto scraped =
      http.Get("/metrics", {{"Authorization", "Bearer " + server.settings().metrics_token}});
  EXPECT_TRUE(scraped && scraped->status == 200);
  if (!scraped) return -1;
  std::istringstream lines(scraped->body);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("lanxi_db_retries_total ")) return std::stod(line.substr(23));
  }
  ADD_FAILURE() << "no lanxi_db_retries_total";
  return -1;
}

TEST(OrderConcurrency, SixteenClientsOfTwoStoresMixEveryOperationWithoutAFault) {
  TestServer server([](Settings& s) { s.metrics_token = "concurrency-metrics-token"; });
  clearOrders(server);
  const std::int64_t deadlocksBefore = deadlocks(server.db());
  const std::int64_t lastEvent = server.db().scalar("SELECT COALESCE(MAX(id), 0) FROM order_event");
  Shared shared;
  {
    // A few orders of each kind and store to begin with.
    Client store1(server), store2(server);
    store1.sign_in("store1");
    store2.sign_in("store2");
    for (const std::string& kind : kKinds) {
      for (int i = 0; i < 4; ++i) {
        for (auto [client, store] : {std::pair{&store1, 1}, std::pair{&store2, 2}}) {
          const std::int64_t id = place(*client, server, kind, bodyOf(kind));
          shared.acknowledge({{kind, id, "created"}});
          shared.add({kind, id, store});
        }
      }
    }
  }

  Client store1Feed(server), store2Feed(server), reviewerFeed(server);
  store1Feed.sign_in("store1");
  store2Feed.sign_in("store2");
  reviewerFeed.sign_in("reviewer");
  std::vector<Poller> pollers = {Poller(&store1Feed), Poller(&store2Feed), Poller(&reviewerFeed)};
  for (Poller& poller : pollers) poller.poll();
  for (Poller& poller : pollers) {
    poller.rejections.clear();
    poller.pending.clear();
  }

  std::vector<std::unique_ptr<Writer>> writers;
  const std::vector<std::pair<Writer::Role, int>> roles = {{Writer::Role::store1, 5},
                                                           {Writer::Role::store2, 5},
                                                           {Writer::Role::reviewer, 4},
                                                           {Writer::Role::admin, 2}};
  std::uint32_t seed = 40;
  for (const auto& [role, count] : roles) {
    for (int i = 0; i < count; ++i) {
      writers.push_back(std::make_unique<Writer>(server, shared, role, ++seed));
    }
  }
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (auto& writer : writers) threads.emplace_back([&] { writer->run(stop); });
  for (Poller& poller : pollers) {
    threads.emplace_back([&] {
      while (!stop.load()) {
        poller.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::seconds(runSeconds()));
  stop = true;
  for (std::thread& thread : threads) thread.join();
  for (Poller& poller : pollers) poller.poll();

  // No fault, no deadlock; on PostgreSQL no operation ran twice. (On SQLite a GET that writes,
  // `preadd`, runs again with the write lock when a write came between its first read and its
  // write: those retries are expected.)
  std::size_t shown = 0;
  for (const std::string& fault : shared.faults_) {
    if (++shown <= 10) ADD_FAILURE() << fault;
  }
  EXPECT_EQ(shared.faults_.size(), 0u);
  if (server.db().engine() == db::Engine::postgresql) {
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the statistics arrive within a second
    EXPECT_EQ(deadlocks(server.db()), deadlocksBefore);
    EXPECT_EQ(retries(server), 0);
  }

  // Every acknowledged change left exactly its event, and nothing else left one.
  std::map<Event, int> written;
  for (const db::Row& row : server.db().query(
           "SELECT kind, order_key, action FROM order_event WHERE id > ?", {lastEvent})) {
    ++written[{row.str("kind"), row.i64("order_key"), row.str("action")}];
  }
  EXPECT_GT(written.size(), 100u);
  EXPECT_EQ(written, shared.acknowledged_);

  // The feed told each store of its own rejections and the reviewer of all, once each.
  EXPECT_GT(shared.rejections_.size(), 10u);
  for (Poller& poller : pollers) {
    EXPECT_EQ(poller.faults, 0);
    EXPECT_EQ(poller.truncated, 0);
  }
  std::map<std::string, int> toStore1, toStore2, toReviewer;
  for (const auto& [reason, order] : shared.rejections_) {
    (order.store == 1 ? toStore1 : toStore2)[reason] = 1;
    toReviewer[reason] = 1;
  }
  EXPECT_EQ(pollers[0].rejections, toStore1);
  EXPECT_EQ(pollers[1].rejections, toStore2);
  EXPECT_EQ(pollers[2].rejections, toReviewer);
  // The reviewer's pending counts: at least every order that became pending (added or
  // resubmitted) once, at most every such event.
  for (const std::string& kind : kKinds) {
    std::set<std::int64_t> orders;
    std::int64_t events = 0;
    for (const auto& [event, n] : shared.acknowledged_) {
      const auto& [eventKind, id, action] = event;
      if (eventKind != kind || (action != "created" && action != "resubmitted")) continue;
      if (id <= 0) continue;
      orders.insert(id);
      events += n;
    }
    // The first orders were added before the reviewer's first question.
    events -= 8;
    EXPECT_GE(pollers[2].pending[kind], static_cast<std::int64_t>(orders.size()) - 8) << kind;
    EXPECT_LE(pollers[2].pending[kind], events) << kind;
  }

  // The tallies and the name index match the orders; the name search finds what the names hold.
  Client admin(server);
  admin.sign_in("admin");
  for (const std::string& kind : kKinds) {
    const std::string keys =
        kind == "okglass" ? "dept_id, dept_name, status, exported, order_type, lens_type"
        : kind == "custom"
            ? "dept_id, dept_name, status, exported"
            : "dept_id, dept_name, status, exported, COALESCE(right_eye_lens_type, ''), "
              "COALESCE(left_eye_lens_type, '')";
    const db::Rows counted = server.db().query("SELECT " + keys + ", COUNT(*) AS n FROM " + kind +
                                               "_order GROUP BY " + keys + " ORDER BY " + keys);
    const db::Rows kept = server.db().query("SELECT " + keys + ", n FROM " + kind +
                                            "_order_tally WHERE n <> 0 ORDER BY " + keys);
    EXPECT_EQ(db::to_json(kept), db::to_json(counted)) << kind;

    std::set<std::tuple<std::string, std::int64_t>> expected, indexed;
    std::map<std::int64_t, std::string> names;
    for (const db::Row& row :
         server.db().query("SELECT id, customer_name, status FROM " + kind + "_order")) {
      for (const std::string& gram : nameGrams(row.str("customer_name"))) {
        expected.emplace(gram, row.i64("id"));
      }
      if (row.str("status") != "deleted") names[row.i64("id")] = row.str("customer_name");
    }
    for (const db::Row& row : server.db().query("SELECT gram, order_ref FROM " + kind +
                                                "_order_name_gram WHERE field = 'customer_name'")) {
      indexed.emplace(row.str("gram"), row.i64("order_ref"));
    }
    EXPECT_EQ(indexed, expected) << kind;
    for (const std::string& text :
         {std::string("王"), std::string("芳"), std::string("李娜"), std::string("张娜芳")}) {
      std::set<std::int64_t> want, found;
      for (const auto& [id, name] : names) {
        if (name.find(text) != std::string::npos) want.insert(id);
      }
      for (const json& row : listRows(admin, kind, {{"customerName", text}, {"pageSize", 10000}})) {
        found.insert(row.at("id").get<std::int64_t>());
      }
      EXPECT_EQ(found, want) << kind << " " << text;
    }
  }
}

// A writer that takes a feed counter before an order row (as no operation does) deadlocks with an
// edit of that order: PostgreSQL ends the edit's transaction, the server runs it again, and the
// retry is counted.
TEST(OrderConcurrency, ARetriedDeadlockIsCounted) {
  TestServer server([](Settings& s) { s.metrics_token = "concurrency-metrics-token"; });
  if (server.db().engine() != db::Engine::postgresql) {
    GTEST_SKIP() << "SQLite has one writer at a time";
  }
  clearOrders(server);
  Client store(server);
  store.sign_in("store1");
  const std::int64_t id = place(store, server, "okglass", okglassBody());
  const std::int64_t dept =
      server.db().scalar("SELECT dept_id FROM okglass_order WHERE id = ?", {id});
  const double before = retries(server);
  auto other = db::open(server.settings().database_url());
  other->begin(true);
  other->execute("UPDATE order_change SET version = version WHERE dept_id = ? AND kind = ?",
                 {dept, "okglass"});
  testing::Answer edited;
  std::thread edit([&] {
    json body = okglassBody({{"customerName", "赵敏"}});
    body["id"] = id;
    body["revision"] = 0;
    edited = store.put("order/okglass/edit", body);
  });
  // Once the edit waits for the counter, take its order's row.
  for (int i = 0; i < 500 && server.db().scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE "
                                                "wait_event_type = 'Lock' AND query LIKE "
                                                "'%order_change%'") == 0;
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  other->query("SELECT id FROM okglass_order WHERE id = ? FOR UPDATE", {id});
  other->rollback();
  edit.join();
  EXPECT_EQ(edited.code(), 0) << edited.message();
  EXPECT_EQ(retries(server), before + 1);
}

// Eight clients edit one order at once with different names, twenty rounds, for each kind:
// every answer is a save or a refusal, each save left its event with the values it replaced, and
// the name index holds the last name only.
TEST(OrderConcurrency, ParallelEditsOfOneOrderAreServedOneAfterTheOther) {
  TestServer server;
  clearOrders(server);
  constexpr int kEditors = 8;
  constexpr int kRounds = 20;
  std::vector<std::unique_ptr<Client>> editors;
  for (int i = 0; i < kEditors; ++i) {
    editors.push_back(std::make_unique<Client>(server));
    editors.back()->sign_in("store1");
  }
  const std::vector<std::string> names = {"王芳", "李娜", "张伟", "王伟",
                                          "李芳", "张娜", "赵敏", "周芷若"};
  for (const std::string& kind : kKinds) {
    const std::int64_t id = place(*editors[0], server, kind, bodyOf(kind));
    std::atomic<int> saved{0}, faults{0};
    for (int round = 0; round < kRounds; ++round) {
      // Every editor of a round fills its form from the same revision.
      const std::int64_t revision =
          server.db().scalar("SELECT revision FROM " + kind + "_order WHERE id = ?", {id});
      std::vector<std::thread> threads;
      for (int i = 0; i < kEditors; ++i) {
        threads.emplace_back([&, i] {
          json body = bodyOf(kind, {{"customerName", names[static_cast<std::size_t>(i)]}});
          body["id"] = id;
          body["revision"] = revision;
          const auto answer =
              editors[static_cast<std::size_t>(i)]->put("order/" + kind + "/edit", body);
          if (answer.status == 200 && answer.code() == 0) {
            ++saved;
          } else if (answer.status != 200 || (answer.code() != 1 && answer.code() != 409)) {
            ++faults;
            ADD_FAILURE() << kind << ": HTTP " << answer.status << " " << answer.envelope.dump();
          }
        });
      }
      for (std::thread& thread : threads) thread.join();
    }
    EXPECT_EQ(faults, 0) << kind;
    // Each save replaced the name the one before it left: the history's names form one chain.
    const db::Rows edits = server.db().query(
        "SELECT changes FROM order_event WHERE kind = ? AND order_key = ? AND action = 'edited' "
        "ORDER BY id",
        {kind, id});
    EXPECT_EQ(static_cast<int>(edits.size()), saved.load()) << kind;
    std::string name = bodyOf(kind).at("customerName");
    for (const db::Row& edit : edits) {
      for (const json& change : json::parse(edit.str("changes"))) {
        if (change.at("field") != "customerName") continue;
        EXPECT_EQ(change.at("old"), name) << kind;
        name = change.at("new");
      }
    }
    const std::string now =
        server.db()
            .query_one("SELECT customer_name FROM " + kind + "_order WHERE id = ?", {id})
            ->str("customer_name");
    EXPECT_EQ(now, name) << kind;
    std::set<std::string> indexed;
    for (const db::Row& row :
         server.db().query("SELECT gram FROM " + kind +
                               "_order_name_gram WHERE field = 'customer_name' AND order_ref = ?",
                           {id})) {
      indexed.insert(row.str("gram"));
    }
    const std::vector<std::string> grams = nameGrams(now);
    EXPECT_EQ(indexed, std::set<std::string>(grams.begin(), grams.end())) << kind;
  }
}

}  // namespace
}  // namespace lanxi::order::test
