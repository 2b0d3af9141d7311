/*
 * Works out the department hierarchy purely in memory, without touching the database. One function
 * climbs from a proposed parent towards the top; the other groups nodes by parent and then
 * descends from the roots. Both remember the ids they have met, so looped data cannot keep them
 * running.
 */
#include "system/dept/dept_tree.hpp"

#include <set>
#include <unordered_map>

namespace lanxi::system::dept {

bool creates_cycle(const std::map<std::int64_t, std::int64_t>& parentOf, std::int64_t deptId,
                   std::int64_t newParentId) {
  std::set<std::int64_t> visited;
  // Climbs until the top level, 0. With 4 below 3 below 2, moving 2 under 4 visits 4, 3, 2 and
  // reports a cycle.
  for (std::int64_t current = newParentId; current != 0;) {
    if (current == deptId) return true;
    // A loop already stored elsewhere must not hang the walk.
    if (!visited.insert(current).second) return true;
    const auto parent = parentOf.find(current);
    // An unknown parent ends the climb without a cycle; the caller has to check that it exists.
    if (parent == parentOf.end()) return false;
    current = parent->second;
  }
  return false;
}

namespace {

nlohmann::json subtree(const TreeNode& node,
                       const std::unordered_map<std::int64_t, std::vector<const TreeNode*>>& kids,
                       std::set<std::int64_t>& placed) {
  // Marked before descending, so a child that leads back here is skipped.
  placed.insert(node.deptId);
  nlohmann::json children = nlohmann::json::array();
  if (const auto found = kids.find(node.deptId); found != kids.end()) {
    for (const TreeNode* child : found->second) {
      if (!placed.contains(child->deptId)) children.push_back(subtree(*child, kids, placed));
    }
  }
  return {{"deptId", node.deptId}, {"deptName", node.deptName}, {"children", children}};
}

}  // namespace

nlohmann::json build_tree(const std::vector<TreeNode>& nodes) {
  std::set<std::int64_t> known;
  for (const TreeNode& node : nodes) known.insert(node.deptId);
  // Holds pointers into nodes, which must therefore stay unchanged while the tree is built.
  std::unordered_map<std::int64_t, std::vector<const TreeNode*>> kids;
  std::vector<const TreeNode*> roots;
  for (const TreeNode& node : nodes) {
    // A node that names itself as parent counts as having none and becomes a root.
    const bool hasParent =
        node.parentId != 0 && node.parentId != node.deptId && known.contains(node.parentId);
    (hasParent ? kids[node.parentId] : roots).push_back(&node);
  }
  std::set<std::int64_t> placed;
  nlohmann::json tree = nlohmann::json::array();
  for (const TreeNode* root : roots) tree.push_back(subtree(*root, kids, placed));
  return tree;
}

}  // namespace lanxi::system::dept
