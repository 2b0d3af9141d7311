#include "order/shared/order_changes.hpp"

#include <nlohmann/json.hpp>
#include <vector>

#include "order/shared/order_kind.hpp"
#include "order/shared/order_service.hpp"

namespace lanxi::order {

http::Reply orderChanges(http::Context& ctx) {
  const auth::Principal& user = ctx.user();
  std::vector<OrderKind> listed;
  for (const OrderKind kind : {OrderKind::Okglass, OrderKind::Custom, OrderKind::Tiantong}) {
    if (maySeeList(user, kind)) listed.push_back(kind);
  }
  if (listed.empty()) throw http::Refusal("没有权限执行此操作", http::kForbidden);
  const std::int64_t since = ctx.query_int("since");

  // The clock first, then the versions up to it: a change committed in between is left to the
  // next question, which starts at this answer's version.
  const std::int64_t current = ctx.db.scalar("SELECT version FROM order_change_clock WHERE id = 1");
  std::vector<std::string> changed;
  if (since > current) {
    for (const OrderKind kind : listed) changed.emplace_back(kindName(kind));
  } else if (since < current) {
    db::Params params{since, current};
    std::string sql = "SELECT DISTINCT kind FROM order_change WHERE version > ? AND version <= ?";
    if (!user.sees_all_departments()) {
      sql += " AND dept_id = ?";
      params.emplace_back(user.dept_id);
    }
    for (const db::Row& row : ctx.db.query(sql, params)) {
      const auto kind = kindFromName(row.str("kind"));
      if (!kind) continue;
      for (const OrderKind mine : listed) {
        if (mine == *kind) changed.emplace_back(kindName(mine));
      }
    }
  }
  return http::ok(nlohmann::json{{"version", current}, {"kinds", changed}});
}

}  // namespace lanxi::order
