/*
 * Exercises the profile, lock-screen and cache endpoints against a running test server. Each test
 * builds its own TestServer, signs in one or more Client objects and judges the Answer by its code
 * and message: 0 for success, 1 for a refusal, 401 once a session has ended. A Client sends the
 * token held in its token field, and a new token in an answer has to be copied there by hand. Some
 * checks read the tables through server.db(), since the answers alone don't show which rows are
 * left.
 */
#include <gtest/gtest.h>

#include "testing/test_server.hpp"

namespace lanxi {
namespace {

using testing::Answer;
using testing::Client;
using testing::TestServer;

// Follows one account through a profile edit and then a password change. The order matters: the
// edit ends the token used so far, so the password steps work only after the new token has been
// put into the client.
TEST(Personal, InfoEditWithNewTokenAndPasswordChange) {
  TestServer server;
  Client me(server);
  me.sign_in("store1");
  Answer info = me.get("system/personal/getPersonalInfo");
  ASSERT_EQ(info.code(), 0) << info.message();
  EXPECT_EQ(info.data().at("deptName"), "杭州西湖加盟店");
  EXPECT_EQ(info.data().at("roles"), nlohmann::json::array({"加盟店"}));
  EXPECT_EQ(info.data().at("user").at("userName"), "store1");
  EXPECT_FALSE(info.data().at("user").at("lastLoginIp").get<std::string>().empty());

  // Kept only to prove that the edit hands out a different token; the client itself goes on
  // sending this one until it is replaced below.
  std::string old_token = me.token;
  // The form sends sex as the text "2" and gets the number 2 back. It also carries lastLoginIp, a
  // value the server keeps itself, and the sent address must not turn up in the saved record.
  Answer saved = me.put("system/personal/edit", {{"nickname", "西湖店长"},
                                                 {"userEmail", "shop@lanxi.example"},
                                                 {"describe", "你好"},
                                                 {"mobile", "13900000011"},
                                                 {"sex", "2"},
                                                 {"remark", "3"},
                                                 {"avatar", ""},
                                                 {"lastLoginIp", "1.2.3.4"},
                                                 {"lastLoginTime", "x"}});
  ASSERT_EQ(saved.code(), 0) << saved.message();
  EXPECT_EQ(saved.message(), "已更新");
  EXPECT_EQ(saved.data().at("userInfo").at("userNickname"), "西湖店长");
  EXPECT_EQ(saved.data().at("userInfo").at("describe"), "你好");
  EXPECT_EQ(saved.data().at("userInfo").at("sex"), 2);
  EXPECT_NE(saved.data().at("userInfo").at("lastLoginIp"), "1.2.3.4");
  std::string new_token = saved.data().at("token");
  EXPECT_NE(new_token, old_token);
  // The client still holds the old token here, so 401 shows that the edit ended it at once.
  EXPECT_EQ(me.get("system/personal/getPersonalInfo").code(), 401) << "old token ended";
  me.token = new_token;
  EXPECT_EQ(me.get("system/personal/getPersonalInfo").code(), 0);

  // The new password is long enough here, so only the wrong old one can cause the refusal. The
  // next call turns this round: the old password is right, and "abcde" has 5 characters where 6
  // are needed.
  EXPECT_EQ(me.put("system/personal/resetPwd", {{"oldPassword", "nope"}, {"password", "abcdef"}})
                .message(),
            "原密码错误");
  EXPECT_EQ(me.put("system/personal/resetPwd",
                   {{"oldPassword", testing::kSeedPassword}, {"password", "abcde"}})
                .message(),
            "密码长度不能少于6位");
  // Three Chinese characters and three letters make exactly 6 characters, the shortest length
  // accepted.
  ASSERT_EQ(me.put("system/personal/resetPwd",
                   {{"oldPassword", testing::kSeedPassword}, {"password", "新密码abc"}})
                .code(),
            0);
  // A fresh client has no session to lean on, so this sign-in proves that the new password was
  // stored.
  Client again(server);
  EXPECT_TRUE(again.sign_in("store1", "新密码abc").is_object());
}

// Each refused body holds a single field, so the message can be traced to that field. The avatar
// cases cover a script address and a path that climbs out of the upload folder; the mail case
// holds a line break that could start a further mail header.
TEST(Personal, EditRefusesForeignAvatarsAndBadAddresses) {
  TestServer server;
  Client me(server);
  me.sign_in("store1");
  struct Case {
    nlohmann::json body;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {{{"avatar", "javascript:alert(1)"}}, "头像地址无效"},
           {{{"avatar", "/upload/../../etc/passwd"}}, "头像地址无效"},
           {{{"userEmail", "a@b\r\nBcc: x@y"}}, "邮箱格式不正确"},
           {{{"mobile", "<script>"}}, "手机号码格式不正确"},
       }) {
    EXPECT_EQ(me.put("system/personal/edit", c.body).message(), c.message) << c.body.dump();
  }
  // An absolute address of an uploaded image is accepted, but only its path is stored: the scheme,
  // host and port are gone from the avatar that comes back.
  std::string absolute = "http://127.0.0.1:8900/upload/" + std::string(32, 'a') + ".png";
  Answer ok = me.put("system/personal/edit", {{"avatar", absolute}});
  ASSERT_EQ(ok.code(), 0) << ok.message();
  EXPECT_EQ(ok.data().at("userInfo").at("avatar"), "/upload/" + std::string(32, 'a') + ".png");
}

// The count is of failures in a row within one session. Four wrong passwords, one right and five
// wrong are needed to show both the reset and the limit.
TEST(LockScreen, CheckPasswordEndsTheSessionAfterFiveFailures) {
  TestServer server;
  Client me(server);
  me.sign_in("reviewer");
  EXPECT_EQ(me.post("system/personal/checkPassword", {{"password", testing::kSeedPassword}}).code(),
            0);
  for (int i = 1; i <= 4; ++i) {
    Answer a = me.post("system/personal/checkPassword", {{"password", "wrong"}});
    EXPECT_EQ(a.code(), 1);
    EXPECT_EQ(a.message(), "密码错误");
  }
  // A success resets the count.
  EXPECT_EQ(me.post("system/personal/checkPassword", {{"password", testing::kSeedPassword}}).code(),
            0);
  // Without the reset, the first wrong password here would already be the fifth (4 + 1) and the
  // later ones would no longer get this message. The fifth one still answers as a plain wrong
  // password; the ended session shows only on the next call.
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(me.post("system/personal/checkPassword", {{"password", "wrong"}}).message(),
              "密码错误");
  }
  // The right password no longer helps, and the menu call below shows that the whole session is
  // over, not just the lock screen.
  EXPECT_EQ(me.post("system/personal/checkPassword", {{"password", testing::kSeedPassword}}).code(),
            401);
  EXPECT_EQ(me.get("system/user/getUserMenus").code(), 401);
}

