// Requests an attacker would send: deep bodies, bodies over the limit in every framing, reads
// with bodies, text that is not UTF-8, and an operation log that cannot be written.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <regex>

#include "testing/test_server.hpp"

namespace lanxi {
namespace {

using testing::Answer;
using testing::Client;
using testing::TestServer;

// Depth 3 gives [[[]]] or {"a":{"a":{"a":1}}}: the innermost object needs a value to be valid
// JSON, the innermost array does not.
std::string nested(std::size_t depth, bool objects) {
  std::string open = objects ? "{\"a\":" : "[";
  std::string text;
  text.reserve(depth * (open.size() + 1) + 2);
  for (std::size_t i = 0; i < depth; ++i) text += open;
  text += objects ? "1" : "";
  for (std::size_t i = 0; i < depth; ++i) text += objects ? '}' : ']';
  return text;
}

// Asked after each hostile request, so one that stops the server is noticed at the case that sent
// it.
void expect_alive(Client& client) {
  EXPECT_EQ(client.get("pub/captcha/get").code(), 0) << "the server no longer answers";
}

TEST(HostileInput, DeepBodiesAreRefusedBeforeAnythingWalksThem) {
  TestServer server;
  Client anonymous(server), admin(server);
  admin.sign_in("admin");
  struct Case {
    std::size_t depth;
    bool objects;
    const char* message;
  };
  // Depth 10 is let through, so the answer is the ordinary complaint about a missing username, for
  // an array as well as for an object without that key. From 1,000 levels on, the depth itself is
  // refused.
  for (const Case& c :
       {Case{10, false, "参数错误：缺少username"}, Case{10, true, "参数错误：缺少username"},
        Case{1'000, false, "请求数据嵌套层级过深"}, Case{1'000, true, "请求数据嵌套层级过深"},
        Case{100'000, false, "请求数据嵌套层级过深"},
        Case{100'000, true, "请求数据嵌套层级过深"}}) {
    SCOPED_TRACE(std::to_string(c.depth) + (c.objects ? " objects" : " arrays"));
    Answer a = anonymous.send_raw("POST", "system/login", nested(c.depth, c.objects));
    // A refusal still travels with HTTP status 200; the code in the answer tells it from a
    // success.
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.code(), 1);
    EXPECT_EQ(a.message(), c.message);
    // Signed in, through an operation that reads nested values.
    Answer b = admin.send_raw("PUT", "system/role/edit", nested(c.depth, c.objects));
    EXPECT_EQ(b.code(), 1);
    expect_alive(anonymous);
  }
  // Four of the cases are too deep and each is sent twice, once anonymously and once signed in: 4
  // * 2 = 8 rows. The early refusal must therefore still reach the operation log, even with no
  // user known.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_oper_log WHERE error_msg = ?",
                               {"请求数据嵌套层级过深"}),
            8);
}

// A connection to the server on `port` whose reads give up after ten seconds without a byte, or
// -1.
int connected(int port) { return testing::raw_connection(port); }

// A raw HTTP/1.1 exchange on a connection of its own: sends `request` and reads the answer until
// the server closes (the request asks it to) or ten seconds pass without a byte.
std::string exchange(int port, const std::string& request) {
  const int fd = connected(port);
  if (fd < 0) return {};
  // send may take only part of a large request, so the rest is sent from where it stopped.
  for (std::size_t sent = 0; sent < request.size();) {
    ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    // The server may refuse and close before it has taken the whole body. Leaving only this loop,
    // and not the function, still lets the answer be read; MSG_NOSIGNAL keeps the closed
    // connection from killing the test with SIGPIPE.
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string answer;
  char buffer[4096];
  // Ends on a close, an error or the read timeout alike, so an exchange that went wrong shows as
  // an empty or cut answer.
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, n);
  ::close(fd);
  return answer;
}

// One HTTP chunk: the size in hexadecimal, the data and a line end, so 1024 bytes start with
// "400". `data` must not be empty, as a chunk of size 0 ends the body.
std::string chunk(const std::string& data) {
  char size[16];
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

// `total` bytes in chunks of at most 1 KiB, then the last (empty) chunk.
std::string chunks(std::size_t total) {
  std::string out;
  for (std::size_t left = total; left > 0;) {
    // Taking the smaller of the two keeps the unsigned `left` from wrapping below zero. 65537
    // bytes become 64 chunks of 1024 and one of a single byte.
    const std::size_t n = std::min<std::size_t>(left, 1024);
    out += chunk(std::string(n, 'x'));
    left -= n;
  }
  return out + "0\r\n\r\n";
}

TEST(HostileInput, BodiesOverTheLimitAreRefusedInEveryFraming) {
  // A small limit of the test's own keeps the oversized requests short.
  constexpr std::size_t kLimit = 64 * 1024;
  TestServer server([](Settings& s) { s.body_max_bytes = kLimit; });
  Client client(server);
  // exchange() reads until the server closes; without Connection: close it would wait out the read
  // timeout.
  const std::string head = "Host: 127.0.0.1\r\nConnection: close\r\n";
  const std::string chunked = head + "Transfer-Encoding: chunked\r\n";
  const std::string boundary = "lanxiboundary";
  const std::string form = "Content-Type: multipart/form-data; boundary=" + boundary + "\r\n";
  const std::string part = "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"file\"; "
                           "filename=\"a.png\"\r\nContent-Type: image/png\r\n\r\n";
  // One byte over the limit. In the multipart cases the file alone is too large, before its part
  // header and the closing boundary are counted.
  const std::string big(kLimit + 1, 'x');
  const std::string end = "\r\n--" + boundary + "--\r\n";
  struct Case {
    const char* name;
    std::string request;
    const char* status;
  };
  // The chunked cases announce no total size, so the excess shows only while the body is read;
  // those with a Content-Length state it in the head. The last two expect 404: where no operation
  // matches, that is the answer, however large the body.
  for (const Case& c : std::vector<Case>{
           {"chunked JSON",
            "POST /api/v1/system/login HTTP/1.1\r\n" + chunked + "\r\n" + chunks(kLimit + 1),
            "413 Payload Too Large"},
           {"chunked multipart",
            "POST /api/v1/system/upload/singleImg HTTP/1.1\r\n" + chunked + form + "\r\n" +
                chunk(part) + chunk(big) + chunk(end) + "0\r\n\r\n",
            "413 Payload Too Large"},
           {"multipart with a length",
            "POST /api/v1/system/upload/singleImg HTTP/1.1\r\n" + head + form +
                "Content-Length: " + std::to_string(part.size() + big.size() + end.size()) +
                "\r\n\r\n" + part + big + end,
            "413 Payload Too Large"},
           {"JSON with a length",
            "POST /api/v1/system/login HTTP/1.1\r\n" + head +
                "Content-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big,
            "413 Payload Too Large"},
           {"chunked to an unknown path",
            "POST /api/v1/no/such HTTP/1.1\r\n" + chunked + "\r\n" + chunks(kLimit + 1),
            "404 Not Found"},
           {"chunked with a method no operation takes",
            "PATCH /api/v1/system/login HTTP/1.1\r\n" + chunked + "\r\n" + chunks(kLimit + 1),
            "404 Not Found"},
       }) {
    SCOPED_TRACE(c.name);
    const std::string answer = exchange(server.port(), c.request);
    // The whole status line is compared. An empty answer gives an empty text here and fails the
    // case instead of throwing.
    EXPECT_EQ(answer.substr(0, answer.find("\r\n")), std::string("HTTP/1.1 ") + c.status);
    expect_alive(client);
  }
  // Within the limit a chunked body is read as any other.
  const std::string answer =
      exchange(server.port(), "POST /api/v1/system/login HTTP/1.1\r\n" + chunked +
                                  "Content-Type: application/json\r\n\r\n" +
                                  chunk(R"({"username": "admin"})") + "0\r\n\r\n");
  // Being asked for verifyCode and not for username shows that the JSON was read out of its chunk.
  EXPECT_NE(answer.find("参数错误：缺少verifyCode"), std::string::npos) << answer;
}

// The answers (head and body) on one kept-alive connection, each request sent once the answer
// before it has been read whole; they stop at the first answer that does not come.
std::vector<std::string> answers_in_turn(int port, const std::vector<std::string>& requests) {
  std::vector<std::string> answers;
  const int fd = connected(port);
  if (fd < 0) return answers;
  std::string pending;
  char buffer[4096];
  // Reads once into `pending`; false when the connection ended or the read timed out, which ends
  // the waiting loops below.
  const auto more = [&] {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n > 0) pending.append(buffer, static_cast<std::size_t>(n));
    return n > 0;
  };
  for (const std::string& request : requests) {
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::size_t end = 0;
    // Looks before it reads, as the head may already have arrived behind the answer before it.
    while ((end = pending.find("\r\n\r\n")) == std::string::npos && more()) {
    }
    if (end == std::string::npos) break;
    const std::string head = pending.substr(0, end);
    std::smatch length;
    std::size_t body = 0;
    // An answer to HEAD may state a Content-Length but carries no body. Waiting for one would run
    // into the timeout or take the next answer's bytes for it.
    if (!request.starts_with("HEAD") &&
        std::regex_search(head, length, std::regex("Content-Length: (\\d+)"))) {
      body = std::stoul(length[1]);
    }
    while (pending.size() < end + 4 + body && more()) {
    }
    answers.push_back(pending.substr(0, end + 4 + body));
    // Removes exactly one answer. Whatever is left counts as the start of the next, so a surplus
    // answer from the server shifts all that follow instead of going unseen.
    pending.erase(0, end + 4 + body);
  }
  ::close(fd);
  return answers;
}

TEST(HostileInput, ReadsStayInStepOnOneConnectionWhateverTheyCarry) {
  TestServer server;
  const std::string captcha = "/api/v1/pub/captcha/get HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  const std::string body = R"({"GET /x": )";  // read as a request line, the answers would part
  const std::vector<std::string> answers = answers_in_turn(
      server.port(),
      {"GET " + captcha + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
       "GET " + captcha + "Transfer-Encoding: chunked\r\n\r\n" + chunk(body) + "0\r\n\r\n",
       "HEAD " + captcha + "\r\n", "GET /api/v1/no/such HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n",
       "GET " + captcha + "\r\n"});
  // The 404 in fourth place marks the position: had the server taken the body of one of the first
  // two reads for a request, an additional answer would push it out of its place. Comparing whole
  // lists also catches an answer that never came.
  std::vector<std::string> statuses;
  for (const std::string& answer : answers) statuses.push_back(answer.substr(0, 12));
  EXPECT_EQ(statuses, (std::vector<std::string>{"HTTP/1.1 200", "HTTP/1.1 200", "HTTP/1.1 200",
                                                "HTTP/1.1 404", "HTTP/1.1 200"}));
}

TEST(HostileInput, BadOrOverlongTextIsRefusedNamingTheField) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  struct Case {
    std::string method, target, body, message;
  };
  for (const Case& c : std::vector<Case>{
           {"GET", "order/okglass/list?pageNum=1&customerName=%FF", "",
            "参数错误：customerName包含无效字符"},
           {"GET", "order/custom/list?customerName=a%00b", "",
            "参数错误：customerName包含无效字符"},
           {"GET", "system/post/list?postName=%C0%AF", "", "参数错误：postName包含无效字符"},
           {"DELETE", "system/loginLog/clear?x=%FF", "", "参数错误：x包含无效字符"},
           {"POST", "system/post/add",
            R"({"postCode": "p1", "postName": "a\u0000b", "postSort": 1})",
            "参数错误：postName包含无效字符"},
           // A bad key is named with the bad character replaced.
           {"POST", "system/post/add", R"({"postCode": "p1", "postName": "x", "a\u0000": 1})",
            "参数错误：a\xEF\xBF\xBD包含无效字符"},
           {"PUT", "order/custom/edit", R"({"id": 1, "notes": ["ok", "a\u0000"]})",
            "参数错误：notes包含无效字符"},
           // Well-formed, but longer than any field needs.
           {"POST", "system/post/add",
            R"({"postCode": "p1", "postName": "x", "postSort": 1, "remark": ")" +
                std::string(2001, 'r') + "\"}",
            "参数错误：remark不能超过2000个字符"},
           {"POST", "system/post/add",
            R"({"postCode": "p1", "postSort": 1, "postName": ")" + std::string(2001, 'n') + "\"}",
            "参数错误：postName不能超过2000个字符"},
       }) {
    SCOPED_TRACE(c.target + " " + c.body);
    // The GET cases pass the target with its escapes as one text, so the bearer token has to be
    // added by hand.
    Answer a = c.method == "GET"
                   ? testing::answer_of(admin.http().Get(
                         ("/api/v1/" + c.target).c_str(),
                         httplib::Headers{{"Authorization", "Bearer " + admin.token}}))
                   : admin.send_raw(c.method, c.target, c.body);
    EXPECT_EQ(a.code(), 1);
    EXPECT_EQ(a.message(), c.message);
  }
  // Some of the refused adds had a valid code and name and failed on another field; none may have
  // left a row.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_post WHERE post_code = 'p1'"), 0);
  // The refused write was logged, its request text stored as valid UTF-8.
  auto row = server.db().query_one(
      "SELECT oper_url, status FROM sys_oper_log WHERE oper_url LIKE '%loginLog/clear%'");
  // Must stop the test when there is no row, since the lines below dereference it.
  ASSERT_TRUE(row);
  // The byte %FF is stored as U+FFFD, the replacement character, which is EF BF BD in UTF-8.
  EXPECT_EQ(row->str("oper_url"), "/api/v1/system/loginLog/clear?x=\xEF\xBF\xBD");
  // Status 1 marks a refused operation; the last check of the next test counts a successful one
  // under status 0.
  EXPECT_EQ(row->i64("status"), 1);
}

