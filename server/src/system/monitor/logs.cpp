// The sign-in log and the operation log: list, read, delete, clear.
#include "system/admin/list_query.hpp"
#include "system/monitor/monitor_module.hpp"

namespace lanxi::system::monitor {

namespace {

using admin::Filter;
using http::Context;
using http::Refusal;
using http::Reply;

// The tally of a log keeps every filtered column but the time: without a time range the total
// is summed from it.
std::string_view tally_unless_timed(const Filter& filter, std::string_view tally) {
  // An empty name tells the counting code that there is no tally to use, since summed counts
  // cannot show which rows fall within a time range.
  return filter.timed() ? std::string_view() : tally;
}

// Without a date range, the same filter is applied to sys_login_log_tally. A new filter on another
// column therefore needs that column in the tally too.
Reply login_list(Context& ctx) {
  Filter filter;
  filter.date_range("login_time", ctx.query_list("dateRange"));
  // A status that is not given yields no value, and the list then covers every status.
  if (auto status = admin::status_query(ctx)) filter.equals("status", *status);
  filter.contains("ipaddr", ctx.query("ipaddr"));
  filter.contains("login_location", ctx.query("loginLocation"));
  filter.contains("login_name", ctx.query("userName"));
  return admin::list_page(ctx.db, "list",
                          "id AS info_id, login_name, ipaddr, login_location, browser, os, status, "
                          "msg, login_time, module",
                          "sys_login_log", filter, "id DESC", ctx.paging(),
                          tally_unless_timed(filter, "sys_login_log_tally"));
}

// The condition and its bound values come from the same Filter, so placeholders and parameters
// stay in step.
Reply login_delete(Context& ctx) {
  Filter chosen;
  chosen.in("id", ctx.query_ids("ids"));
  ctx.db.execute("DELETE FROM sys_login_log" + chosen.where(), chosen.params());
  return http::ok(nullptr, "删除成功");
}

Reply login_clear(Context& ctx) {
  ctx.db.execute("DELETE FROM sys_login_log");
  return http::ok(nullptr, "清除成功");
}

// Shared by the list and the single read, so both deliver the same fields. dept_id and dept_name
// have to stay in it because write_linked_dept reads them from the row.
constexpr const char* kOperColumns =
    "id AS oper_id, title, business_type, method, request_method, operator_type, oper_name, "
    "dept_id, dept_name, oper_url, oper_ip, oper_location, oper_param, json_result, status, "
    "error_msg, oper_time";

// An operation log row carries its department also as a linked record.
void write_linked_dept(util::JsonText& out, const db::Row& row) {
  // Starts with a key, so the row's own object must still be open when this runs. The department
  // then appears twice: as plain columns and as this nested object.
  out.key("linkedSysOperLogSysDept").begin_object();
  out.key("deptId").value(row.i64("dept_id")).key("deptName").value(row.str("dept_name"));
  out.end_object();
}

// Runs its count and its query itself, instead of using list_page as the sign-in log does, because
// each row needs the linked department written into it.
Reply oper_list(Context& ctx) {
  Filter filter;
  filter.contains("title", ctx.query("title"));
  // An equality with an empty string would match only rows without a method, so the condition is
  // added only when one was chosen.
  if (const std::string method = ctx.query("requestMethod"); !method.empty()) {
    filter.equals("request_method", method);
  }
  filter.contains("oper_name", ctx.query("operName"));
  filter.date_range("oper_time", ctx.query_list("dateRange"));
  const http::Paging paging = ctx.paging();
  // The total covers all rows that match the filter, not just the page, so paging plays no part in
  // it.
  const std::int64_t total = admin::count_rows(ctx.db, "sys_oper_log", filter,
                                               tally_unless_timed(filter, "sys_oper_log_tally"));
  // The descending id puts the latest rows first and gives the pages a definite order, which LIMIT
  // and OFFSET need to cut the list without overlaps.
  const db::Rows rows =
      ctx.db.query(std::string("SELECT ") + kOperColumns + " FROM sys_oper_log" + filter.where() +
                       " ORDER BY id DESC" + db::limit_offset(paging.size, paging.offset()),
                   filter.params());
  return http::page("list", db::rows_json(rows, write_linked_dept), total);
}

Reply oper_get(Context& ctx) {
  const auto row =
      ctx.db.query_one(std::string("SELECT ") + kOperColumns + " FROM sys_oper_log WHERE id = ?",
                       {ctx.query_int("operId")});
  if (!row) throw Refusal("操作日志不存在");
  Reply reply = http::ok();
  // The record is already serialized as JSON text, so it goes into data_text instead of being
  // handed to http::ok as a value.
  reply.data_text = db::row_json(*row, write_linked_dept).take();
  return reply;
}

Reply oper_delete(Context& ctx) {
  Filter chosen;
  chosen.in("id", ctx.ids("operIds"));
  ctx.db.execute("DELETE FROM sys_oper_log" + chosen.where(), chosen.params());
  return http::ok(nullptr, "删除成功");
}

// Deletes every row, whatever filter the list is showing; nothing is read from the request.
Reply oper_clear(Context& ctx) {
  ctx.db.execute("DELETE FROM sys_oper_log");
  return http::ok(nullptr, "清除成功");
}

}  // namespace

void register_logs(http::Registry& registry) {
  registry.module("登录日志")
      .get("system/loginLog/list", login_list)
      .del("system/loginLog/delete", login_delete)
      .del("system/loginLog/clear", login_clear);
  // The log view's buttons are guarded by "sysOperLog" names; either name grants the operation.
  using http::Access;
  // Only get and delete name a second permission. The list and clear routes are registered without
  // an Access argument, like those of the sign-in log.
  registry.module("操作日志")
      .get("system/operLog/list", oper_list)
      .get("system/operLog/get",
           Access::any_of({"api/v1/system/operLog/get", "api/v1/system/sysOperLog/view"}), oper_get)
      .del("system/operLog/delete",
           Access::any_of({"api/v1/system/operLog/delete", "api/v1/system/sysOperLog/delete"}),
           oper_delete)
      .del("system/operLog/clear", oper_clear);
}

}  // namespace lanxi::system::monitor
