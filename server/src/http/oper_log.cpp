/*
 * Flattens one request, its caller and its reply into a single parameterised insert on the
 * connection passed in, serialising and clipping the longer values first.
 */
#include "http/oper_log.hpp"

#include "util/clock.hpp"
#include "util/text.hpp"
#include "util/user_agent.hpp"

namespace lanxi::http {

namespace {

// Keeps stored rows bounded whatever a client sends.
std::string clip(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // The ellipsis is added on top of the limit, so a cut text ends up longer than `limit` by that
  // character.
  return util::clip_utf8(text, limit) + "…";
}

}  // namespace

void write_oper_log(db::Connection& db, const Route& route, const Request& req,
                    const nlohmann::json& body, const std::string& client_ip,
                    const auth::Principal* user, const Reply& reply) {
  // The answer is kept as code and message only: data may carry tokens or personal records.
  nlohmann::json result = {{"code", reply.code}, {"message", reply.message}};
  // The default error handler throws on invalid UTF-8, which would lose the row; replacing bad
  // bytes keeps it.
  const auto text = [](const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  // The values bind by position, skipping the literal 0 and 1. A reply with code 403 stores status
  // 1 and its message.
  db.execute(
      "INSERT INTO sys_oper_log (title, business_type, method, request_method, operator_type, "
      "oper_name, dept_id, dept_name, oper_url, oper_ip, oper_location, oper_param, json_result, "
      "status, error_msg, oper_time) VALUES (?, 0, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {route.module, permission_of(route.path), method_name(route.method),
       user ? user->user_name : "", user ? user->dept_id : 0, user ? user->dept_name : "",
       clip(logged_url(req), 1000), client_ip, util::place_of(client_ip),
       clip(text(logged_params(req, body)), 4000), text(result), reply.code == kOk ? 0 : 1,
       reply.code == kOk ? "" : clip(util::repair_utf8(reply.message), 1000), util::now_text()});
}

}  // namespace lanxi::http
