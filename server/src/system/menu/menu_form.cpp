#include "system/menu/menu_form.hpp"

namespace lanxi::menu {

namespace {

int flag(const http::Context& ctx, const char* key, int fallback) {
  return ctx.integer_or(key, fallback) != 0 ? 1 : 0;
}

std::string bounded(const http::Context& ctx, const char* key, const char* label,
                    std::size_t limit) {
  std::string v = ctx.text_or(key);
  // size() counts bytes: with a limit of 100, a title of three-byte UTF-8 characters may hold 33
  // of them.
  if (v.size() > limit) throw http::Refusal(std::string(label) + "过长");
  return v;
}

// A link is drawn as an iframe or opened as a page, so only web addresses are taken: any other
// scheme (javascript:, data:, file:, vbscript: …) would run or read in the client's origin.
// Browsers drop blanks and control characters inside a scheme and ignore its case, so neither
// is allowed anywhere in the address, and the scheme is compared without case.
bool isWebAddress(const std::string& url) {
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f || c == '\\') return false;
  }
  std::string lower;
  for (const char c : url.substr(0, 8)) {
    lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  const std::size_t rest = lower.starts_with("https://") ? 8 : lower.starts_with("http://") ? 7 : 0;
  return rest != 0 && url.size() > rest && url[rest] != '/';
}

}  // namespace

MenuForm read_menu_form(const http::Context& ctx) {
  MenuForm f;
  f.pid = ctx.integer_or("pid", 0);
  if (f.pid < 0) throw http::Refusal("上级菜单不存在");
  std::int64_t type = ctx.integer_or("menuType", -1);
  if (type < kDirectory || type > kButton) throw http::Refusal("菜单类型不能为空");
  f.menu_type = static_cast<int>(type);
  f.title = bounded(ctx, "menuName", "菜单名称", 100);
  if (f.title.find_first_not_of(' ') == std::string::npos) throw http::Refusal("菜单名称不能为空");
  f.name = bounded(ctx, "name", "接口规则", 200);
  if (f.name.find_first_not_of(' ') == std::string::npos) throw http::Refusal("接口规则不能为空");
  f.path = bounded(ctx, "path", "路由路径", 200);
  if (f.menu_type != kButton && f.path.find_first_not_of(' ') == std::string::npos) {
    throw http::Refusal("路由地址不能为空");
  }
  f.component = bounded(ctx, "component", "组件路径", 200);
  f.redirect = bounded(ctx, "redirect", "重定向", 200);
  f.icon = bounded(ctx, "icon", "菜单图标", 100);
  f.link_url = bounded(ctx, "linkUrl", "链接地址", 500);
  if (!f.link_url.empty() && !isWebAddress(f.link_url)) {
    throw http::Refusal("链接地址只能是 http:// 或 https:// 开头的网址");
  }
  f.weigh = ctx.integer_or("menuSort", 0);
  f.is_hide = static_cast<int>(ctx.integer_or("isHide", 0));
  f.is_cached = flag(ctx, "isKeepAlive", 1);
  f.is_affix = flag(ctx, "isAffix", 0);
  f.is_iframe = flag(ctx, "isIframe", 0);
  f.is_link = f.is_iframe ? 1 : flag(ctx, "isLink", 0);
  if (ctx.body.is_object() && ctx.body.contains("roles") && !ctx.body.at("roles").is_null() &&
      !(ctx.body.at("roles").is_array() && ctx.body.at("roles").empty())) {
    f.roles = ctx.ids("roles");
  }
  return f;
}

}  // namespace lanxi::menu
