#pragma once

#include <string_view>

namespace lanxi::app {

// The one window the program opens. Sizes are logical pixels of the inner (content) area.
struct WindowTable {
  std::string_view label = "main";
  std::string_view start_page = "index.html";
  std::string_view title = "岚溪订单系统";
  int width = 1440;
  int height = 900;
  int min_width = 1200;
  int min_height = 700;
  bool resizable = true;
  bool centred = true;
  bool developer_tools = false;
  bool zoom_shortcuts = false;
  bool persistent_profile = true;
};

}  // namespace lanxi::app
