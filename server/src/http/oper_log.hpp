// The operation log: one row per mutating request (POST, PUT, DELETE).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "auth/principal.hpp"
#include "db/db.hpp"
#include "http/registry.hpp"
#include "http/request_text.hpp"

namespace lanxi::http {

// Writes the row in the caller's transaction, so that it commits or rolls back with what the
// operation wrote. Every stored text is valid UTF-8 and clipped on a character boundary.
void write_oper_log(db::Connection& db, const Route& route, const Request& req,
                    const nlohmann::json& body, const std::string& client_ip,
                    const auth::Principal* user, const Reply& reply);

}  // namespace lanxi::http
