#pragma once

#include <string_view>

namespace lanxi::app {

// The product's identity, fixed at build time.
struct Identity {
  std::string_view product_name = "岚溪订单系统";
  std::string_view version = "2.4.33";
  std::string_view identifier = "com.lanxi.orders";
  std::string_view package_name = "lanxi-orders";
  std::string_view description = "岚溪订单系统桌面客户端";
  std::string_view author = "lanxi";
};

}  // namespace lanxi::app
