/*
 * Lets signed-in users read and edit their own record, change their password and confirm it at the
 * lock screen. The handlers take the user and session ids from ctx.user() and not from the
 * request, which is what confines them to the caller's own data. Both password handlers compare
 * through password_matches but count failures separately: reset_password per account within a time
 * window, check_password per session in a column of sys_session.
 */
#include "system/personal/personal.hpp"

#include <regex>

#include "auth/rate_limit.hpp"
#include "auth/session.hpp"
#include "mail/mailer.hpp"
#include "system/session/user_record.hpp"
#include "util/clock.hpp"
#include "util/crypto.hpp"
#include "util/text.hpp"

namespace lanxi::personal {

namespace {

// Counted in characters, whereas the upper limit in reset_password is in bytes. The refusal text
// there spells out the 6, so the two change together.
constexpr std::size_t kMinPasswordLength = 6;

// Role names are read from the database on each call, and a user without roles gets an empty
// array.
http::Reply info(http::Context& ctx) {
  const auth::Principal& me = ctx.user();
  nlohmann::json roles = nlohmann::json::array();
  for (const db::Row& r :
       ctx.db.query("SELECT r.name FROM sys_role r JOIN sys_user_role ur "
                    "ON ur.role_id = r.id WHERE ur.user_id = ? ORDER BY r.list_order, r.id",
                    {me.user_id})) {
    roles.push_back(r.str("name"));
  }
  return http::ok({{"user", session::user_record(ctx.db, me.user_id)},
                   {"deptName", me.dept_name},
                   {"roles", roles}});
}

// Accepts the forms an avatar path arrives in (stored "/upload/…", or the absolute address the
// client made of it) and returns the stored form; refuses anything that is not an upload.
std::string avatar_path(const std::string& value) {
  if (value.empty()) return value;
  // The pattern is anchored at the end and keeps only the part from "upload/" on, so the host of
  // an absolute address is dropped and the stored path is relative to the site.
  static const std::regex upload(R"((?:^|/)(upload/[0-9a-f]{32}\.(?:png|jpg|gif|webp))$)");
  std::smatch m;
  if (!std::regex_search(value, m, upload)) throw http::Refusal("头像地址无效");
  return "/" + m[1].str();
}

// The update writes all the profile columns together, so this is a full save and not a partial
// one. Each refusal is thrown before the update, and a rejected edit therefore leaves the current
// session in place.
http::Reply edit(http::Context& ctx) {
  const auth::Principal& me = ctx.user();
  std::string nickname = ctx.text_or("nickname");
  std::string email = ctx.text_or("userEmail");
  std::string describe = ctx.text_or("describe");
  std::string mobile = ctx.text_or("mobile");
  std::string sex = ctx.text_or("sex", "0");
  std::string remark = ctx.text_or("remark");
  std::string avatar = avatar_path(ctx.text_or("avatar"));
  // These limits are in bytes: 60 bytes hold 20 Chinese characters of three bytes each in UTF-8.
  if (nickname.size() > 60 || describe.size() > 300 || remark.size() > 100) {
    throw http::Refusal("填写的内容过长");
  }
  if (!email.empty() && !mail::valid_address(email)) throw http::Refusal("邮箱格式不正确");
  // Zero characters are allowed, so an empty number passes and clears the stored one.
  static const std::regex phone(R"(^[0-9+\- ]{0,20}$)");
  if (!std::regex_match(mobile, phone)) throw http::Refusal("手机号码格式不正确");
  if (sex.empty()) sex = "0";
  // This check also guards the std::stoi below, which then sees only 0, 1 or 2.
  if (sex != "0" && sex != "1" && sex != "2") throw http::Refusal("性别不正确");
  ctx.db.execute(
      "UPDATE sys_user SET user_nickname = ?, user_email = ?, signature = ?, mobile = ?, sex = ?, "
      "remark = ?, avatar = ?, updated_at = ? WHERE id = ?",
      {nickname, email, describe, mobile, std::stoi(sex), remark, avatar, util::now_text(),
       me.user_id});
  // The saved record comes with a new token; the one used for this request ends.
  auto session = auth::open_session(ctx.db, ctx.settings, me.user_id, me.user_name, ctx.client_ip,
                                    ctx.request.get_header_value("User-Agent"));
  auth::revoke_session(ctx.db, me.session_id);
  return http::ok(
      {{"userInfo", session::user_record(ctx.db, me.user_id)}, {"token", session.token}}, "已更新");
}

// A missing user and a wrong password both give false, so callers can't tell them apart.
bool password_matches(db::Connection& db, std::int64_t user_id, const std::string& password) {
  auto row = db.query_one("SELECT user_password FROM sys_user WHERE id = ?", {user_id});
  return row && util::verify_password(row->str("user_password"), password);
}

// The form checks come first and cost no attempt. After them the order is lock, count, compare:
// once the limit is reached, even the right old password is refused until the window has moved on.
http::Reply reset_password(http::Context& ctx) {
  const auth::Principal& me = ctx.user();
  std::string old_password = ctx.text_or("oldPassword");
  std::string password = ctx.text_or("password");
  if (old_password.empty()) throw http::Refusal("请输入原密码");
  if (util::utf8_length(password) < kMinPasswordLength) throw http::Refusal("密码长度不能少于6位");
  if (password.size() > 128) throw http::Refusal("密码过长");
  // Wrong old passwords count like failed sign-ins of the account: a stolen session cannot be
  // used to guess the password.
  const std::string subject = std::to_string(me.user_id);
  // A wrong password is recorded and then answered by throwing, so the record has to outlast the
  // refusal.
  ctx.keep_writes();
  // The lock precedes the count so that parallel attempts on one account can't all read the same
  // number and slip under the limit.
  auth::lock_subject(ctx.db, auth::kPasswordFailAccount, subject);
  if (auth::recent_events(ctx.db, auth::kPasswordFailAccount, subject,
                          ctx.settings.login_failure_window_seconds) >=
      ctx.settings.login_failures_per_account) {
    throw http::Refusal("原密码错误次数过多，请稍后再试");
  }
  if (!password_matches(ctx.db, me.user_id, old_password)) {
    auth::record_event(ctx.db, auth::kPasswordFailAccount, subject);
    throw http::Refusal("原密码错误");
  }
  // A success wipes the earlier failures, so old typing errors don't add up towards the limit.
  auth::clear_events(ctx.db, auth::kPasswordFailAccount, subject);
  ctx.db.execute("UPDATE sys_user SET user_password = ?, updated_at = ? WHERE id = ?",
                 {util::hash_password(password), util::now_text(), me.user_id});
  // The account's other sessions end, as after a reset by an administrator; this one stays.
  auth::revoke_other_sessions(ctx.db, me.user_id, me.session_id);
  return http::ok(nullptr, "密码修改成功");
}

// A right password sets the session's count back to zero, which makes the limit one on consecutive
// failures.
http::Reply check_password(http::Context& ctx) {
  const auth::Principal& me = ctx.user();
  ctx.keep_writes();
  if (password_matches(ctx.db, me.user_id, ctx.text_or("password"))) {
    ctx.db.execute("UPDATE sys_session SET unlock_failures = 0 WHERE id = ?", {me.session_id});
    return http::ok();
  }
  // The database does the addition, so no count is read into the program and written back stale.
  // With a limit of 5, four failures leave the session open and the fifth revokes it.
  ctx.db.execute("UPDATE sys_session SET unlock_failures = unlock_failures + 1 WHERE id = ?",
                 {me.session_id});
  if (ctx.db.scalar("SELECT unlock_failures FROM sys_session WHERE id = ?", {me.session_id}) >=
      kUnlockAttempts) {
    auth::revoke_session(ctx.db, me.session_id);
  }
  // The attempt that ends the session gets the same answer as those before it.
  return http::refuse("密码错误");
}

}  // namespace

// All four routes require a signed-in user, which the handlers depend on when they call
// ctx.user().
void register_module(http::Registry& registry) {
  registry.module("个人中心")
      .get("system/personal/getPersonalInfo", http::Access::signed_in(), info)
      .put("system/personal/edit", http::Access::signed_in(), edit)
      .put("system/personal/resetPwd", http::Access::signed_in(), reset_password)
      .post("system/personal/checkPassword", http::Access::signed_in(), check_password);
}

}  // namespace lanxi::personal
