// Online sessions: the live sessions, and forced sign-out that revokes their tokens.
#include "auth/session.hpp"
#include "system/admin/list_query.hpp"
#include "system/monitor/monitor_module.hpp"
#include "util/clock.hpp"

namespace lanxi::system::monitor {

namespace {

using admin::Filter;
using http::Context;
using http::Reply;

Reply list(Context& ctx) {
  const std::int64_t now = util::now_unix();
  Filter filter;
  // Live means what authentication accepts: not revoked, not past either lifetime.
  filter.raw("revoked = 0 AND expires_unix > ? AND last_seen_unix > ?",
             {now, now - ctx.settings.session_idle_minutes * 60});
  filter.contains("ip", ctx.query("ipaddr"));
  filter.contains("user_name", ctx.query("userName"));
  return admin::list_page(ctx.db, "list",
                          "id, uuid, user_name, ip, explorer, os, created_at AS create_time",
                          "sys_session", filter, "id DESC", ctx.paging());
}

Reply force_logout(Context& ctx) {
  for (const std::int64_t id : ctx.ids("ids")) auth::revoke_session(ctx.db, id);
  return http::ok(nullptr, "退出成功");
}

}  // namespace

void register_online(http::Registry& registry) {
  registry.module("在线用户")
      .get("system/online/list", list)
      .del("system/online/forceLogout", force_logout);
}

}  // namespace lanxi::system::monitor
