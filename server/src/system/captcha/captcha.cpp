/*
 * Issues captcha images and checks the answers, with sys_captcha as the only link between the two.
 * issue stores a code under a random key and returns the key with the picture; consume later takes
 * that key and the typed text and uses the row up.
 */
#include "system/captcha/captcha.hpp"

#include <algorithm>

#include "auth/rate_limit.hpp"
#include "system/captcha/render.hpp"
#include "util/base64.hpp"
#include "util/clock.hpp"
#include "util/crypto.hpp"

namespace lanxi::captcha {

namespace {

constexpr int kLength = 4;

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

http::Reply issue(http::Context& ctx) {
  auto& db = ctx.db;
  // Checked before the event is recorded, so refused requests do not extend the wait. With a limit
  // of 10, the eleventh request within 60 seconds is refused.
  if (auth::recent_events(db, auth::kCaptchaIssued, ctx.client_ip, 60) >=
      ctx.settings.captchas_per_address_per_minute) {
    return http::refuse("获取验证码过于频繁，请稍后再试");
  }
  auth::record_event(db, auth::kCaptchaIssued, ctx.client_ip);
  std::string code;
  for (int i = 0; i < kLength; ++i) code += kAlphabet[util::random_below(kAlphabet.size())];
  std::string key = util::random_hex(16);
  std::int64_t now = util::now_unix();
  // Clearing expired rows on each issue keeps captchas that were never answered from piling up.
  db.execute("DELETE FROM sys_captcha WHERE expires_unix < ?", {now});
  db.execute("INSERT INTO sys_captcha (captcha_key, code, expires_unix) VALUES (?, ?, ?)",
             {key, code, now + ctx.settings.captcha_ttl_seconds});
  return http::ok(
      {{"key", key}, {"img", "data:image/png;base64," + util::base64_encode(render_png(code))}});
}

// Test hooks only (the server refuses them unless it listens on loopback).
http::Reply reveal(http::Context& ctx) {
  auto row =
      ctx.db.query_one("SELECT code FROM sys_captcha WHERE captcha_key = ?", {ctx.query("key")});
  if (!row) return http::refuse("验证码不存在");
  return http::ok({{"code", row->str("code")}});
}

}  // namespace

// The row is deleted before expiry and code are compared, so a wrong or late answer also uses up
// the captcha and a new one is needed.
bool consume(db::Connection& db, const std::string& key, const std::string& code) {
  auto row =
      db.query_one("SELECT code, expires_unix FROM sys_captcha WHERE captcha_key = ?", {key});
  if (!row) return false;
  // Only the request that deletes the row may use it.
  if (db.execute("DELETE FROM sys_captcha WHERE captcha_key = ?", {key}) != 1) return false;
  if (row->i64("expires_unix") <= util::now_unix()) return false;
  // Only the typed text is upper-cased, so letter case does not matter to the user as long as
  // kAlphabet has no lower-case letters.
  return util::equal_secret(row->str("code"), upper(code));
}

void register_module(http::Registry& registry) {
  registry.module("验证码")
      .get("pub/captcha/get", http::Access::open(), issue)
      .get("test/captcha", http::Access::open(), reveal);
}

}  // namespace lanxi::captcha
