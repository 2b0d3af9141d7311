// Sliding-window counters kept in the database (shared by every server instance).
#pragma once

#include <cstdint>
#include <string>

#include "db/db.hpp"

namespace lanxi::auth {

// Event kinds.
inline constexpr const char* kLoginFailAccount = "login_fail_account";
inline constexpr const char* kLoginFailAddress = "login_fail_address";
inline constexpr const char* kCaptchaIssued = "captcha";
inline constexpr const char* kEmailCodeSent = "email_code";
inline constexpr const char* kPasswordFailAccount = "password_fail_account";

// Holds the limit of `kind` for `subject` until the transaction ends: a second attempt on the
// same subject (from any thread or instance) waits here, so that counting, deciding and recording
// an attempt cannot interleave with another's.
void lock_subject(db::Connection& db, const std::string& kind, const std::string& subject);

void record_event(db::Connection& db, const std::string& kind, const std::string& subject);
// Events of `kind` for `subject` within the last `window_seconds`.
std::int64_t recent_events(db::Connection& db, const std::string& kind, const std::string& subject,
                           std::int64_t window_seconds);
// Seconds since the latest event of `kind` for `subject`; -1 when there is none.
std::int64_t seconds_since_last(db::Connection& db, const std::string& kind,
                                const std::string& subject);
// Forgets the events of `kind` for `subject` (a successful sign-in clears its failures).
void clear_events(db::Connection& db, const std::string& kind, const std::string& subject);

}  // namespace lanxi::auth
