// Dictionary entries: administration (list, get, add, edit, delete) and the read
// every signed-in view uses (getDictData).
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

// Shared by list and get, so both return the same fields. The id goes out as dict_code, matching
// the dictCode that get and edit take in.
constexpr const char* kColumns =
    "id AS dict_code, dict_type, dict_label, dict_value, dict_sort, is_default, status, remark, "
    "created_at";

// One entry as it will be stored. It belongs to its dictionary through the type's text, not
// through a numeric id.
struct EntryForm {
  std::string type;
  std::string label;
  std::string value;
  std::int64_t sort = 0;
  std::int64_t is_default = 0;
  std::int64_t status = 1;
  std::string remark;
};

// Checks the fields first and queries the database last, so a malformed form is refused without a
// lookup. A missing isDefault reads as 0 and a missing status as 1, so a plain new entry is
// enabled and not the default.
EntryForm read_form(const Context& ctx) {
  EntryForm form;
  form.type = admin::required_text(ctx, "dictType", "字典类型不能为空");
  form.label = admin::required_text(ctx, "dictLabel", "数据标签不能为空");
  form.value = admin::required_text(ctx, "dictValue", "数据键值不能为空");
  form.sort = admin::required_integer(ctx, "dictSort", "数据顺序不能为空");
  if (form.sort < 0) throw Refusal("数据顺序不能小于0");
  form.is_default = admin::flag(ctx, "isDefault", 0, "系统默认");
  form.status = admin::flag(ctx, "status", 1, "状态");
  form.remark = admin::optional_text(ctx, "remark", 500, "备注");
  // Only existence counts: entries can be prepared for a type that is still disabled. Without this
  // check an entry could belong to no dictionary, and read_dictionary would never return it.
  if (!ctx.db.query_one("SELECT id FROM sys_dict_type WHERE dict_type = ?", {form.type})) {
    throw Refusal("字典类型不存在");
  }
  return form;
}

// Values are unique within one dictionary, so the value 1 may appear in several types but once in
// each. own_id leaves out the entry being edited; add passes 0, having no id yet.
void refuse_taken_value(db::Connection& db, const EntryForm& form, std::int64_t own_id) {
  if (db.query_one(
          "SELECT id FROM sys_dict_data WHERE dict_type = ? AND dict_value = ? AND id <> ?",
          {form.type, form.value, own_id})) {
    throw Refusal("该字典中已有此数据键值");
  }
}

// A dictionary has one default entry: marking a new one clears the others.
void keep_single_default(db::Connection& db, const EntryForm& form, std::int64_t own_id) {
  // An entry that is not the default changes nothing here, so a dictionary may well have no
  // default at all; read_dictionary allows for that.
  if (form.is_default == 1) {
    db.execute("UPDATE sys_dict_data SET is_default = 0 WHERE dict_type = ? AND id <> ?",
               {form.type, own_id});
  }
}

Reply list(Context& ctx) {
  Filter filter;
  filter.contains("dict_label", ctx.query("dictLabel"));
  // The entry view arrives with one exact type from the type list.
  if (const std::string type = ctx.query("dictType"); !type.empty()) {
    // Compared exactly, unlike the label: a partial match would mix in entries of types with
    // similar names.
    filter.equals("dict_type", type);
  }
  // Without a status in the request, enabled and disabled entries are both listed.
  if (auto status = admin::status_query(ctx)) filter.equals("status", *status);
  // Sorting by type first keeps each dictionary together when no type is chosen; the id settles
  // equal sort numbers, so pages do not shuffle.
  return admin::list_page(ctx.db, "list", kColumns, "sys_dict_data", filter,
                          "dict_type, dict_sort, id", ctx.paging());
}

Reply get(Context& ctx) {
  const auto row =
      ctx.db.query_one(std::string("SELECT ") + kColumns + " FROM sys_dict_data WHERE id = ?",
                       {ctx.query_int("dictCode")});
  if (!row) throw Refusal("字典数据不存在");
  return http::ok({{"dict", row->to_json()}});
}

