// The dictionaries the client reads, with their entries. Seeding adds what is missing and
// leaves entries an administrator has changed alone.
#include "http/registry.hpp"
#include "system/dict/dict_module.hpp"
#include "util/clock.hpp"

namespace lanxi::system::dict {

namespace {

// The pointers refer to string literals, which last as long as the program, so nothing here owns
// memory.
struct SeedEntry {
  const char* label;
  const char* value;
  bool is_default;
};

struct SeedType {
  const char* name;
  const char* type;
  const char* remark;
  std::vector<SeedEntry> entries;
};

// Built once, on the first call, and shared by reference afterwards. The order of the entries
// matters, because seed_dictionaries derives dict_sort from it.
const std::vector<SeedType>& seed_types() {
  static const std::vector<SeedType> types = {
      {"用户性别",
       "sys_user_sex",
       "用户性别列表",
       {{"男", "1", false}, {"女", "2", false}, {"保密", "0", true}}},
      {"菜单状态",
       "sys_show_hide",
       "菜单是否在导航中隐藏",
       {{"显示", "0", true}, {"隐藏", "1", false}}},
      {"系统是否",
       "sys_yes_no",
       "是否列表（参数是否系统内置）",
       {{"是", "1", false}, {"否", "0", true}}},
      {"登录状态",
       "admin_login_status",
       "登录日志的登录结果",
       {{"成功", "1", true}, {"失败", "0", false}}},
      {"操作类型",
       "sys_oper_log_type",
       "操作日志的请求方式",
       {{"查询", "GET", false},
        {"新增", "POST", false},
        {"修改", "PUT", false},
        {"删除", "DELETE", false}}},
  };
  return types;
}

}  // namespace

void seed_dictionaries(db::Connection& db) {
  // One time is taken for the whole run, so the rows it adds share created_at and updated_at.
  const std::string now = util::now_text();
  for (const SeedType& type : seed_types()) {
    // Types and entries are looked up separately, so an existing type still gains entries it
    // lacks, and a deleted type comes back at the next seeding.
    if (!db.query_one("SELECT id FROM sys_dict_type WHERE dict_type = ?", {type.type})) {
      db.insert(
          "INSERT INTO sys_dict_type (dict_name, dict_type, status, remark, created_at, "
          "updated_at) VALUES (?, ?, 1, ?, ?, ?)",
          {type.name, type.type, type.remark, now, now});
    }
    std::int64_t sort = 0;
    for (const SeedEntry& entry : type.entries) {
      // Counted before the lookup, so a skipped entry still uses up its number: if 男 exists and 女
      // is missing, 女 is added with 2.
      ++sort;
      // Only type and value identify an entry, so one with a changed label, order or status is
      // still recognised and left as it is.
      if (db.query_one("SELECT id FROM sys_dict_data WHERE dict_type = ? AND dict_value = ?",
                       {type.type, entry.value})) {
        continue;
      }
      db.insert(
          "INSERT INTO sys_dict_data (dict_type, dict_label, dict_value, dict_sort, is_default, "
          "status, remark, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 1, '', ?, ?)",
          {type.type, entry.label, entry.value, sort, entry.is_default, now, now});
    }
  }
}

void register_module(http::Registry& registry) {
  register_dict_types(registry);
  register_dict_data(registry);
  registry.seed(100, "dictionaries", [](http::SeedContext& ctx) { seed_dictionaries(ctx.db); });
}

}  // namespace lanxi::system::dict
