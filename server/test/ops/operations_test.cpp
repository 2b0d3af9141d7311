// What an operator's tools see of a running server: /healthz and /readyz for the load balancer,
// /metrics for Prometheus (read by Prometheus' own Python parser and checked by promtool), the
// request id and the request's log line.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "../order/order_test_support.hpp"
#include "db/migrate.hpp"
#include "testing/test_server.hpp"
#include "util/crypto.hpp"

namespace lanxi::testing {
namespace {

using nlohmann::json;

// Set on the server by adjust_for_scrapes and sent by the scrapes; the refusal test builds its
// near misses from this text, so a change here must be carried into those literals.
constexpr const char* kToken = "scrape-token-0123456789";

// Gives a path and creates nothing; the random part keeps simultaneous runs apart, and whoever
// writes the file removes it.
std::filesystem::path scratch_file(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("lanxi-ops-" + util::random_hex(6) + name);
}

// Runs a shell command; its exit status and standard output.
std::pair<int, std::string> run(const std::string& command) {
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  // pclose waits for the command to end, and the pipe is read to its end first, so a command with
  // much output cannot block on a full pipe.
  const int status = ::pclose(pipe);
  // A command killed by a signal has no exit status and gives -1, which no check for 0 takes as
  // success.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// Connects anew for each call. An empty `authorization` sends no header at all, which is a
// different case from "Bearer " with nothing after it. The result is false when no answer came, so
// test it before reading through it.
httplib::Result scrape(TestServer& server, const std::string& authorization) {
  httplib::Client http("127.0.0.1", server.port());
  httplib::Headers headers;
  if (!authorization.empty()) headers.emplace("Authorization", authorization);
  return http.Get("/metrics", headers);
}

// Every sample of an exposition as Prometheus' Python client reads it, keyed by name and its
// labels in order ("name|label=value|…").
json parse_exposition(const std::string& text) {
  const auto file = scratch_file(".prom");
  // The temporary stream closes at the end of this statement, so the text is on disk before Python
  // opens the file.
  std::ofstream(file) << text;
  // The program stands in single quotes for the shell, so it may use double quotes only. Labels
  // are sorted, so a key does not depend on the order the server writes them in: code="0" and
  // operation="GET /metrics" give "name|code=0|operation=GET /metrics".
  const auto [status, out] = run(
      "/usr/bin/python3 -c 'import json, sys\n"
      "from prometheus_client.parser import text_string_to_metric_families\n"
      "samples = {}\n"
      "for family in text_string_to_metric_families(open(sys.argv[1]).read()):\n"
      "    for s in family.samples:\n"
      "        samples[s.name + \"\".join(\"|%s=%s\" % kv for kv in sorted(s.labels.items()))] = "
      "s.value\n"
      "print(json.dumps(samples))' " +
      file.string());
  std::filesystem::remove(file);
  EXPECT_EQ(status, 0) << out;
  // Output that is not JSON gives a discarded value instead of an exception; callers notice it
  // with is_object().
  return json::parse(out, nullptr, false);
}

// An absent series reads as 0, so a counter that first appears between two scrapes still gives the
// right difference. A misspelt key reads as 0 too; where presence matters, ask contains().
double sample(const json& samples, const std::string& key) {
  return samples.contains(key) ? samples[key].get<double>() : 0.0;
}

// The token opens /metrics, and the limit of 2 lets a third wrong sign-in reach the throttle.
void adjust_for_scrapes(Settings& s) {
  s.metrics_token = kToken;
  s.login_failures_per_account = 2;
}

TEST(Operations, HealthAndReadinessAnswerWithoutASessionAndMetricsAreClosedByDefault) {
  TestServer server;
  httplib::Client http("127.0.0.1", server.port());
  const auto health = http.Get("/healthz");
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  EXPECT_EQ(health->body, "ok\n");
  const auto ready = http.Get("/readyz");
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->status, 200);
  EXPECT_EQ(ready->body, "ready\n");
  // Outside /api/v1/ only: the envelope's paths know neither.
  EXPECT_EQ(http.Get("/api/v1/healthz")->status, 404);
  // These settings name no token, so even a well-formed header gets 404, as for an unknown path,
  // and not the 401 of a wrong token.
  const auto metrics = scrape(server, std::string("Bearer ") + kToken);
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->status, 404);
  EXPECT_EQ(metrics->body.find("lanxi_"), std::string::npos);
}

TEST(Operations, MetricsRefuseEveryCallerWithoutTheToken) {
  TestServer server(adjust_for_scrapes);
  // In order: no header, an empty token, the last digit changed, a mere prefix, the right token
  // under another scheme, and the right token with one character more. A comparison of only the
  // common length would let the prefix or the longer one through.
  for (const std::string& authorization :
       {std::string(), std::string("Bearer "), std::string("Bearer scrape-token-0123456788"),
        std::string("Bearer scrape-token"), std::string("Basic ") + kToken,
        std::string("Bearer ") + kToken + "0"}) {
    const auto answer = scrape(server, authorization);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 401) << authorization;
    EXPECT_EQ(answer->body.find("lanxi_"), std::string::npos);
  }
  const auto answer = scrape(server, std::string("Bearer ") + kToken);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
}

