// Department cycles and the nested tree.
#include "system/dept/dept_tree.hpp"

#include <gtest/gtest.h>

namespace {

using lanxi::system::dept::build_tree;
using lanxi::system::dept::creates_cycle;
using lanxi::system::dept::TreeNode;

// 1 ─ 2 ─ 3 ─ 4, and 5 on its own.
const std::map<std::int64_t, std::int64_t> kChain = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 0}};

TEST(DeptCycle, RefusesOwnSubtreeAndAcceptsElsewhere) {
  struct Case {
    std::int64_t dept;
    std::int64_t parent;
    bool cycle;
  };
  const Case cases[] = {
      {2, 2, true},    // itself
      {2, 4, true},    // a grandchild
      {1, 3, true},    // deep below the root
      {3, 1, false},   // moving up
      {3, 5, false},   // another branch
      {4, 0, false},   // top level
      {5, 4, false},   // below a leaf of another tree
      {2, 99, false},  // unknown parent: not a cycle (existence is checked elsewhere)
  };
  for (const Case& c : cases) {
    EXPECT_EQ(creates_cycle(kChain, c.dept, c.parent), c.cycle) << c.dept << " under " << c.parent;
  }
}

TEST(DeptCycle, StoredLoopDoesNotHang) {
  const std::map<std::int64_t, std::int64_t> loop = {{7, 8}, {8, 7}, {9, 0}};
  EXPECT_TRUE(creates_cycle(loop, 9, 7));
}

TEST(DeptTree, NestsChildrenInGivenOrderAndKeepsOrphans) {
  const std::vector<TreeNode> nodes = {
      {1, 0, "总部"}, {3, 1, "华东"}, {2, 1, "华北"}, {4, 3, "杭州店"}, {6, 42, "孤儿"}};
  const nlohmann::json tree = build_tree(nodes);
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree[0]["deptName"], "总部");
  ASSERT_EQ(tree[0]["children"].size(), 2u);
  EXPECT_EQ(tree[0]["children"][0]["deptId"], 3);
  EXPECT_EQ(tree[0]["children"][1]["deptId"], 2);
  EXPECT_EQ(tree[0]["children"][0]["children"][0]["deptName"], "杭州店");
  EXPECT_TRUE(tree[0]["children"][1]["children"].empty());
  EXPECT_EQ(tree[1]["deptId"], 6);
}

}  // namespace
