// The modules of the server. Each adds its operations and seed steps in one line here.
#include "modules.hpp"

#include "order/order_module.hpp"
#include "seed/core_seed.hpp"
#include "system/cache/cache.hpp"
#include "system/captcha/captcha.hpp"
#include "system/config/config_module.hpp"
#include "system/dept/dept_module.hpp"
#include "system/dict/dict_module.hpp"
#include "system/login/login.hpp"
#include "system/menu/menu_module.hpp"
#include "system/monitor/monitor_module.hpp"
#include "system/personal/personal.hpp"
#include "system/post/post_module.hpp"
#include "system/role/role_module.hpp"
#include "system/upload/upload.hpp"
#include "system/user/user_module.hpp"

namespace lanxi {

// Callers fill an empty registry with this before they pass it to run_seed() or
// prepare_database(); with no modules registered there would be no seed step to run.
void register_modules(http::Registry& r) {
  // The order of the calls matters for seed steps that build on each other: seedDemoOrders() looks
  // up the store accounts and skips those it does not find, so the accounts must be there first.
  seed::register_module(r);
  captcha::register_module(r);
  login::register_module(r);
  order::register_module(r);
  menu::register_module(r);
  personal::register_module(r);
  upload::register_module(r);
  cache::register_module(r);
  system::user::register_module(r);
  system::role::register_module(r);
  system::dept::register_module(r);
  system::post::register_module(r);
  system::dict::register_module(r);
  system::config::register_module(r);
  system::monitor::register_module(r);
}

}  // namespace lanxi