TEST(Operations, CountersMoveWithTheCallsAndPromtoolAcceptsTheExposition) {
  TestServer server(adjust_for_scrapes);
  order::test::clearOrders(server);
  const std::string authorization = std::string("Bearer ") + kToken;
  // Counters are judged by their difference from this scrape, so whatever was counted earlier does
  // not matter. Clearing the orders comes before it for the same reason.
  const json before = parse_exposition(scrape(server, authorization)->body);
  ASSERT_TRUE(before.is_object());

  Client admin(server);
  admin.sign_in("admin");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(admin.get("system/dict/data/getDictData", {{"dictType", "sys_user_sex"}}).code(), 0);
  }
  Client store(server);
  store.sign_in("store1");
  order::test::place(store, server, "okglass", order::test::okglassBody());
  // Two wrong passwords of store2, then its failure limit (2 in these settings) refuses.
  for (int i = 0; i < 3; ++i) {
    Client guess(server);
    // Each guess gets its own captcha and the right code for it, so the password is what is wrong.
    // All three are answered with code 1; only the counters below tell the two failures from the
    // throttled attempt.
    const Answer captcha = guess.get("pub/captcha/get");
    const std::string key = captcha.data().value("key", "");
    const std::string code = guess.get("test/captcha", {{"key", key}}).data().value("code", "");
    const Answer refused = guess.post("system/login", {{"username", "store2"},
                                                       {"password", "wrong-password"},
                                                       {"verifyCode", code},
                                                       {"verifyKey", key}});
    EXPECT_EQ(refused.code(), 1);
  }

  const auto scraped = scrape(server, authorization);
  ASSERT_TRUE(scraped);
  const json after = parse_exposition(scraped->body);
  ASSERT_TRUE(after.is_object());
  // How far a counter moved between the two scrapes.
  const auto moved = [&](const std::string& key) {
    return sample(after, key) - sample(before, key);
  };
  const std::string dict = "GET /api/v1/system/dict/data/getDictData";
  EXPECT_EQ(moved("lanxi_requests_total|code=0|operation=" + dict), 3);
  EXPECT_EQ(moved("lanxi_request_duration_seconds_count|operation=" + dict), 3);
  // Buckets are cumulative, so the +Inf bucket holds all three calls and must equal the count
  // above.
  EXPECT_EQ(moved("lanxi_request_duration_seconds_bucket|le=+Inf|operation=" + dict), 3);
  EXPECT_GT(moved("lanxi_request_duration_seconds_sum|operation=" + dict), 0);
  // The two good sign-ins are admin and store1. The three refusals below split into 2 failures and
  // 1 throttled, so a throttled attempt is not counted as a failure as well.
  EXPECT_EQ(moved("lanxi_requests_total|code=0|operation=POST /api/v1/system/login"), 2);
  EXPECT_EQ(moved("lanxi_requests_total|code=1|operation=POST /api/v1/system/login"), 3);
  EXPECT_EQ(moved("lanxi_sign_in_failures_total"), 2);
  EXPECT_EQ(moved("lanxi_sign_in_throttled_total"), 1);
  EXPECT_EQ(moved("lanxi_orders_added_total|kind=okglass"), 1);
  EXPECT_EQ(moved("lanxi_orders_added_total|kind=custom"), 0);
  // This kind has its series although the test places no such order; the difference of 0 for
  // custom would not show that, since an absent series also reads as 0.
  EXPECT_TRUE(after.contains("lanxi_orders_added_total|kind=tiantong"));
  // A scrape is counted after its text is made: the first is missing from `before` but present in
  // `after`, and the second is not yet in its own text, which leaves 1.
  EXPECT_EQ(moved("lanxi_requests_total|code=200|operation=GET /metrics"), 1);
  // The scrape itself is the request in flight; its client's connection is open.
  EXPECT_EQ(sample(after, "lanxi_requests_in_flight"), 1);
  EXPECT_GE(sample(after, "lanxi_open_connections"), 1);
  EXPECT_EQ(sample(after, "lanxi_db_connections_max"), 5);
  EXPECT_GE(sample(after, "lanxi_db_connections_in_use"), 0);
  EXPECT_GT(sample(after, "process_cpu_seconds_total"), 0);
  // The bound also catches a wrong unit: 50 MiB would be 12800 as pages of 4 KiB and 51200 as KiB,
  // both far below 1e6.
  EXPECT_GT(sample(after, "process_resident_memory_bytes"), 1e6);
  EXPECT_GT(sample(after, "process_open_fds"), 2);
  EXPECT_GT(sample(after, "process_max_fds"), 0);
  // Unix seconds are expected; a start time counted from boot would be far smaller.
  EXPECT_GT(sample(after, "process_start_time_seconds"), 1.7e9);
  bool build = false;
  // The compiler's text differs between builds, so the key is found by its beginning. That works
  // because labels are sorted and "compiler" comes first.
  for (const auto& [key, value] : after.items()) {
    build = build || (key.starts_with("lanxi_build_info|compiler=") && value == 1);
  }
  EXPECT_TRUE(build);

  const auto file = scratch_file(".prom");
  std::ofstream(file) << scraped->body;
  // Standard error is joined to the output, so a remark from promtool fails the test even when its
  // exit status is 0.
  const auto [status, complaints] = run("promtool check metrics < " + file.string() + " 2>&1");
  std::filesystem::remove(file);
  EXPECT_EQ(status, 0) << complaints;
  EXPECT_EQ(complaints, "");
}

