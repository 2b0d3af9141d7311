/*
 * Signs users in by password and captcha or by a mailed code, and signs them out. Both sign-in
 * handlers pass check_throttle, prove the credentials and end in sign_in, which opens the session
 * and builds the answer. Refused attempts go through fail, whose recorded events are what
 * check_throttle counts the next time. Account names are lower-cased wherever they serve as the
 * subject of a lock or an event, so the spellings Store1 and store1 share one count.
 */
#include "system/login/login.hpp"

#include <algorithm>

#include "auth/one_time_code.hpp"
#include "auth/rate_limit.hpp"
#include "auth/session.hpp"
#include "mail/mailer.hpp"
#include "ops/metrics.hpp"
#include "system/captcha/captcha.hpp"
#include "system/login/login_log.hpp"
#include "system/session/user_record.hpp"
#include "util/clock.hpp"
#include "util/crypto.hpp"

namespace lanxi::login {

namespace {

constexpr const char* kEmailPurpose = "login";
constexpr const char* kTooManyFailures = "登录失败次数过多，请稍后再试";

// The unsigned char parameter matters: std::tolower is undefined for negative values, which the
// bytes of UTF-8 names would be where char is signed.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Refuses, logging the attempt and counting it against the account and the client address.
[[noreturn]] void fail(http::Context& ctx, const std::string& name, const std::string& message,
                       bool count_against_account = true) {
  // Callers pass false for a blank password or a wrong captcha: no credential was tested, so only
  // the client address is charged.
  if (count_against_account) auth::record_event(ctx.db, auth::kLoginFailAccount, lower(name));
  auth::record_event(ctx.db, auth::kLoginFailAddress, ctx.client_ip);
  write_login_log(ctx, name, kLoginFailed, message);
  ops::count_sign_in_failure();
  throw http::Refusal(message);
}

// Both limits use >=: with a limit of 5, five failures inside the window refuse the sixth attempt.
// Failures older than the window no longer count.
void check_throttle(http::Context& ctx, const std::string& name) {
  const Settings& s = ctx.settings;
  // Parallel attempts from one address, and on one account, are decided one after another,
  // each seeing the failures of those before it. The address is always locked first, so two
  // attempts never wait for each other's second lock.
  auth::lock_subject(ctx.db, auth::kLoginFailAddress, ctx.client_ip);
  auth::lock_subject(ctx.db, auth::kLoginFailAccount, lower(name));
  if (auth::recent_events(ctx.db, auth::kLoginFailAddress, ctx.client_ip,
                          s.login_failure_window_seconds) >= s.login_failures_per_address ||
      auth::recent_events(ctx.db, auth::kLoginFailAccount, lower(name),
                          s.login_failure_window_seconds) >= s.login_failures_per_account) {
    // Logged, but not recorded as a failure event, so retrying while throttled does not prolong
    // the wait.
    write_login_log(ctx, name, kLoginFailed, kTooManyFailures);
    ops::count_sign_in_throttled();
    throw http::Refusal(kTooManyFailures);
  }
}

// Finishes a sign-in whose credentials are proven.
http::Reply sign_in(http::Context& ctx, std::int64_t user_id, const std::string& name) {
  auto user = auth::load_principal(ctx.db, user_id);
  if (!user) fail(ctx, name, "账号已被禁用");
  auto session = auth::open_session(ctx.db, ctx.settings, user_id, user->user_name, ctx.client_ip,
                                    ctx.request.get_header_value("User-Agent"));
  user->session_id = session.id;
  ctx.db.execute("UPDATE sys_user SET last_login_ip = ?, last_login_time = ? WHERE id = ?",
                 {ctx.client_ip, util::now_text(), user_id});
  // Only the account's failures are cleared. Those of the address stay, so one good sign-in does
  // not wipe out failed guesses at other accounts from the same place.
  auth::clear_events(ctx.db, auth::kLoginFailAccount, lower(name));
  write_login_log(ctx, user->user_name, kLoginSucceeded, "登录成功");
  return http::ok(session::sign_in_result(ctx.db, *user, session.token), "登录成功");
}

http::Reply account_sign_in(http::Context& ctx) {
  // Set before anything can be refused: failure events, log rows and the used captcha are written
  // on paths that end in a thrown Refusal, and the throttle depends on them lasting.
  ctx.keep_writes();
  std::string name = ctx.text("username");
  std::string password = ctx.text_or("password");
  std::string code = ctx.text("verifyCode");
  std::string key = ctx.text("verifyKey");
  if (password.empty()) fail(ctx, name, "密码不能为空", false);
  check_throttle(ctx, name);
  // Decided before the account is looked up, so the answer to a wrong captcha says nothing about
  // whether the name exists.
  if (!captcha::consume(ctx.db, key, code)) fail(ctx, name, "验证码错误", false);

  auto row = ctx.db.query_one(
      "SELECT id, user_password, user_status FROM sys_user WHERE user_name = ?", {name});
  // Unknown accounts cost the same hashing time as known ones.
  static const std::string dummy = util::hash_password(util::random_hex(16));
  // Has to run before the !row test below; short-circuiting there would skip the hashing for
  // unknown names.
  bool matches = util::verify_password(row ? row->str("user_password") : dummy, password);
  if (!row || !matches) fail(ctx, name, "用户名或密码错误");
  // Told only once the password has matched, so others do not learn that the account is disabled.
  // fail does not return, so row is set here.
  if (row->i64("user_status") != 1) fail(ctx, name, "账号已被禁用");
  return sign_in(ctx, row->i64("id"), name);
}

// The enabled account `name` whose address is `email`, or nothing.
std::optional<db::Row> account_with_email(http::Context& ctx, const std::string& name,
                                          const std::string& email) {
  auto row = ctx.db.query_one(
      "SELECT id, user_email, user_status FROM sys_user WHERE user_name = ?", {name});
  // `email` must arrive lower-cased, as only the stored side is converted here. An account without
  // an address matches nothing, not even an empty input. user_status is not looked at; both
  // callers test it themselves.
  if (!row || lower(row->str("user_email")) != email || row->str("user_email").empty()) {
    return std::nullopt;
  }
  return row;
}

http::Reply send_email_code(http::Context& ctx) {
  ctx.keep_writes();
  std::string name = ctx.text("userName");
  std::string email = lower(ctx.text("email"));
  const Settings& s = ctx.settings;
  auth::lock_subject(ctx.db, auth::kLoginFailAddress, ctx.client_ip);
  if (auth::recent_events(ctx.db, auth::kLoginFailAddress, ctx.client_ip,
                          s.login_failure_window_seconds) >= s.login_failures_per_address) {
    ops::count_sign_in_throttled();
    throw http::Refusal(kTooManyFailures);
  }
  auto row = account_with_email(ctx, name, email);
  if (!row) {
    // A wrong pair is charged to the address alone, so trying out names and addresses uses up the
    // same allowance as failed sign-ins.
    auth::record_event(ctx.db, auth::kLoginFailAddress, ctx.client_ip);
    throw http::Refusal("账号与邮箱不匹配");
  }
  if (row->i64("user_status") != 1) throw http::Refusal("账号已被禁用");
  std::string subject = lower(name);
  // A negative result stands for no earlier code and skips the wait. With an interval of 60 and 45
  // seconds gone, the message asks for 15 more.
  std::int64_t since = auth::seconds_since_last(ctx.db, auth::kEmailCodeSent, subject);
  if (since >= 0 && since < s.email_code_interval_seconds) {
    throw http::Refusal("验证码发送过于频繁，请" +
                        std::to_string(s.email_code_interval_seconds - since) + "秒后再试");
  }
  if (auth::recent_events(ctx.db, auth::kEmailCodeSent, subject, 3600) >=
      s.email_codes_per_account_per_hour) {
    throw http::Refusal("验证码发送次数过多，请稍后再试");
  }
  std::string code = auth::issue_code(ctx.db, s, row->i64("id"), kEmailPurpose, email);
  try {
    // Sent to the address as stored, not to the lower-cased input. The minutes are rounded down:
    // 300 and 330 seconds both read as 5.
    mail::send(s, row->str("user_email"), "岚溪眼科订单管理系统登录验证码",
               "您的登录验证码是 " + code + "，" + std::to_string(s.email_code_ttl_seconds / 60) +
                   " 分钟内有效。如非本人操作，请忽略本邮件。");
  } catch (const std::exception&) {
    // Nothing is kept: the code never reached the user.
    throw http::Refusal("验证码邮件发送失败，请稍后再试");
  }
  // Recorded only after the mail has gone out, so a failed delivery neither starts the interval
  // nor uses up the hourly allowance.
  auth::record_event(ctx.db, auth::kEmailCodeSent, subject);
  return http::ok(nullptr, "验证码已发送");
}

http::Reply email_sign_in(http::Context& ctx) {
  ctx.keep_writes();
  std::string name = ctx.text("userName");
  std::string email = lower(ctx.text("email"));
  std::string code = ctx.text("code");
  check_throttle(ctx, name);
  auto row = account_with_email(ctx, name, email);
  // The null test must come first, as redeem_code needs the row's id. A wrong name, address or
  // code gives one and the same message. Purpose and lower-cased address must equal those given to
  // issue_code.
  if (!row || !auth::redeem_code(ctx.db, row->i64("id"), kEmailPurpose, email, code)) {
    fail(ctx, name, "验证码错误或已过期");
  }
  if (row->i64("user_status") != 1) fail(ctx, name, "账号已被禁用");
  return sign_in(ctx, row->i64("id"), name);
}

http::Reply sign_out(http::Context& ctx) {
  auth::revoke_session(ctx.db, ctx.user().session_id);
  return http::ok(nullptr, "已退出登录");
}

}  // namespace

// The sign-in routes are open because no session exists yet; logout requires one, since sign_out
// reads ctx.user().
void register_module(http::Registry& registry) {
  registry.module("登录")
      .post("system/login", http::Access::open(), account_sign_in)
      .post("system/login/sendEmailCode", http::Access::open(), send_email_code)
      .post("system/login/emailCode", http::Access::open(), email_sign_in)
      .get("system/logout", http::Access::signed_in(), sign_out);
}

}  // namespace lanxi::login
