// What an operation handler receives: the parsed request, the signed-in user, the database
// connection inside the request's transaction, and the settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "auth/principal.hpp"
#include "config/settings.hpp"
#include "db/db.hpp"
#include "http/reply.hpp"
#include "http/request.hpp"

namespace lanxi::http {

struct Paging {
  std::int64_t num = 1;    // 1-based page number
  std::int64_t size = 10;  // rows per page, 1..kMaxPageSize
  std::int64_t offset() const { return (num - 1) * size; }
};
inline constexpr std::int64_t kMaxPageSize = 1000;
// Longest text (in characters) a body field read by text()/text_or() may hold; operations with a
// tighter rule check their own.
inline constexpr std::size_t kMaxFieldLength = 2000;

class Context {
 public:
  Context(const Request& request, const Settings& settings, db::Connection& db, nlohmann::json body,
          std::string client_ip)
      : request(request),
        settings(settings),
        db(db),
        body(std::move(body)),
        client_ip(std::move(client_ip)) {}

  const Request& request;
  const Settings& settings;
  db::Connection& db;
  const nlohmann::json body;  // the JSON body; null when the request has none
  const std::string client_ip;

  // --- the signed-in user (set for every operation that is not open) ---
  bool signed_in() const { return principal_.has_value(); }
  const auth::Principal& user() const;
  void set_user(auth::Principal p) { principal_ = std::move(p); }
  // Refuses (code 403) unless the user holds `name` or "*/*/*".
  void require(std::string_view name) const;
  // The bearer token of this request (empty for open operations without one).
  std::string token;

  // --- JSON body fields; each throws Refusal with a Chinese message when missing or mistyped ---
  // Texts longer than kMaxFieldLength characters are refused, naming the key.
  std::string text(std::string_view key) const;  // required, non-empty after trimming
  std::string text_or(std::string_view key, std::string fallback = "") const;
  std::int64_t integer(std::string_view key) const;  // accepts a number or a numeric text
  std::int64_t integer_or(std::string_view key, std::int64_t fallback) const;
  std::vector<std::int64_t> ids(std::string_view key) const;  // non-empty array of integers

  // --- query string; arrays arrive as key[]=a&key[]=b (also plain repeated key=a&key=b) ---
  std::string query(std::string_view key) const;  // "" when absent
  bool has_query(std::string_view key) const;
  std::vector<std::string> query_list(std::string_view key) const;
  std::int64_t query_int(std::string_view key) const;                     // required integer
  std::optional<std::int64_t> query_int_opt(std::string_view key) const;  // absent or empty: none
  std::vector<std::int64_t> query_ids(std::string_view key) const;        // non-empty
  Paging paging() const;  // pageNum/pageSize, clamped to sane bounds

  // Commits what the operation wrote even when it ends in a refusal: for records that must
  // survive a refused attempt (a consumed captcha, a failure count, a sign-in log row).
  void keep_writes() { keep_writes_ = true; }
  bool keeps_writes() const { return keep_writes_; }

 private:
  std::optional<auth::Principal> principal_;
  bool keep_writes_ = false;
};

// Parses a field value as an integer (number or numeric text); nullopt when it is neither.
std::optional<std::int64_t> as_integer(const nlohmann::json& value);

}  // namespace lanxi::http