// Standard error of this process into a file while it lives; afterwards the captured text is
// handed on to the real standard error (so the run's logs still hold it).
class StderrCapture {
 public:
  // Redirects the descriptor itself, so text written by the server's threads in this process is
  // caught too. The flush first sends text already buffered to the real standard error.
  StderrCapture() : file_(scratch_file(".err")) {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    FILE* f = std::fopen(file_.c_str(), "w");
    ::dup2(::fileno(f), STDERR_FILENO);
    // Descriptor 2 is now its own reference to the file, so closing this one does not end the
    // capture.
    std::fclose(f);
  }
  ~StderrCapture() {
    // Read before the real standard error is put back, and written only afterwards; otherwise the
    // text would go into the file it came from.
    const std::string captured = text();
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    if (::write(STDERR_FILENO, captured.data(), captured.size()) < 0) {
      // The run's log is gone; nothing to hand it to.
    }
    std::filesystem::remove(file_);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  // Opens the file afresh with its own read position, so it can be called while the capture goes
  // on without disturbing the writing.
  std::string text() const {
    std::ifstream in(file_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::filesystem::path file_;
  int saved_ = -1;
};

// The first line of `log` that contains `part`, without its line feed, or "" when there is none.
std::string line_with(const std::string& log, const std::string& part) {
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(part) != std::string::npos) return line;
  }
  return {};
}

TEST(Operations, EachRequestHasAnIdInItsAnswerAndOneLogLine) {
  TestServer server;
  // Declared after the server and so destroyed before it: what the server logs while stopping goes
  // to the real standard error.
  StderrCapture capture;
  Client admin(server);
  admin.sign_in("admin");
  httplib::Headers headers{{"Authorization", "Bearer " + admin.token},
                           {"X-Request-Id", "trace-42.a"}};
  const auto read =
      admin.http().Get("/api/v1/system/dict/data/getDictData?dictType=sys_user_sex", headers);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->get_header_value("X-Request-Id"), "trace-42.a");
  const auto made = admin.http().Get("/healthz");
  ASSERT_TRUE(made);
  const std::string id = made->get_header_value("X-Request-Id");
  EXPECT_EQ(id.size(), 16U);

