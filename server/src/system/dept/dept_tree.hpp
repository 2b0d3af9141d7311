// Department hierarchy rules: cycle detection for a new parent and the nested
// tree the user editor and list filter read.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace lanxi::system::dept {

// True when giving `deptId` the parent `newParentId` would put the department
// below itself. `parentOf` maps every department id to its current parent id.
bool creates_cycle(const std::map<std::int64_t, std::int64_t>& parentOf, std::int64_t deptId,
                   std::int64_t newParentId);

struct TreeNode {
  std::int64_t deptId = 0;
  std::int64_t parentId = 0;
  std::string deptName;
};

// Nested nodes {deptId, deptName, children}, keeping the given order within
// each level. A node whose parent is not in the list becomes a root, so no
// department drops out of the tree.
nlohmann::json build_tree(const std::vector<TreeNode>& nodes);

}  // namespace lanxi::system::dept
