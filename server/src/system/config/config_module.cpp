/*
 * Serves the administration of named parameters in sys_config. Requests that write go through
 * read_form, which refuses bad input by throwing Refusal, and then through a check that the key is
 * free, before any row changes. Listing and single reads share one column list and therefore
 * return the same fields. The handlers keep no state between calls; everything lives in the
 * database.
 */
#include "system/config/config_module.hpp"

#include "system/admin/list_query.hpp"
#include "util/clock.hpp"

namespace lanxi::system::config {

namespace {

using admin::Filter;
using http::Context;
using http::Refusal;
using http::Reply;

// The alias gives the id the name that edit reads back as configId, so a fetched row can be sent
// back as a form.
constexpr const char* kColumns =
    "id AS config_id, config_name, config_key, config_value, config_type, remark, created_at";

struct ConfigForm {
  std::string name;
  std::string key;
  std::string value;
  std::string type;
  std::string remark;
};

ConfigForm read_form(const Context& ctx) {
  ConfigForm form;
  form.name = admin::required_text(ctx, "configName", "参数名称不能为空");
  form.key = admin::required_text(ctx, "configKey", "参数键名不能为空");
  form.value = admin::required_text(ctx, "configValue", "参数键值不能为空");
  if (form.key.size() > 200) throw Refusal("参数键名过长");
  // "Built in" is a key of the yes/no dictionary; the editor may send it as a number.
  form.type = ctx.text_or("configType", "0");
  // The dictionary rows decide which values are accepted, so there is no fixed list here. The
  // entry's own status is not looked at, so a disabled entry still passes.
  if (!ctx.db.query_one("SELECT id FROM sys_dict_data WHERE dict_type = 'sys_yes_no' AND "
                        "dict_value = ?",
                        {form.type})) {
    throw Refusal("系统内置的取值不正确");
  }
  form.remark = admin::optional_text(ctx, "remark", 500, "备注");
  return form;
}

void refuse_taken_key(db::Connection& db, const std::string& key, std::int64_t own_id) {
  // own_id leaves the edited row out of the search, so a parameter can be saved with its key
  // unchanged. add passes 0, having no id yet.
  if (db.query_one("SELECT id FROM sys_config WHERE config_key = ? AND id <> ?", {key, own_id})) {
    throw Refusal("参数键名已存在");
  }
}

Reply list(Context& ctx) {
  Filter filter;
  filter.contains("config_name", ctx.query("configName"));
  filter.contains("config_key", ctx.query("configKey"));
  // An empty type means no restriction; comparing for equality with an empty text would hide the
  // typed rows.
  if (const std::string type = ctx.query("configType"); !type.empty()) {
    filter.equals("config_type", type);
  }
  filter.date_range("created_at", ctx.query_list("dateRange"));
  return admin::list_page(ctx.db, "list", kColumns, "sys_config", filter, "id", ctx.paging());
}

Reply get(Context& ctx) {
  const auto row = ctx.db.query_one(
      std::string("SELECT ") + kColumns + " FROM sys_config WHERE id = ?", {ctx.query_int("id")});
  if (!row) throw Refusal("参数不存在");
  return http::ok({{"data", row->to_json()}});
}

Reply add(Context& ctx) {
  const ConfigForm form = read_form(ctx);
  // Runs before the insert so that a duplicate key gets a readable refusal.
  refuse_taken_key(ctx.db, form.key, 0);
  const std::string now = util::now_text();
  ctx.db.insert(
      "INSERT INTO sys_config (config_name, config_key, config_value, config_type, remark, "
      "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      {form.name, form.key, form.value, form.type, form.remark, now, now});
  return http::ok(nullptr, "参数添加成功");
}

Reply edit(Context& ctx) {
  const std::int64_t id = admin::required_integer(ctx, "configId", "缺少参数编号");
  const ConfigForm form = read_form(ctx);
  refuse_taken_key(ctx.db, form.key, id);
  // The outcome of the update itself shows whether the id exists, which saves a separate lookup.
  admin::expect_found(
      ctx.db.execute(
          "UPDATE sys_config SET config_name = ?, config_key = ?, config_value = ?, "
          "config_type = ?, remark = ?, updated_at = ? WHERE id = ?",
          {form.name, form.key, form.value, form.type, form.remark, util::now_text(), id}),
      "参数不存在");
  return http::ok(nullptr, "参数修改成功");
}

Reply remove(Context& ctx) {
  Filter chosen;
  chosen.in("id", ctx.ids("ids"));
  // The outcome is not examined, so ids that are already gone still get the success reply.
  ctx.db.execute("DELETE FROM sys_config" + chosen.where(), chosen.params());
  return http::ok(nullptr, "删除成功");
}

}  // namespace

void register_module(http::Registry& registry) {
  registry.module("参数管理")
      .get("system/config/list", list)
      .get("system/config/get", get)
      .post("system/config/add", add)
      .put("system/config/edit", edit)
      .del("system/config/delete", remove);
}

}  // namespace lanxi::system::config