Reply add(Context& ctx) {
  const EntryForm form = read_form(ctx);
  // Has to come before the insert: afterwards the new row itself would match the search.
  refuse_taken_value(ctx.db, form, 0);
  const std::string now = util::now_text();
  const std::int64_t id = ctx.db.insert(
      "INSERT INTO sys_dict_data (dict_type, dict_label, dict_value, dict_sort, is_default, "
      "status, remark, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {form.type, form.label, form.value, form.sort, form.is_default, form.status, form.remark, now,
       now});
  // Needs the new id, so it can only follow the insert; the id spares the new entry when the other
  // defaults are cleared.
  keep_single_default(ctx.db, form, id);
  return http::ok(nullptr, "字典数据添加成功");
}

Reply edit(Context& ctx) {
  const std::int64_t id = admin::required_integer(ctx, "dictCode", "缺少字典数据编号");
  const EntryForm form = read_form(ctx);
  refuse_taken_value(ctx.db, form, id);
  // The update's outcome is checked before any defaults are cleared, with a message for an id that
  // does not exist.
  admin::expect_found(
      ctx.db.execute("UPDATE sys_dict_data SET dict_type = ?, dict_label = ?, dict_value = ?, "
                     "dict_sort = ?, is_default = ?, status = ?, remark = ?, updated_at = ? "
                     "WHERE id = ?",
                     {form.type, form.label, form.value, form.sort, form.is_default, form.status,
                      form.remark, util::now_text(), id}),
      "字典数据不存在");
  // Uses the type from the form, so an entry moved to another dictionary as its default clears the
  // defaults there and not in the one it left.
  keep_single_default(ctx.db, form, id);
  return http::ok(nullptr, "字典数据修改成功");
}

Reply remove(Context& ctx) {
  Filter chosen;
  chosen.in("id", ctx.ids("ids"));
  // Entries are removed by id alone. Deleting the default picks no successor, and the dictionary
  // is then left without one.
  ctx.db.execute("DELETE FROM sys_dict_data" + chosen.where(), chosen.params());
  return http::ok(nullptr, "删除成功");
}

// The enabled entries of an enabled type as {key, value, isDefault}. An unknown or disabled
// type reads as empty, so a view simply shows no options. `defaultValue` names the default
// when the dictionary marks none.
Reply read_dictionary(Context& ctx) {
  const std::string type = ctx.query("dictType");
  if (type.empty()) throw Refusal("字典类型不能为空");
  // The join drops all rows when the type is disabled, and the second status test drops single
  // disabled entries. Unknown types need no case of their own, as they simply match no row.
  const db::Rows rows = ctx.db.query(
      "SELECT d.dict_value, d.dict_label, d.is_default FROM sys_dict_data d "
      "JOIN sys_dict_type t ON t.dict_type = d.dict_type AND t.status = 1 "
      "WHERE d.dict_type = ? AND d.status = 1 ORDER BY d.dict_sort, d.id",
      {type});
  bool has_default = false;
  // A full pass comes first, because whether the fallback applies to the first row depends on the
  // rows after it.
  for (const db::Row& row : rows) has_default = has_default || row.i64("is_default") == 1;
  const std::string fallback = ctx.query("defaultValue");
  nlohmann::json values = nlohmann::json::array();
  for (const db::Row& row : rows) {
    // A marked default beats the caller's: with values 1, 2, 3 and defaultValue 2, entry 2 is
    // flagged if none is marked, but if 3 is marked, only 3 is. A fallback that matches no entry
    // flags nothing.
    const bool is_default = has_default ? row.i64("is_default") == 1
                                        : !fallback.empty() && row.str("dict_value") == fallback;
    values.push_back({{"key", row.str("dict_value")},
                      {"value", row.str("dict_label")},
                      {"isDefault", is_default ? 1 : 0}});
  }
  return http::ok({{"values", values}});
}

}  // namespace

void register_dict_data(http::Registry& registry) {
  // Only getDictData names its own access rule, being signed in, because ordinary views need it to
  // fill their options; the administrative routes keep the registry's default.
  registry.module("字典管理")
      .get("system/dict/data/list", list)
      .get("system/dict/data/get", get)
      .post("system/dict/data/add", add)
      .put("system/dict/data/edit", edit)
      .del("system/dict/data/delete", remove)
      .get("system/dict/data/getDictData", http::Access::signed_in(), read_dictionary);
}

}  // namespace lanxi::system::dict
