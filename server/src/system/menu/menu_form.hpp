// The editor form of a menu entry, checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "http/context.hpp"

namespace lanxi::menu {

inline constexpr int kDirectory = 0;
inline constexpr int kPage = 1;
inline constexpr int kButton = 2;

struct MenuForm {
  std::int64_t pid = 0;
  int menu_type = kDirectory;
  std::string title, name, path, component, redirect, icon, link_url;
  std::int64_t weigh = 0;
  int is_hide = 0, is_cached = 1, is_affix = 0, is_link = 0, is_iframe = 0;
  std::vector<std::int64_t> roles;
};

// Reads and checks the form of add/update; throws http::Refusal with the editor's messages.
MenuForm read_menu_form(const http::Context& ctx);

}  // namespace lanxi::menu
