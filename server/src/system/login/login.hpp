// Sign-in by account, password and captcha; by e-mail code; sign-out.
#pragma once

#include "http/registry.hpp"

namespace lanxi::login {

void register_module(http::Registry& registry);

}  // namespace lanxi::login
