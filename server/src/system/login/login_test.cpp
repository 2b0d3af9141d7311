/*
 * Drives sign-in, captchas, mailed codes and sessions through a running server, mostly over HTTP
 * and with a look into the database where the answer alone proves too little. Each test starts its
 * own TestServer and lowers or raises the limits it needs in Settings, so counts begin at zero.
 * Time limits are crossed by shifting the clock with ClockShift, usually one second past the
 * limit, instead of waiting. Helpers obtain a fresh captcha for each password attempt, which keeps
 * captcha refusals out of tests about something else.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "testing/smtp_sink.hpp"
#include "testing/test_server.hpp"
#include "util/base64.hpp"
#include "util/clock.hpp"
#include "util/crypto.hpp"

namespace lanxi {
namespace {

using testing::Answer;
using testing::Client;
using testing::TestServer;

struct Captcha {
  std::string key, code;
};

// The public route returns only the key and the picture, so the code is read back by key through
// test/captcha. The check uses EXPECT because ASSERT cannot be used in a function that returns a
// value.
Captcha fresh_captcha(Client& c) {
  Answer a = c.get("pub/captcha/get");
  EXPECT_EQ(a.code(), 0) << a.message();
  std::string key = a.data().value("key", "");
  Answer code = c.get("test/captcha", {{"key", key}});
  return {key, code.data().value("code", "")};
}

// Draws a new captcha for each call, since one is used up by a single attempt. Each call therefore
// also counts towards the per-address captcha limit.
Answer account_sign_in(Client& c, const std::string& user, const std::string& password) {
  Captcha cap = fresh_captcha(c);
  return c.post("system/login", {{"username", user},
                                 {"password", password},
                                 {"verifyCode", cap.code},
                                 {"verifyKey", cap.key}});
}

// Status is 1 for a successful attempt and 0 for a failed one, as written by write_login_log.
std::int64_t login_log_rows(TestServer& s, const std::string& name, int status) {
  return s.db().scalar("SELECT COUNT(*) FROM sys_login_log WHERE login_name = ? AND status = ?",
                       {name, status});
}

TEST(Captcha, IsAPngOf130By38WithAKey) {
  TestServer server;
  Client client(server);
  Answer answer = client.get("pub/captcha/get");
  ASSERT_EQ(answer.code(), 0) << answer.message();
  std::string img = answer.data().at("img");
  const std::string prefix = "data:image/png;base64,";
  // Must hold before the picture data is cut out behind the prefix below.
  ASSERT_TRUE(img.starts_with(prefix));
  EXPECT_EQ(answer.data().at("key").get<std::string>().size(), 32u);
  // Signature, then the IHDR chunk: length 13, "IHDR", width 130, height 38 (24 bytes = 32
  // base64 characters).
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes, at the first of which a plain C string would end. 0x82 is
  // 130 and 0x26 is 38, each as a four-byte big-endian number.
  std::string head = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x82\0\0\0\x26"s;
  ASSERT_EQ(head.size(), 24u);
  // 24 bytes divide evenly by 3, so their base64 form has no padding and equals the first 32
  // characters of the longer encoding.
  EXPECT_EQ(img.substr(prefix.size(), 32), util::base64_encode(head));
}

TEST(Captcha, IsSingleUseAndCaseInsensitive) {
  TestServer server;
  Client client(server);
  Captcha cap = fresh_captcha(client);
  std::string lower = cap.code;
  // Changes only letters; the cast keeps std::tolower within the range it accepts.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  nlohmann::json body = {{"username", "admin"},
                         {"password", testing::kSeedPassword},
                         {"verifyCode", lower},
                         {"verifyKey", cap.key}};
  Answer first = client.post("system/login", body);
  EXPECT_EQ(first.code(), 0) << first.message();
  // The same body succeeded a moment ago, so the used captcha is the only thing left to refuse.
  Answer again = client.post("system/login", body);
  EXPECT_NE(again.code(), 0);
  EXPECT_EQ(again.message(), "验证码错误");
}

TEST(Captcha, WrongOrExpiredIsRefusedAndUsedUp) {
  TestServer server;
  Client client(server);
  Captcha cap = fresh_captcha(client);
  Answer wrong = client.post("system/login", {{"username", "admin"},
                                              {"password", testing::kSeedPassword},
                                              {"verifyCode", "0000"},
                                              {"verifyKey", cap.key}});
  EXPECT_EQ(wrong.message(), "验证码错误");
  // The right code after a wrong one no longer works: the captcha went with the first try.
  Answer late = client.post("system/login", {{"username", "admin"},
                                             {"password", testing::kSeedPassword},
                                             {"verifyCode", cap.code},
                                             {"verifyKey", cap.key}});
  EXPECT_EQ(late.message(), "验证码错误");

  Captcha old = fresh_captcha(client);
  // One second past the lifetime. The captcha was drawn before the shift and never tried, so its
  // age alone explains the refusal.
  testing::ClockShift later(server.settings().captcha_ttl_seconds + 1);
  Answer expired = client.post("system/login", {{"username", "admin"},
                                                {"password", testing::kSeedPassword},
                                                {"verifyCode", old.code},
                                                {"verifyKey", old.key}});
  EXPECT_EQ(expired.message(), "验证码错误");
}

// Compares an administrator with a store account, so that both the wildcard permission and an
// ordinary, limited list are covered.
TEST(SignIn, ResultCarriesTokenRecordMenusAndPermissions) {
  TestServer server;
  Client admin(server), store(server);
  nlohmann::json a = admin.sign_in("admin");
  ASSERT_TRUE(a.is_object());
  EXPECT_EQ(a.at("token").get<std::string>().size(), 64u);
  EXPECT_EQ(a.at("userInfo").at("userName"), "admin");
  // The user record must reach the client without the stored password hash.
  EXPECT_FALSE(a.at("userInfo").contains("userPassword"));
  EXPECT_EQ(a.at("permissions"), nlohmann::json::array({"*/*/*"}));
  EXPECT_FALSE(a.at("menuList").empty());

  nlohmann::json s = store.sign_in("store1");
  ASSERT_TRUE(s.is_object());
  EXPECT_NE(s.at("token"), a.at("token"));
  const auto& perms = s.at("permissions");
  EXPECT_NE(std::find(perms.begin(), perms.end(), "api/v1/order/okglass/add"), perms.end());
  // The store may add these orders but not export them, which shows that the list is filtered and
  // not merely present.
  EXPECT_EQ(std::find(perms.begin(), perms.end(), "api/v1/order/okglass/export"), perms.end());
  EXPECT_EQ(std::find(perms.begin(), perms.end(), "*/*/*"), perms.end());
  // One row exactly: a successful sign-in is logged once.
  EXPECT_EQ(login_log_rows(server, "store1", 1), 1);
}

// The unknown name and the wrong password must give the same message, while the disabled account
// is named as such only because its password was right.
TEST(SignIn, RefusalsAreLoggedWithTheirMessages) {
  TestServer server;
  Client client(server);
  server.db().execute("UPDATE sys_user SET user_status = 0 WHERE user_name = 'store2'");
  struct Case {
    std::string user, password, message;
  };
  // Each case uses a different name, so the expected count of one log row per name is not
  // disturbed by the others.
  for (const Case& c : std::vector<Case>{
           {"admin", "wrong-password", "用户名或密码错误"},
           {"nobody", testing::kSeedPassword, "用户名或密码错误"},
           {"store2", testing::kSeedPassword, "账号已被禁用"},
       }) {
    Answer a = account_sign_in(client, c.user, c.password);
    EXPECT_EQ(a.code(), 1) << c.user;
    EXPECT_EQ(a.message(), c.message) << c.user;
    EXPECT_TRUE(a.data().is_null());
    EXPECT_EQ(login_log_rows(server, c.user, 0), 1) << c.user;
  }
}

TEST(SignIn, ThrottlesAnAccountAfterRepeatedFailures) {
  // With a limit of 3 the loop below records exactly three failures, and the fourth attempt is the
  // first to be refused by the throttle.
  TestServer server([](Settings& s) { s.login_failures_per_account = 3; });
  Client client(server);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(account_sign_in(client, "reviewer", "bad").message(), "用户名或密码错误");
  }
  // Now even the right password is refused, until the window has passed.
  EXPECT_EQ(account_sign_in(client, "reviewer", testing::kSeedPassword).message(),
            "登录失败次数过多，请稍后再试");
  // Another account from the same address still gets in, so it was the account's count that
  // refused and not the address's.
  EXPECT_EQ(account_sign_in(client, "admin", testing::kSeedPassword).code(), 0);
  // Moves past the window counted from now, which leaves all three failures outside it.
  testing::ClockShift later(server.settings().login_failure_window_seconds + 1);
  EXPECT_EQ(account_sign_in(client, "reviewer", testing::kSeedPassword).code(), 0);
}

// Signs in with a wrong password once for each name, all attempts at the same time from
// clients of one address; the answers' messages, in the order of `names`.
std::vector<std::string> parallel_wrong_passwords(TestServer& server,
                                                  const std::vector<std::string>& names) {
  const std::size_t n = names.size();
  std::vector<std::unique_ptr<Client>> clients;
  std::vector<Captcha> captchas;
  // Captchas are collected one after another before any thread starts, so the threads compete only
  // in the sign-in itself. Each thread gets its own client.
  for (std::size_t i = 0; i < n; ++i) {
    clients.push_back(std::make_unique<Client>(server));
    captchas.push_back(fresh_captcha(*clients.back()));
  }
  // Sized in advance so that each thread writes its own element; the vector must not grow while
  // they run.
  std::vector<std::string> messages(n);
  std::vector<std::thread> attempts;
  for (std::size_t i = 0; i < n; ++i) {
    // The index is captured by value because the loop variable moves on while the thread runs; the
    // rest is shared by reference.
    attempts.emplace_back([&, i] {
      messages[i] = clients[i]
                        ->post("system/login", {{"username", names[i]},
                                                {"password", "wrong-" + std::to_string(i)},
                                                {"verifyCode", captchas[i].code},
                                                {"verifyKey", captchas[i].key}})
                        .message();
    });
  }
  // All threads must finish before the return, since they refer to local vectors of this function.
  for (auto& t : attempts) t.join();
  return messages;
}

// Parallel clients guessing one account's password: each attempt is decided after the ones
// before it, so exactly the allowed number of passwords is checked.
TEST(SignIn, ParallelFailuresNeverExceedTheAccountLimit) {
  // Of 16 attempts, 5 have their password checked and 11 are throttled. Any overlap between the
  // count and the recording of a failure would let more than 5 through.
  constexpr int kLimit = 5;
  constexpr int kClients = 16;
  TestServer server([](Settings& s) {
    s.login_failures_per_account = kLimit;
    // Set far above the 16 attempts, so that only the account's limit can refuse.
    s.login_failures_per_address = 1000;
    // One server thread for each client, so that the attempts can really be handled at the same
    // time.
    s.threads = kClients;
  });
  const auto messages =
      parallel_wrong_passwords(server, std::vector<std::string>(kClients, "store1"));
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "用户名或密码错误"), kLimit);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "登录失败次数过多，请稍后再试"),
            kClients - kLimit);
}

// The same from one address on many accounts, two attempts each: the address's limit is
// decided one attempt after another as well.
TEST(SignIn, ParallelFailuresNeverExceedTheAddressLimit) {
  // 16 accounts with two attempts each make 32; 10 are checked and the remaining 22 are throttled.
  constexpr int kLimit = 10;
  constexpr int kAccounts = 16;
  constexpr int kClients = 2 * kAccounts;
  TestServer server([](Settings& s) {
    // The reverse of the test before: here the account limit is out of reach, and only the address
    // limit can refuse.
    s.login_failures_per_account = 1000;
    s.login_failures_per_address = kLimit;
    // All 32 captchas are drawn from one address up front, so the captcha limit has to be out of
    // the way.
    s.captchas_per_address_per_minute = 1000;
    s.threads = kClients;
  });
  // Hashed once and shared by all the accounts, which saves 15 further hashings; the attempts use
  // wrong passwords anyway.
  const std::string hash = util::hash_password(testing::kSeedPassword);
  std::vector<std::string> names;
  for (int i = 0; i < kAccounts; ++i) {
    const std::string name = "branch" + std::to_string(i);
    server.db().execute(
        "INSERT INTO sys_user (user_name, user_nickname, user_password, user_email, user_status, "
        "is_admin, created_at, updated_at) VALUES (?, ?, ?, ?, 1, 0, ?, ?)",
        {name, name, hash, name + "@lanxi.example", util::now_text(), util::now_text()});
    // Added twice in a row, which gives each account its two attempts.
    names.push_back(name);
    names.push_back(name);
  }
  const auto messages = parallel_wrong_passwords(server, names);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "用户名或密码错误"), kLimit);
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "登录失败次数过多，请稍后再试"),
            kClients - kLimit);
}

// A name longer than the log column keeps whole characters there, and its failures count.
TEST(SignIn, LongMultibyteNamesAreLoggedWholeAndThrottled) {
  TestServer server([](Settings& s) { s.login_failures_per_account = 2; });
  Client client(server);
  std::string name;
  // Each character takes three bytes, so 40 of them make 120.
  for (int i = 0; i < 40; ++i) name += "店";  // 120 bytes: a cut at 100 would split a character
  EXPECT_EQ(account_sign_in(client, name, "bad").message(), "用户名或密码错误");
  EXPECT_EQ(account_sign_in(client, name, "bad").message(), "用户名或密码错误");
  // The count is kept under the full name, not the shortened one in the log, and no such account
  // needs to exist for it to work.
  EXPECT_EQ(account_sign_in(client, name, "bad").message(), "登录失败次数过多，请稍后再试");
  // 33 whole characters fill 99 bytes and a 34th would end at 102, so the log holds the first 99.
  // There are three rows because the throttled attempt is logged too.
  EXPECT_EQ(login_log_rows(server, name.substr(0, 99), 0), 3);
}

// The two failures belong to different accounts, so no account has more than one. The third
// attempt has the right password and is refused for its address alone.
TEST(SignIn, ThrottlesAClientAddressAcrossAccounts) {
  TestServer server([](Settings& s) { s.login_failures_per_address = 2; });
  Client client(server);
  EXPECT_EQ(account_sign_in(client, "admin", "bad").code(), 1);
  EXPECT_EQ(account_sign_in(client, "store1", "bad").code(), 1);
  EXPECT_EQ(account_sign_in(client, "store2", testing::kSeedPassword).message(),
            "登录失败次数过多，请稍后再试");
}

// Calls the route directly and not through fresh_captcha, which expects success and would report
// the third, refused request as a failure.
TEST(SignIn, CaptchaIssuingIsRateLimitedPerAddress) {
  TestServer server([](Settings& s) { s.captchas_per_address_per_minute = 2; });
  Client client(server);
  EXPECT_EQ(client.get("pub/captcha/get").code(), 0);
  EXPECT_EQ(client.get("pub/captcha/get").code(), 0);
  Answer third = client.get("pub/captcha/get");
  EXPECT_EQ(third.code(), 1);
  EXPECT_EQ(third.message(), "获取验证码过于频繁，请稍后再试");
}

// Returns the first run of six digits, or an empty text when there is none; callers check the
// length before they use it.
std::string six_digits(const std::string& text) {
  std::smatch m;
  return std::regex_search(text, m, std::regex("[0-9]{6}")) ? m.str() : "";
}

TEST(EmailSignIn, CodeTravelsBySmtpAndWorksOnce) {
  testing::SmtpSink sink;
  // The sink must exist before the server, whose settings take its address.
  TestServer server([&](Settings& s) { s.smtp_url = sink.url(); });
  Client client(server);
  // The capital S tests that addresses are compared without regard to case. The To line checked
  // below carries the stored spelling, not the one typed here.
  Answer sent = client.post("system/login/sendEmailCode",
                            {{"userName", "store1"}, {"email", "Store1@lanxi.example"}});
  ASSERT_EQ(sent.code(), 0) << sent.message();
  auto messages = sink.messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("To: <store1@lanxi.example>"), std::string::npos);
  std::string code = six_digits(testing::message_text(messages[0]));
  ASSERT_EQ(code.size(), 6u);
  // Searching the hash column for the code as mailed must find nothing.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_email_code WHERE code_hash = ?", {code}),
            0)
      << "codes are stored hashed";

  nlohmann::json body = {{"userName", "store1"}, {"email", "store1@lanxi.example"}, {"code", code}};
  Answer in = client.post("system/login/emailCode", body);
  ASSERT_EQ(in.code(), 0) << in.message();
  EXPECT_EQ(in.data().at("userInfo").at("userName"), "store1");
  EXPECT_FALSE(in.data().at("menuList").empty());
  // Same body, same moment: only the earlier redemption can make this fail.
  Answer reuse = client.post("system/login/emailCode", body);
  EXPECT_EQ(reuse.message(), "验证码错误或已过期");
}

// With the default settings the mail is written as a file under the data directory, where the test
// picks up the code.
TEST(EmailSignIn, WithoutSmtpTheMessageLandsInTheOutbox) {
  TestServer server;
  Client client(server);
  ASSERT_EQ(client
                .post("system/login/sendEmailCode",
                      {{"userName", "admin"}, {"email", "admin@lanxi.example"}})
                .code(),
            0);
  std::vector<std::filesystem::path> files;
  for (auto& e : std::filesystem::directory_iterator(server.data_dir() + "/outbox")) {
    files.push_back(e.path());
  }
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".eml");
  std::ifstream in(files[0], std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string code = six_digits(testing::message_text(message));
  ASSERT_EQ(code.size(), 6u);

  // An expired code is refused.
  testing::ClockShift later(server.settings().email_code_ttl_seconds + 1);
  // The code has not been used before, so expiry is the only reason left for the refusal.
  Answer late =
      client.post("system/login/emailCode",
                  {{"userName", "admin"}, {"email", "admin@lanxi.example"}, {"code", code}});
  EXPECT_EQ(late.message(), "验证码错误或已过期");
}

TEST(EmailSignIn, RefusesMismatchAndRepeatedSending) {
  TestServer server;
  Client client(server);
  // The address is a real one but belongs to another account, so it is the pairing that gets
  // refused. The refusal does not count as a sending, and the next request goes through.
  Answer mismatch = client.post("system/login/sendEmailCode",
                                {{"userName", "store1"}, {"email", "admin@lanxi.example"}});
  EXPECT_EQ(mismatch.message(), "账号与邮箱不匹配");
  ASSERT_EQ(client
                .post("system/login/sendEmailCode",
                      {{"userName", "store1"}, {"email", "store1@lanxi.example"}})
                .code(),
            0);
  Answer soon = client.post("system/login/sendEmailCode",
                            {{"userName", "store1"}, {"email", "store1@lanxi.example"}});
  EXPECT_EQ(soon.code(), 1);
  // Only the beginning is compared, because the message goes on with the number of seconds left,
  // which depends on timing.
  EXPECT_TRUE(soon.message().starts_with("验证码发送过于频繁")) << soon.message();
}

// Three clients of one user cover three endings: signing out, idling too long and reaching the
// absolute lifetime. Each has its own session, so ending one leaves the others alone.
TEST(Session, SignOutAndExpiryAnswer401) {
  TestServer server;
  Client client(server), idle(server), old(server);
  client.sign_in("reviewer");
  ASSERT_EQ(client.get("system/user/getUserMenus").code(), 0);
  ASSERT_EQ(client.get("system/logout").code(), 0);
  EXPECT_EQ(client.get("system/user/getUserMenus").code(), 401);

  idle.sign_in("reviewer");
  {
    // One second more than the idle period, with no request in between.
    testing::ClockShift later(server.settings().session_idle_minutes * 60 + 1);
    EXPECT_EQ(idle.get("system/user/getUserMenus").code(), 401);
  }

  old.sign_in("reviewer");
  // Active every half idle period, yet past the absolute lifetime.
  std::int64_t step = server.settings().session_idle_minutes * 60 / 2;
  std::int64_t t = 0;
  // t is the total offset from the start, not an addition to the previous shift. With 60 idle
  // minutes and 12 hours in all, the steps are 1800 seconds and the last request falls at 41400.
  while (t + step < server.settings().session_absolute_hours * 3600) {
    t += step;
    testing::ClockShift at(t);
    ASSERT_EQ(old.get("system/user/getUserMenus").code(), 0) << t;
  }
  // In that example the final request comes at 43201, only 1801 seconds after the last one and
  // well within the idle period of 3600. The absolute lifetime must therefore be what ends the
  // session.
  testing::ClockShift past(server.settings().session_absolute_hours * 3600 + 1);
  EXPECT_EQ(old.get("system/user/getUserMenus").code(), 401);
}

TEST(Session, UnknownTokensAndDisabledUsersAnswer401) {
  TestServer server;
  Client client(server);
  // Has the length of a real token, so it is refused for being unknown and not for its shape.
  client.token = std::string(64, 'a');
  Answer a = client.get("system/user/getUserMenus");
  // The refusal travels in the body's code, while the HTTP status stays 200.
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.code(), 401);
  client.token.clear();
  EXPECT_EQ(client.get("system/user/getUserMenus").code(), 401);

  client.sign_in("store2");
  // The account is disabled after signing in, so the user's state must be checked again on later
  // requests and not only at sign-in.
  server.db().execute("UPDATE sys_user SET user_status = 0 WHERE user_name = 'store2'");
  EXPECT_EQ(client.get("system/user/getUserMenus").code(), 401);
}

TEST(Session, TokensAreStoredOnlyAsDigests) {
  TestServer server;
  Client client(server);
  client.sign_in("admin");
  // Looks for the token exactly as the client holds it; a match would mean it was stored in the
  // clear.
  EXPECT_EQ(
      server.db().scalar("SELECT COUNT(*) FROM sys_session WHERE token_hash = ?", {client.token}),
      0);
  // Shows that a session row does exist, so the zero above does not come from an empty table.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_session"), 1);
}

}  // namespace
}  // namespace lanxi
