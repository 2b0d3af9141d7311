#include "system/login/login_log.hpp"

#include "util/clock.hpp"
#include "util/user_agent.hpp"

namespace lanxi::login {

void write_login_log(http::Context& ctx, const std::string& login_name, int status,
                     const std::string& message) {
  std::string agent = ctx.request.get_header_value("User-Agent");
  ctx.db.execute(
      "INSERT INTO sys_login_log (login_name, ipaddr, login_location, browser, os, status, msg, "
      "login_time, module) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {login_name.substr(0, 100), ctx.client_ip, util::place_of(ctx.client_ip),
       util::browser_of(agent), util::os_of(agent), status, message, util::now_text(), "系统后台"});
}

}  // namespace lanxi::login
