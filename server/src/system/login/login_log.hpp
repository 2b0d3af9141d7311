// One sign-in log row per attempt (status 1 success, 0 failure).
#pragma once

#include <string>

#include "http/context.hpp"

namespace lanxi::login {

inline constexpr int kLoginSucceeded = 1;
inline constexpr int kLoginFailed = 0;

void write_login_log(http::Context& ctx, const std::string& login_name, int status,
                     const std::string& message);

}  // namespace lanxi::login
