// The signed-in user of a request, as the session lookup builds it.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lanxi::auth {

inline constexpr std::string_view kAllPermissions = "*/*/*";

// Role data scopes. Any value other than kAll limits the user to the own department.
inline constexpr int kScopeAll = 1;
inline constexpr int kScopeOwnDepartment = 3;

struct Principal {
  std::int64_t user_id = 0;
  std::string user_name;
  std::string nickname;
  std::int64_t dept_id = 0;
  std::string dept_name;
  std::vector<std::int64_t> role_ids;  // enabled roles only
  // Widest scope over the enabled roles: kScopeAll when one grants all, else kScopeOwnDepartment.
  int data_scope = kScopeOwnDepartment;
  bool super_admin = false;  // holds "*/*/*"
  // Names of every menu entry the roles grant (directories, pages and buttons).
  std::set<std::string, std::less<>> grants;
  std::int64_t session_id = 0;

  // True when the user holds "*/*/*" or a granted entry with this name.
  bool may(std::string_view name) const { return super_admin || grants.find(name) != grants.end(); }
  bool sees_all_departments() const { return data_scope == kScopeAll; }
};

}  // namespace lanxi::auth
