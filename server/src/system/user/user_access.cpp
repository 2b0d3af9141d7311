/*
 * Holds the checks and verification codes used when user accounts are edited. send_verify_code
 * chooses the address and purpose, applies the sending limits, then issues and mails a code.
 * require_email_code and require_operator_code later redeem it with the same user, purpose and
 * address. Addresses are put in lower case on both sides, because a difference in case could
 * otherwise keep a code from matching. Failed checks throw Refusal.
 */
#include "system/user/user_access.hpp"

#include <algorithm>
#include <cctype>

#include "auth/one_time_code.hpp"
#include "auth/rate_limit.hpp"
#include "mail/mailer.hpp"
#include "system/user/user_rules.hpp"
#include "util/text.hpp"

namespace lanxi::system::user {

namespace {

using http::Refusal;

// The parameter is unsigned char because std::tolower is undefined for negative values, which
// bytes of non-ASCII text can be where char is signed.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Reads the address from the table at each call; an operator without a row gives an empty string,
// which send_verify_code treats as no bound address.
std::string operator_email(const http::Context& ctx) {
  const auto row =
      ctx.db.query_one("SELECT user_email FROM sys_user WHERE id = ?", {ctx.user().user_id});
  return row ? lower(row->str("user_email")) : std::string();
}

// The same budget as the sign-in codes: per account, an interval and an hourly count.
void throttle(http::Context& ctx) {
  const Settings& s = ctx.settings;
  const std::string subject = lower(ctx.user().user_name);
  const std::int64_t since = auth::seconds_since_last(ctx.db, auth::kEmailCodeSent, subject);
  // A negative result skips the interval check. With an interval of 60 seconds and the last code
  // sent 20 seconds ago, the message asks for another 40.
  if (since >= 0 && since < s.email_code_interval_seconds) {
    throw Refusal("验证码发送过于频繁，请" + std::to_string(s.email_code_interval_seconds - since) +
                  "秒后再试");
  }
  // Reaching the count is enough to refuse: with a limit of 5, the sixth request within 3600
  // seconds fails.
  if (auth::recent_events(ctx.db, auth::kEmailCodeSent, subject, 3600) >=
      s.email_codes_per_account_per_hour) {
    throw Refusal("验证码发送次数过多，请稍后再试");
  }
  // Reached only when both limits allow the request, so refused attempts neither lengthen the wait
  // nor use up the hourly count.
  auth::record_event(ctx.db, auth::kEmailCodeSent, subject);
}

}  // namespace

bool holds_super_role(db::Connection& db, std::int64_t user_id) {
  return db.scalar(
             "SELECT COUNT(*) FROM sys_user_role ur JOIN sys_role r ON r.id = ur.role_id "
             "WHERE ur.user_id = ? AND r.is_super = 1",
             {user_id}) > 0;
}

void guard_super_account(const http::Context& ctx, std::int64_t user_id) {
  // A super administrator passes on the first test, without a query on the target account.
  if (!ctx.user().super_admin && holds_super_role(ctx.db, user_id)) {
    throw Refusal("只有超级管理员可以操作超级管理员账号");
  }
}

void end_sessions(db::Connection& db, std::int64_t user_id) {
  // The rows stay in the table and are only marked; the revoked = 0 condition leaves sessions that
  // ended earlier untouched.
  db.execute("UPDATE sys_session SET revoked = 1 WHERE user_id = ? AND revoked = 0", {user_id});
}

void check_password(const std::string& password) {
  // Counts characters, not bytes, so six Chinese characters pass although they take 18 bytes.
  const std::size_t length = util::utf8_length(password);
  if (length < 6 || length > 64) throw Refusal("密码长度须为6到64个字符");
}

http::Reply send_verify_code(http::Context& ctx) {
  const std::string requested = lower(ctx.text_or("email"));
  // An empty or absent email picks the operator's own address, and this choice also decides the
  // purpose, the mail text and the closing message.
  const bool to_new_address = !requested.empty();
  const std::string address = to_new_address ? requested : operator_email(ctx);
  if (to_new_address && (!is_email_address(address) || !mail::valid_address(address))) {
    throw Refusal("请输入正确的邮箱地址");
  }
  if (address.empty()) throw Refusal("您的账号未绑定邮箱，无法发送验证码");
  // Comes after the address checks, so a mistyped address doesn't count against the limits.
  throttle(ctx);
  const char* purpose = to_new_address ? kEmailChangePurpose : kOperatorPurpose;
  const std::string code =
      auth::issue_code(ctx.db, ctx.settings, ctx.user().user_id, purpose, address);
  // Whole minutes, rounded down: 300 seconds gives 5 and 90 gives 1.
  const std::string minutes = std::to_string(ctx.settings.email_code_ttl_seconds / 60);
  const std::string text =
      to_new_address ? "您正在为岚溪眼科订单管理系统的账号设置此邮箱，验证码是 " + code + "，" +
                           minutes + " 分钟内有效。如非本人操作，请忽略本邮件。"
                     : "您正在修改岚溪眼科订单管理系统的管理员账号，操作验证码是 " + code + "，" +
                           minutes + " 分钟内有效。如非本人操作，请立即修改密码。";
  try {
    mail::send(ctx.settings, address, "岚溪眼科订单管理系统验证码", text);
  } catch (const std::exception&) {
    throw Refusal("验证码邮件发送失败，请稍后再试");
  }
  return http::ok(nullptr, to_new_address ? "验证码已发送至新邮箱" : "验证码已发送至您绑定的邮箱");
}

void require_email_code(http::Context& ctx, const std::string& new_email, const std::string& code) {
  if (code.empty()) throw Refusal("修改邮箱需要邮箱验证码，请先发送验证码到新邮箱");
  if (!auth::redeem_code(ctx.db, ctx.user().user_id, kEmailChangePurpose, lower(new_email), code)) {
    throw Refusal("邮箱验证码不正确或已过期");
  }
}

void require_operator_code(http::Context& ctx, const std::string& code) {
  if (code.empty()) throw Refusal("修改管理员账号需要操作验证码，请先发送验证码到您绑定的邮箱");
  // The code is matched against the operator's own address, not that of the account being edited,
  // since that is where send_verify_code mailed it.
  if (!auth::redeem_code(ctx.db, ctx.user().user_id, kOperatorPurpose, operator_email(ctx), code)) {
    throw Refusal("操作验证码不正确或已过期");
  }
}

}  // namespace lanxi::system::user
