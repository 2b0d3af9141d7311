/*
 * Holds the menu tree as a table of directories and pages and writes the missing entries to
 * sys_menu. Each operation listed on a page becomes a button entry below it, named by its
 * permission string. The route name or permission string is the key throughout: it decides whether
 * an entry exists, links children to parents, and is what role grants look up. The same table
 * answers which permission strings belong to a page, without touching the database.
 */
#include "seed/menu_seed.hpp"

#include <map>
#include <string>
#include <vector>

#include "util/clock.hpp"

namespace lanxi::seed {

namespace {

// The numbers are stored in sys_menu.menu_type, so they must not change once a database has been
// seeded.
enum Type { kDir = 0, kPage = 1, kButton = 2 };

// One directory or page with its buttons. The table fills it by position, so a new field has to go
// at the end with a default or be added to every row.
struct Page {
  const char* name;    // route name
  const char* parent;  // route name of the directory; "" at top level
  Type type;
  const char* title;
  const char* path;
  const char* component;
  const char* icon;
  int weigh;
  // Operations under /api/v1/ guarded on this page: each becomes a button entry whose name is
  // the permission string "api/v1/" + operation.
  std::vector<const char*> operations;
  // Last and defaulted, so rows can leave it out. Only the dictionary data page sets it to 1; its
  // path needs a :dictType value.
  int hide = 0;
};

// The component shared by the directories, which have no view of their own.
constexpr const char* kParent = "layout/routerView/parent";

// clang-format off
const std::vector<Page>& pages() {
  // A directory must stand above its pages, because seed_menus looks the parent's id up while it
  // walks the table. Names must be unique over pages and operations together: a second entry with
  // a name already used would be skipped. Renaming one adds a new entry on the next run and leaves
  // the old row in place.
  static const std::vector<Page> table = {
      {"apiV1Order", "", kDir, "订单管理", "/order", kParent, "ele-Tickets", 300, {}},
      {"apiV1OrderAddOkglassOrder", "apiV1Order", kPage, "OK镜下单", "/order/addOkglassOrder",
       "order/addOkglassOrder/productList", "ele-ShoppingCart", 90, {}},
      {"apiV1OrderList", "apiV1Order", kPage, "OK镜订单", "/order/okglassOrder",
       "order/okglassOrder/index", "ele-List", 80,
       {"order/okglass/list", "order/okglass/preadd", "order/okglass/add", "order/okglass/edit",
        "order/okglass/setStatus", "order/okglass/export", "order/okglass/history",
        "order/okglass/ship", "order/okglass/receive", "order/okglass/attachment"}},
      {"apiV1OrderTiantongList", "apiV1Order", kPage, "天瞳订单", "/order/tiantongOrder",
       "order/tiantongOrder/index", "ele-Memo", 70,
       {"order/tiantong/list", "order/tiantong/preadd", "order/tiantong/add", "order/tiantong/edit",
        "order/tiantong/delete", "order/tiantong/setStatus", "order/tiantong/export",
        "order/tiantong/history", "order/tiantong/ship", "order/tiantong/receive",
        "order/tiantong/attachment"}},
      {"apiV1OrderCustomLensProducts", "apiV1Order", kPage, "订制片下单", "/order/customLensProduct",
       "order/customLensOrder/productList", "ele-Goods", 60, {}},
      {"apiV1OrderCustomList", "apiV1Order", kPage, "订制片订单", "/order/customLensOrder",
       "order/customLensOrder/orderList", "ele-Document", 50,
       {"order/custom/list", "order/custom/preadd", "order/custom/add", "order/custom/edit",
        "order/custom/setStatus", "order/custom/export", "order/custom/history",
        "order/custom/ship", "order/custom/receive", "order/custom/attachment"}},

      {"apiV1System", "", kDir, "系统管理", "/system", kParent, "ele-Setting", 200, {}},
      {"apiV1SystemUserList", "apiV1System", kPage, "用户管理", "/system/user", "system/user/index",
       "ele-User", 90,
       {"system/user/list", "system/user/params", "system/user/getEdit", "system/user/add",
        "system/user/edit", "system/user/delete", "system/user/resetPwd", "system/user/setStatus",
        "system/user/sendVerifyCode", "system/dept/treeSelect"}},
      {"apiV1SystemRoleList", "apiV1System", kPage, "角色管理", "/system/role", "system/role/index",
       "ele-Avatar", 80,
       {"system/role/list", "system/role/getParams", "system/role/get", "system/role/add",
        "system/role/edit", "system/role/delete"}},
      {"apiV1SystemAuthMenuList", "apiV1System", kPage, "菜单管理", "/system/menu",
       "system/menu/index", "ele-Menu", 70,
       {"system/menu/list", "system/menu/getParams", "system/menu/get", "system/menu/add",
        "system/menu/update", "system/menu/delete"}},
      {"apiV1SystemDeptList", "apiV1System", kPage, "部门管理", "/system/dept", "system/dept/index",
       "ele-OfficeBuilding", 60,
       {"system/dept/list", "system/dept/add", "system/dept/edit", "system/dept/delete"}},
      {"apiV1SystemPostList", "apiV1System", kPage, "岗位管理", "/system/post", "system/post/index",
       "ele-Postcard", 50,
       {"system/post/list", "system/post/add", "system/post/edit", "system/post/delete"}},
      {"apiV1SystemDictTypeList", "apiV1System", kPage, "字典管理", "/system/dict",
       "system/dict/index", "ele-Collection", 40,
       {"system/dict/type/list", "system/dict/type/get", "system/dict/type/add",
        "system/dict/type/edit", "system/dict/type/delete"}},
      {"apiV1SystemDictDataList", "apiV1System", kPage, "字典数据", "/system/dict/data/list/:dictType",
       "system/dict/dataList", "ele-Collection", 39,
       {"system/dict/data/list", "system/dict/data/get", "system/dict/data/add",
        "system/dict/data/edit", "system/dict/data/delete"}, 1},
      {"apiV1SystemConfigList", "apiV1System", kPage, "参数管理", "/system/config",
       "system/config/index", "ele-Tools", 30,
       {"system/config/list", "system/config/get", "system/config/add", "system/config/edit",
        "system/config/delete"}},

      {"apiV1SystemMonitor", "", kDir, "系统监控", "/monitor", kParent, "ele-Monitor", 100, {}},
      {"apiV1SystemOnlineList", "apiV1SystemMonitor", kPage, "在线用户", "/monitor/online",
       "system/monitor/userOnline/index", "ele-Connection", 90,
       {"system/online/list", "system/online/forceLogout"}},
      {"apiV1SystemLoginLogList", "apiV1SystemMonitor", kPage, "登录日志", "/monitor/loginLog",
       "system/monitor/loginLog/index", "ele-Notebook", 80,
       {"system/loginLog/list", "system/loginLog/delete", "system/loginLog/clear"}},
      {"apiV1SystemSysOperLogList", "apiV1SystemMonitor", kPage, "操作日志", "/monitor/operLog",
       "system/monitor/operLog/index", "ele-Reading", 70,
       {"system/operLog/list", "system/operLog/get", "system/operLog/delete",
        "system/operLog/clear", "system/sysOperLog/view", "system/sysOperLog/delete"}},
      {"apiV1SystemMonitorServer", "apiV1SystemMonitor", kPage, "服务监控", "/monitor/server",
       "system/monitor/server/index", "ele-Cpu", 60, {"system/monitor/server"}},
  };
  return table;
}
// clang-format on

// The title of a button entry from the operation's last word.
std::string button_title(const std::string& operation) {
  // Keyed by the last word alone, so the same word gets the same title on each page:
  // "order/custom/list" and "system/dict/type/list" are both 查询.
  static const std::map<std::string, std::string> titles = {
      {"list", "查询"},         {"get", "详情"},
      {"getEdit", "详情"},      {"getParams", "参数"},
      {"params", "参数"},       {"add", "新增"},
      {"edit", "修改"},         {"update", "修改"},
      {"delete", "删除"},       {"setStatus", "状态"},
      {"export", "导出"},       {"preadd", "预下单"},
      {"resetPwd", "重置密码"}, {"sendVerifyCode", "发送验证码"},
      {"treeSelect", "部门树"}, {"forceLogout", "强退"},
      {"clear", "清空"},        {"view", "查看"},
      {"server", "查询"},       {"history", "历史"},
      {"ship", "发货"},         {"receive", "收货"},
      {"attachment", "附件"},
  };
  // Takes what follows the last slash: "order/tiantong/setStatus" gives "setStatus", titled 状态.
  // Without a slash rfind returns npos, and npos + 1 wraps to 0, so the whole text is used.
  std::string verb = operation.substr(operation.rfind('/') + 1);
  auto it = titles.find(verb);
  // A word missing from the map is shown as it is, so a new operation still gets a readable
  // button.
  return it == titles.end() ? verb : it->second;
}

// Gives 0 when the name is absent, which add_entry reads as "not there yet".
std::int64_t menu_id(db::Connection& db, const std::string& name) {
  return db.scalar("SELECT id FROM sys_menu WHERE name = ?", {name});
}

void add_entry(db::Connection& db, std::int64_t pid, const std::string& name, Type type,
               const std::string& title, const std::string& path, const std::string& component,
               const std::string& icon, int weigh, int hide) {
  // Matches on the name alone. An existing entry keeps its title, weight, parent and visibility,
  // so edits made in menu management survive, and changes to the table above do not reach entries
  // already seeded.
  if (menu_id(db, name)) return;
  // The placeholders skip the columns with fixed values, so the list below must follow the order
  // of the question marks, not of all columns. The conditional value fills is_cached: 0 for
  // buttons, 1 for directories and pages.
  db.insert(
      "INSERT INTO sys_menu (pid, name, title, icon, menu_type, weigh, is_hide, path, component, "
      "is_link, link_url, is_iframe, is_cached, is_affix, redirect, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, '', 0, ?, 0, '', ?, ?)",
      {pid, name, title, icon, static_cast<int>(type), weigh, hide, path, component,
       type == kButton ? 0 : 1, util::now_text(), util::now_text()});
}

}  // namespace

// Keeps the table's order. The result is empty for an unknown page and for one without operations,
// such as apiV1OrderAddOkglassOrder.
std::vector<std::string> page_operations(const std::string& page) {
  std::vector<std::string> out;
  for (const Page& p : pages()) {
    if (page == p.name) {
      // The prefix must stay the same as in seed_menus, or the strings returned here would no
      // longer match the seeded names.
      for (const char* op : p.operations) out.push_back(std::string("api/v1/") + op);
    }
  }
  return out;
}

void seed_menus(http::SeedContext& ctx) {
  auto& db = ctx.db;
  for (const Page& p : pages()) {
    // An empty parent name means top level, stored as pid 0. A misspelt parent also ends up as 0
    // and would place the page at the top level.
    std::int64_t pid = *p.parent ? menu_id(db, p.parent) : 0;
    add_entry(db, pid, p.name, p.type, p.title, p.path, p.component, p.icon, p.weigh, p.hide);
    // Looked up again because add_entry returns no id and the page may date from an earlier run.
    // New operations of an existing page are thus still added below it.
    std::int64_t self = menu_id(db, p.name);
    // Weights count down from the number of operations, so the first listed is the heaviest. For
    // the 11 operations of apiV1OrderTiantongList, list gets 11 and attachment gets 1.
    int weigh = static_cast<int>(p.operations.size());
    for (const char* op : p.operations) {
      // The weight drops even when the button already exists, so it depends on the position in the
      // table and not on what was missing. Path, component and icon stay empty for a button.
      add_entry(db, self, std::string("api/v1/") + op, kButton, button_title(op), "", "", "",
                weigh--, 0);
    }
  }
}

}  // namespace lanxi::seed
