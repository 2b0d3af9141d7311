// The menu tree a user receives for the client's router, and the user's permission strings.
#pragma once

#include <nlohmann/json.hpp>

#include "auth/principal.hpp"
#include "db/db.hpp"

namespace lanxi::menu {

// Directories and pages the user's roles grant (every one for "*/*/*"), as nested router
// records {path, name, component, redirect?, meta, children?}, ordered by weigh (larger first).
nlohmann::json user_menu_tree(db::Connection& db, const auth::Principal& user);

// Names of the button entries granted to the user; ["*/*/*"] for the super administrator.
nlohmann::json user_permissions(db::Connection& db, const auth::Principal& user);

// Order of entries everywhere they are listed.
inline constexpr const char* kMenuOrder = "weigh DESC, id ASC";

}  // namespace lanxi::menu
