// The handlers of the user operations, registered by user_module.cpp.
#pragma once

#include "http/context.hpp"

namespace lanxi::system::user {

http::Reply list_users(http::Context& ctx);
http::Reply editor_params(http::Context& ctx);
http::Reply user_for_edit(http::Context& ctx);
http::Reply add_user(http::Context& ctx);
http::Reply edit_user(http::Context& ctx);
http::Reply delete_users(http::Context& ctx);
http::Reply reset_password(http::Context& ctx);
http::Reply set_status(http::Context& ctx);

}  // namespace lanxi::system::user