TEST(HostileInput, AnOperationAndItsLogRowCommitTogether) {
  TestServer server;
  Client admin(server);
  admin.sign_in("admin");
  const auto posts = [&] {
    return server.db().scalar("SELECT COUNT(*) FROM sys_post WHERE post_code = 'logged'");
  };
  // Without the log table no write can be logged: the operation must not happen either.
  server.db().execute_script("ALTER TABLE sys_oper_log RENAME TO sys_oper_log_away");
  // The request itself is valid, so the missing log table is the only thing that can fail it. That
  // is answered as a server error, 500, and not as a refusal with code 1.
  Answer added = admin.post("system/post/add",
                            {{"postCode", "logged"}, {"postName", "日志"}, {"postSort", 1}});
  EXPECT_EQ(added.code(), 500);
  // The new post was undone together with the log row that could not be written.
  EXPECT_EQ(posts(), 0);
  // A refused sign-in still counts against the account though its row cannot be written.
  Client other(server);
  // A correct captcha is needed to get as far as the password check; the test server's own
  // operation gives the code for the key.
  Answer captcha = other.get("pub/captcha/get");
  const std::string key = captcha.data().value("key", "");
  Answer code = other.get("test/captcha", {{"key", key}});
  Answer refused = other.post("system/login", {{"username", "store1"},
                                               {"password", "wrong-password"},
                                               {"verifyCode", code.data().value("code", "")},
                                               {"verifyKey", key}});
  // The user sees the ordinary message, so the log failure does not show in the answer.
  EXPECT_EQ(refused.message(), "用户名或密码错误");
  // The failure count outlives both the refusal and the log row that could not be written.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_rate_event WHERE subject = 'store1'"), 1);
  // With the table back, the same request must succeed, which shows that its absence was what
  // stopped the first attempt.
  server.db().execute_script("ALTER TABLE sys_oper_log_away RENAME TO sys_oper_log");
  ASSERT_EQ(
      admin.post("system/post/add", {{"postCode", "logged"}, {"postName", "日志"}, {"postSort", 1}})
          .code(),
      0);
  // One and not two: the failed attempt left nothing behind.
  EXPECT_EQ(posts(), 1);
  // Just the second attempt is logged as done.
  EXPECT_EQ(
      server.db().scalar("SELECT COUNT(*) FROM sys_oper_log WHERE oper_url = ? AND status = 0",
                         {"/api/v1/system/post/add"}),
      1);
}

}  // namespace
}  // namespace lanxi
