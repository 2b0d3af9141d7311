// The personal centre: own record, saving it (with a fresh token), changing the password, and
// the lock-screen password check.
#pragma once

#include "http/registry.hpp"

namespace lanxi::personal {

// Consecutive wrong lock-screen passwords after which the session ends.
inline constexpr int kUnlockAttempts = 5;

void register_module(http::Registry& registry);

}  // namespace lanxi::personal