  // An id that would break the line (a quote, a space, a line feed) is replaced.
  const int fd = raw_connection(server.port());
  ASSERT_GE(fd, 0);
  const std::string raw =
      "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Request-Id: a\"b c\r\nConnection: close\r\n\r\n";
  ASSERT_EQ(::write(fd, raw.data(), raw.size()), static_cast<ssize_t>(raw.size()));
  std::string answer;
  char buffer[1024];
  // Reads until the server closes, which the request's "Connection: close" asks for; on a
  // connection kept alive this loop would go on waiting.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
  ::close(fd);
  const std::size_t at = answer.find("X-Request-Id: ");
  ASSERT_NE(at, std::string::npos) << answer;
  // 14 is the length of "X-Request-Id: ". With the header at 17, its value starts at 31; a line
  // end at 47 gives 47 - 17 - 14 = 16 characters.
  const std::string replaced = answer.substr(at + 14, answer.find("\r\n", at) - at - 14);
  EXPECT_EQ(replaced.size(), 16U) << replaced;

  const std::string log = capture.text();
  // The first line with this id must also be the one with all these fields in this order. The
  // space after the id keeps a longer id from matching. Two empty results would be equal as well;
  // the account check that follows rules that out.
  EXPECT_EQ(line_with(log, "id=trace-42.a "),
            line_with(log,
                      "id=trace-42.a client=127.0.0.1 method=GET "
                      "path=/api/v1/system/dict/data/getDictData status=200 code=0 duration="))
      << log;
  EXPECT_NE(line_with(log, "id=trace-42.a ").find(" account=admin"), std::string::npos) << log;
  EXPECT_NE(line_with(log, "id=" + id +
                               " client=127.0.0.1 method=GET path=/healthz status=200 "
                               "code=- duration="),
            "")
      << log;
  EXPECT_NE(line_with(log, "id=" + replaced + " "), "") << log;
  EXPECT_NE(line_with(log, "path=/api/v1/system/login status=200 code=0"), "") << log;
  // Neither the password nor the session token may reach the log, though both were sent in these
  // requests.
  EXPECT_EQ(log.find(kSeedPassword), std::string::npos);
  EXPECT_EQ(log.find(admin.token), std::string::npos);
}

TEST(Operations, ReadinessNeedsTheNewestMigration) {
  TestServer server;
  httplib::Client http("127.0.0.1", server.port());
  const int newest = db::migrations(server.db().engine()).back().version;
  // Kept so that the row can be put back just as it was.
  const auto row = server.db().query_one(
      "SELECT name, applied_at FROM schema_migrations WHERE version = ?", {newest});
  ASSERT_TRUE(row);
  server.db().execute("DELETE FROM schema_migrations WHERE version = ?", {newest});
  // A missing migration makes the server unready but not unhealthy, and the check reads the table
  // anew: readiness returns below without a restart.
  EXPECT_EQ(http.Get("/readyz")->status, 503);
  EXPECT_EQ(http.Get("/healthz")->status, 200);
  server.db().execute("INSERT INTO schema_migrations (version, name, applied_at) VALUES (?, ?, ?)",
                      {newest, row->str("name"), row->str("applied_at")});
  EXPECT_EQ(http.Get("/readyz")->status, 200);
}

