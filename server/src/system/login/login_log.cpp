#include "system/login/login_log.hpp"

#include <iostream>

#include "util/clock.hpp"
#include "util/text.hpp"
#include "util/user_agent.hpp"

namespace lanxi::login {

void write_login_log(http::Context& ctx, const std::string& login_name, int status,
                     const std::string& message) {
  std::string agent = ctx.request.get_header_value("User-Agent");
  // The row is a record of the attempt; failing to write it must not undo the attempt's own
  // accounting (failure counts, a consumed captcha) in the same transaction.
  auto error = db::try_step(ctx.db, [&] {
    ctx.db.execute(
        "INSERT INTO sys_login_log (login_name, ipaddr, login_location, browser, os, status, msg, "
        "login_time, module) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {util::clip_utf8(util::repair_utf8(login_name), 100), ctx.client_ip,
         util::place_of(ctx.client_ip), util::browser_of(agent), util::os_of(agent), status,
         message, util::now_text(), "系统后台"});
  });
  if (error) std::cerr << "lanxi-order-server: sign-in log: " << *error << std::endl;
}

}  // namespace lanxi::login
