// The modules of the server. Each adds its operations and seed steps in one line here.
#include "modules.hpp"

#include "seed/core_seed.hpp"
#include "system/captcha/captcha.hpp"
#include "system/login/login.hpp"

namespace lanxi {

void register_modules(http::Registry& r) {
  seed::register_module(r);
  captcha::register_module(r);
  login::register_module(r);
}

}  // namespace lanxi