TEST(Operations, ProbesNeverWaitForAPlace) {
  // One database connection, so one place, held by a request until the test lets it go: the
  // balancer's and the monitoring's probes are answered meanwhile.
  std::mutex mutex;
  // These are declared before the server because its handler uses them by reference, so they must
  // outlive it.
  std::condition_variable changed;
  bool held = false, open = false;
  TestServer server([](Settings& s) { s.db_connections = 1; },
                    [&](http::Registry& r) {
                      r.module("测试").get("test/hold", http::Access::open(), [&](http::Context&) {
                        std::unique_lock lock(mutex);
                        held = true;
                        changed.notify_all();
                        // Waiting on `open` rather than on the bare notification covers both a
                        // spurious wake-up and a release that came before the wait.
                        changed.wait(lock, [&] { return open; });
                        return http::ok();
                      });
                    });
  const int fd = raw_connection(server.port());
  const std::string request = "GET /api/v1/test/hold HTTP/1.1\r\nHost: x\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  {
    std::unique_lock lock(mutex);
    // The probes start only once the handler is known to hold the place; sent earlier, they might
    // be answered while it was still free.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return held; }));
  }
  httplib::Client http("127.0.0.1", server.port());
  // A probe that queued behind the held request would run into this limit and give a false result
  // instead of hanging the test.
  http.set_read_timeout(5);
  const auto ready = http.Get("/readyz");
  const auto health = http.Get("/healthz");
  {
    // The handler is released before the probes' results are asserted: a failed ASSERT returns at
    // once and would leave it waiting while the server is destroyed.
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  ASSERT_TRUE(ready);
  EXPECT_EQ(ready->status, 200);
  ASSERT_TRUE(health);
  EXPECT_EQ(health->status, 200);
  // The held request itself still ends normally.
  EXPECT_NE(read_answer(fd).find("\"code\":0"), std::string::npos);
  ::close(fd);
}

// Stops the test's PostgreSQL cluster (server/test.sh's pg.sh) and starts it again at the end.
class StoppedDatabase {
 public:
  explicit StoppedDatabase(std::string control) : control_(std::move(control)) {
    stopped_ = std::system((control_ + " stop").c_str()) == 0;
  }
  // Also runs when an ASSERT leaves the test early, so the cluster is not left stopped for later
  // tests.
  ~StoppedDatabase() { start(); }
  StoppedDatabase(const StoppedDatabase&) = delete;
  StoppedDatabase& operator=(const StoppedDatabase&) = delete;
  bool stopped() const { return stopped_; }
  bool start() {
    // Does nothing unless the cluster is stopped. Success clears the flag, so the destructor does
    // not start it twice; failure keeps it, so the destructor tries once more.
    if (stopped_) stopped_ = std::system((control_ + " start").c_str()) != 0;
    return !stopped_;
  }

 private:
  std::string control_;
  bool stopped_ = false;
};

TEST(Operations, ReadinessFollowsTheDatabaseWhileTheServerRuns) {
  const char* control = std::getenv("LANXI_TEST_PG_CONTROL");
  if (engine_name() != "postgresql" || !control || !*control) {
    GTEST_SKIP() << "needs the PostgreSQL cluster of server/test.sh (LANXI_TEST_PG_CONTROL)";
  }
  TestServer server;
  httplib::Client http("127.0.0.1", server.port());
  http.set_read_timeout(30, 0);
  ASSERT_EQ(http.Get("/readyz")->status, 200);
  {
    StoppedDatabase database(control);
    ASSERT_TRUE(database.stopped());
    // Asked repeatedly, since the first call may meet a connection broken by the stop and later
    // ones a failed attempt to connect; each must answer 503.
    for (int i = 0; i < 3; ++i) {
      const auto ready = http.Get("/readyz");
      ASSERT_TRUE(ready);
      EXPECT_EQ(ready->status, 503);
    }
    EXPECT_EQ(http.Get("/healthz")->status, 200);
    ASSERT_TRUE(database.start());
  }
  // The pool drops the connections the stop broke and opens new ones.
  int status = 0;
  // Recovery may take a few calls: up to 100 tries with 99 pauses of 100 ms, so about 10 s besides
  // the calls themselves.
  for (int i = 0; i < 100 && status != 200; ++i) {
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    status = http.Get("/readyz")->status;
  }
  EXPECT_EQ(status, 200);
}

}  // namespace
}  // namespace lanxi::testing
