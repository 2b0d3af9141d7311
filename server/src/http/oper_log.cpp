#include "http/oper_log.hpp"

#include <algorithm>

#include "util/clock.hpp"
#include "util/user_agent.hpp"

namespace lanxi::http {

namespace {

bool secret_key(std::string key) {
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key.find("password") != std::string::npos || key.find("token") != std::string::npos ||
         key.ends_with("code") || key == "verifykey" || key == "secret";
}

// Keeps stored rows bounded whatever a client sends.
std::string clip(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  text.resize(limit);
  // Do not leave half a UTF-8 sequence at the end.
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
  if (!text.empty() && (static_cast<unsigned char>(text.back()) & 0x80)) text.pop_back();
  return text + "…";
}

nlohmann::json request_params(const httplib::Request& req, const nlohmann::json& body) {
  if (req.is_multipart_form_data()) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [name, part] : req.files) {
      out[name] = part.filename.empty()
                      ? part.content
                      : part.filename + " (" + std::to_string(part.content.size()) + " bytes)";
    }
    return out;
  }
  if (!body.is_null()) return body;
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [k, v] : req.params) {
    if (out.contains(k)) {
      if (!out[k].is_array()) out[k] = nlohmann::json::array({out[k]});
      out[k].push_back(v);
    } else {
      out[k] = v;
    }
  }
  return out;
}

}  // namespace

nlohmann::json mask_secrets(nlohmann::json value) {
  if (value.is_object()) {
    for (auto& [k, v] : value.items()) {
      v = secret_key(k) && !v.is_null() ? nlohmann::json("******") : mask_secrets(std::move(v));
    }
  } else if (value.is_array()) {
    for (auto& v : value) v = mask_secrets(std::move(v));
  }
  return value;
}

void write_oper_log(db::Connection& db, const Route& route, const httplib::Request& req,
                    const nlohmann::json& body, const std::string& client_ip,
                    const auth::Principal* user, const Reply& reply) {
  std::string url = req.path;
  if (!req.params.empty()) {
    url += '?';
    bool first = true;
    for (const auto& [k, v] : req.params) {
      if (!first) url += '&';
      url += k + "=" + (secret_key(k) ? std::string("******") : v);
      first = false;
    }
  }
  // The answer is kept as code and message only: data may carry tokens or personal records.
  nlohmann::json result = {{"code", reply.code}, {"message", reply.message}};
  db.execute(
      "INSERT INTO sys_oper_log (title, business_type, method, request_method, operator_type, "
      "oper_name, dept_id, dept_name, oper_url, oper_ip, oper_location, oper_param, json_result, "
      "status, error_msg, oper_time) VALUES (?, 0, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {route.module, permission_of(route.path), method_name(route.method),
       user ? user->user_name : "", user ? user->dept_id : 0, user ? user->dept_name : "",
       clip(url, 1000), client_ip, util::place_of(client_ip),
       clip(mask_secrets(request_params(req, body))
                .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
            4000),
       result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
       reply.code == kOk ? 0 : 1, reply.code == kOk ? "" : clip(reply.message, 1000),
       util::now_text()});
}

}  // namespace lanxi::http
