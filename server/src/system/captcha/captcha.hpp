// Picture captchas: issued by GET pub/captcha/get, checked once by the account sign-in.
#pragma once

#include <string>

#include "db/db.hpp"
#include "http/registry.hpp"

namespace lanxi::captcha {

// True when `key` names an unexpired captcha showing `code` (case-insensitive). The captcha is
// used up by the call whatever the outcome.
bool consume(db::Connection& db, const std::string& key, const std::string& code);

void register_module(http::Registry& registry);

}  // namespace lanxi::captcha