// Sets up one live session, one signed-out session and one fresh captcha, so that the removal has
// something to drop and something to keep.
TEST(Cache, RemoveDropsOnlyStaleRows) {
  TestServer server;
  Client me(server), other(server);
  me.sign_in("admin");
  other.sign_in("reviewer");
  other.get("system/logout");
  me.get("pub/captcha/get");
  // Signing out leaves the row in the table, which is why both sessions are still counted before
  // the removal.
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_session"), 2);
  Answer a = me.del("system/cache/remove");
  ASSERT_EQ(a.code(), 0);
  EXPECT_EQ(a.message(), "缓存清除成功");
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_session"), 1) << "the revoked one went";
  EXPECT_EQ(server.db().scalar("SELECT COUNT(*) FROM sys_captcha"), 1) << "live captcha stays";
  EXPECT_EQ(me.get("system/user/getUserMenus").code(), 0);
}

// Two sessions of one account show whom a password change signs out, and a limit lowered to 3
// keeps the run of wrong guesses short.
TEST(Personal, PasswordChangeEndsTheOtherSessionsAndWrongOldPasswordsAreLimited) {
  TestServer server([](Settings& s) { s.login_failures_per_account = 3; });
  Client here(server), elsewhere(server);
  here.sign_in("store1");
  elsewhere.sign_in("store1");
  // Used once, so that the server remembers that session: the change must end it all the same.
  ASSERT_EQ(elsewhere.get("system/personal/getPersonalInfo").code(), 0);
  // Three wrong guesses use up the limit, yet each still gets the ordinary message; the limit
  // speaks up from the fourth call on.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(here.put("system/personal/resetPwd",
                       {{"oldPassword", "guess-" + std::to_string(i)}, {"password", "new-pass-1"}})
                  .message(),
              "原密码错误");
  }
  // Even the right old password waits for the window now.
  const nlohmann::json change = {{"oldPassword", testing::kSeedPassword},
                                 {"password", "new-pass-1"}};
  EXPECT_EQ(here.put("system/personal/resetPwd", change).message(),
            "原密码错误次数过多，请稍后再试");
  // Moves the clock one second past the failure window, so the three guesses no longer count and
  // the same change goes through.
  testing::ClockShift later(server.settings().login_failure_window_seconds + 1);
  Answer changed = here.put("system/personal/resetPwd", change);
  ASSERT_EQ(changed.code(), 0) << changed.message();
  // The other session ends although its password was never asked for again, while the session that
  // made the change goes on with the token it had.
  EXPECT_EQ(elsewhere.get("system/personal/getPersonalInfo").code(), 401);
  EXPECT_EQ(here.get("system/personal/getPersonalInfo").code(), 0);
  Client again(server);
  EXPECT_TRUE(again.sign_in("store1", "new-pass-1").is_object());
}

}  // namespace
}  // namespace lanxi
