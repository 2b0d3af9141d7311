// Dictionary types: list, get, add, edit, delete.
#include <regex>

#include "http/registry.hpp"
#include "system/admin/list_query.hpp"
#include "system/dict/dict_module.hpp"
#include "util/clock.hpp"

namespace lanxi::system::dict {

namespace {

using admin::Filter;
using http::Context;
using http::Refusal;
using http::Reply;

// Shared by list and get, so both return the same fields. The alias gives the id the name that
// clients send back as dictId.
constexpr const char* kColumns = "id AS dict_id, dict_name, dict_type, status, remark, created_at";

struct TypeForm {
  std::string name;
  std::string type;
  std::int64_t status = 1;
  std::string remark;
};

// Both add and edit read the form through here before they write, so a refused form changes
// nothing. The first failing check decides the message.
TypeForm read_form(const Context& ctx) {
  TypeForm form;
  form.name = admin::required_text(ctx, "dictName", "字典名称不能为空");
  form.type = admin::required_text(ctx, "dictType", "字典类型不能为空");
  // The type travels in the entry view's address, so keep it to a plain identifier.
  static const std::regex identifier("[A-Za-z][A-Za-z0-9_]{0,99}");
  // regex_match must cover the whole text: one letter plus up to 99 further characters gives the
  // limit of 100, and "bad type" fails at its space.
  if (!std::regex_match(form.type, identifier)) {
    throw Refusal("字典类型须以字母开头，只含字母、数字和下划线，最多100个字符");
  }
  // size() counts bytes, not characters: 100 Chinese characters of three bytes each make 300 and
  // just pass.
  if (form.name.size() > 300) throw Refusal("字典名称过长");
  form.status = admin::flag(ctx, "status", 1, "状态");
  form.remark = admin::optional_text(ctx, "remark", 500, "备注");
  return form;
}

// The edit handler passes the row's own id, so that saving without a rename does not collide with
// itself; add has no row yet and passes 0.
void refuse_taken_type(db::Connection& db, const std::string& type, std::int64_t own_id) {
  if (db.query_one("SELECT id FROM sys_dict_type WHERE dict_type = ? AND id <> ?",
                   {type, own_id})) {
    throw Refusal("字典类型已存在");
  }
}

Reply list(Context& ctx) {
  Filter filter;
  filter.contains("dict_name", ctx.query("dictName"));
  filter.contains("dict_type", ctx.query("dictType"));
  // Without a status in the query this condition is left out, and types of either status are
  // listed.
  if (auto status = admin::status_query(ctx)) filter.equals("status", *status);
  filter.date_range("created_at", ctx.query_list("dateRange"));
  return admin::list_page(ctx.db, "dictTypeList", kColumns, "sys_dict_type", filter, "id",
                          ctx.paging());
}

Reply get(Context& ctx) {
  const auto row =
      ctx.db.query_one(std::string("SELECT ") + kColumns + " FROM sys_dict_type WHERE id = ?",
                       {ctx.query_int("dictId")});
  if (!row) throw Refusal("字典类型不存在");
  return http::ok({{"dictType", row->to_json()}});
}

Reply add(Context& ctx) {
  const TypeForm form = read_form(ctx);
  refuse_taken_type(ctx.db, form.type, 0);
  const std::string now = util::now_text();
  ctx.db.insert(
      "INSERT INTO sys_dict_type (dict_name, dict_type, status, remark, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      {form.name, form.type, form.status, form.remark, now, now});
  return http::ok(nullptr, "字典类型添加成功");
}

Reply edit(Context& ctx) {
  const std::int64_t id = admin::required_integer(ctx, "dictId", "缺少字典类型编号");
  const TypeForm form = read_form(ctx);
  // Read before the UPDATE overwrites it, because the entries are still stored under the old type
  // name and can only be found by it.
  const auto old = ctx.db.query_one("SELECT dict_type FROM sys_dict_type WHERE id = ?", {id});
  if (!old) throw Refusal("字典类型不存在");
  refuse_taken_type(ctx.db, form.type, id);
  ctx.db.execute(
      "UPDATE sys_dict_type SET dict_name = ?, dict_type = ?, status = ?, remark = ?, "
      "updated_at = ? WHERE id = ?",
      {form.name, form.type, form.status, form.remark, util::now_text(), id});
  // Entries follow their type when it is renamed.
  ctx.db.execute("UPDATE sys_dict_data SET dict_type = ? WHERE dict_type = ?",
                 {form.type, old->str("dict_type")});
  return http::ok(nullptr, "字典类型修改成功");
}

// Both statements use the same filter, and their order matters: the subquery finds the entries'
// types through sys_dict_type, so the type rows must still exist while the entries are deleted.
Reply remove(Context& ctx) {
  Filter chosen;
  chosen.in("id", ctx.ids("dictIds"));
  // The entries go with their type; otherwise they would linger, unreachable.
  ctx.db.execute(
      "DELETE FROM sys_dict_data WHERE dict_type IN (SELECT dict_type FROM "
      "sys_dict_type" +
          chosen.where() + ")",
      chosen.params());
  ctx.db.execute("DELETE FROM sys_dict_type" + chosen.where(), chosen.params());
  return http::ok(nullptr, "删除成功");
}

}  // namespace

void register_dict_types(http::Registry& registry) {
  registry.module("字典管理")
      .get("system/dict/type/list", list)
      .get("system/dict/type/get", get)
      .post("system/dict/type/add", add)
      .put("system/dict/type/edit", edit)
      .del("system/dict/type/delete", remove);
}

}  // namespace lanxi::system::dict
