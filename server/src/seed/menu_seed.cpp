#include "seed/menu_seed.hpp"

#include <vector>

#include "util/clock.hpp"

namespace lanxi::seed {

namespace {

enum Type { kDir = 0, kPage = 1, kButton = 2 };

struct Entry {
  const char* name;    // route name, or the permission string of a button
  const char* parent;  // name of the parent entry; "" at top level
  Type type;
  const char* title;
  const char* path = "";
  const char* component = "";
  const char* icon = "";
  int weigh = 0;
  int hide = 0;
  int cached = 1;
  int affix = 0;
};

constexpr const char* kParent = "layout/routerView/parent";

const std::vector<Entry>& entries() {
  static const std::vector<Entry> table = {
      // clang-format off
      {"apiV1Order", "", kDir, "订单管理", "/order", kParent, "iconfont icon-dingdan", 90},
      {"apiV1OrderList", "apiV1Order", kPage, "OK镜订单", "/order/okglassOrder", "order/okglassOrder/index", "ele-List", 90},
      {"apiV1OrderAddOkglassOrder", "apiV1Order", kPage, "OK镜下单", "/order/addOkglassOrder", "order/addOkglassOrder/index", "ele-ShoppingCart", 95},
      {"apiV1OrderTiantongList", "apiV1Order", kPage, "天瞳订单", "/order/tiantongOrder", "order/tiantongOrder/index", "ele-Tickets", 80},
      {"apiV1OrderCustomList", "apiV1Order", kPage, "订制片订单", "/order/customLensOrder", "order/customLensOrder/index", "ele-Document", 70},
      {"apiV1OrderCustomProductList", "apiV1Order", kPage, "订制片下单", "/order/customLensProduct", "order/customLensOrder/product", "ele-Goods", 75},
      {"api/v1/order/okglass/add", "apiV1OrderList", kButton, "新增OK镜订单"},
      {"api/v1/order/okglass/edit", "apiV1OrderList", kButton, "修改OK镜订单"},
      {"api/v1/order/okglass/setStatus", "apiV1OrderList", kButton, "OK镜订单状态"},
      {"api/v1/order/okglass/export", "apiV1OrderList", kButton, "导出OK镜订单"},
      {"api/v1/order/tiantong/add", "apiV1OrderTiantongList", kButton, "新增天瞳订单"},
      {"api/v1/order/tiantong/edit", "apiV1OrderTiantongList", kButton, "修改天瞳订单"},
      {"api/v1/order/tiantong/delete", "apiV1OrderTiantongList", kButton, "删除天瞳订单"},
      {"api/v1/order/tiantong/setStatus", "apiV1OrderTiantongList", kButton, "天瞳订单状态"},
      {"api/v1/order/tiantong/export", "apiV1OrderTiantongList", kButton, "导出天瞳订单"},
      {"api/v1/order/custom/add", "apiV1OrderCustomList", kButton, "新增订制片订单"},
      {"api/v1/order/custom/edit", "apiV1OrderCustomList", kButton, "修改订制片订单"},
      {"api/v1/order/custom/setStatus", "apiV1OrderCustomList", kButton, "订制片订单状态"},
      {"api/v1/order/custom/export", "apiV1OrderCustomList", kButton, "导出订制片订单"},
      // clang-format on
  };
  return table;
}

}  // namespace

void seed_menus(http::SeedContext& ctx) {
  auto& db = ctx.db;
  for (const Entry& e : entries()) {
    if (db.query_one("SELECT id FROM sys_menu WHERE name = ?", {e.name})) continue;
    std::int64_t pid =
        *e.parent ? db.scalar("SELECT id FROM sys_menu WHERE name = ?", {e.parent}) : 0;
    db.insert(
        "INSERT INTO sys_menu (pid, name, title, icon, menu_type, weigh, is_hide, path, component, "
        "is_link, link_url, is_iframe, is_cached, is_affix, redirect, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, '', 0, ?, ?, '', ?, ?)",
        {pid, e.name, e.title, e.icon, static_cast<int>(e.type), e.weigh, e.hide, e.path,
         e.component, e.type == kButton ? 0 : e.cached, e.affix, util::now_text(),
         util::now_text()});
  }
}

}  // namespace lanxi::seed
