// The operation log: one row per mutating request (POST, PUT, DELETE).
#pragma once

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "auth/principal.hpp"
#include "db/db.hpp"
#include "http/registry.hpp"

namespace lanxi::http {

// Replaces the values of secret keys (passwords, codes, tokens) at any depth by "******".
nlohmann::json mask_secrets(nlohmann::json value);

void write_oper_log(db::Connection& db, const Route& route, const httplib::Request& req,
                    const nlohmann::json& body, const std::string& client_ip,
                    const auth::Principal* user, const Reply& reply);

}  // namespace lanxi::http
