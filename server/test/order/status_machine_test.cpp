/*
 * Checks the rules for moving an order from one status to another, as a table of single moves per
 * order kind. Each row runs as its own test and puts the same move to moveAllowed and refuseMove,
 * which must agree. A separate test looks at the wording of a refusal.
 */
#include "order/shared/status_machine.hpp"

#include <gtest/gtest.h>

namespace lanxi::order {
namespace {

struct MoveCase {
  OrderKind kind;
  const char* from;
  const char* to;
  bool allowed;
};

class StatusMachineTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(StatusMachineTest, AllowsExactlyTheLifeCycleMoves) {
  const MoveCase& c = GetParam();
  EXPECT_EQ(moveAllowed(c.kind, c.from, c.to), c.allowed) << c.from << " -> " << c.to;
  // refuseMove must return a message exactly when the move is not allowed; a message on an allowed
  // move fails as well.
  EXPECT_EQ(refuseMove(c.kind, c.from, c.to).has_value(), !c.allowed);
}

constexpr auto OK = OrderKind::Okglass;
constexpr auto CU = OrderKind::Custom;
constexpr auto TT = OrderKind::Tiantong;

// The kind matters as much as the pair of statuses: confirmed to processing is allowed for Custom
// and refused for Okglass. Staying in place is no move either, as confirmed to confirmed shows. A
// new status or move needs rows for both its allowed and its refused directions.
INSTANTIATE_TEST_SUITE_P(
    Moves, StatusMachineTest,
    ::testing::Values(
        // confirm and reject only from pending
        MoveCase{OK, "pending", "confirmed", true}, MoveCase{OK, "pending", "rejected", true},
        MoveCase{OK, "rejected", "confirmed", false}, MoveCase{OK, "confirmed", "rejected", false},
        MoveCase{CU, "confirmed", "confirmed", false}, MoveCase{TT, "completed", "rejected", false},
        // resubmit only from rejected
        MoveCase{OK, "rejected", "pending", true}, MoveCase{OK, "confirmed", "pending", false},
        MoveCase{TT, "deleted", "pending", false},
        // delete from pending or rejected; nothing leaves deleted
        MoveCase{OK, "pending", "deleted", true}, MoveCase{CU, "rejected", "deleted", true},
        MoveCase{TT, "confirmed", "deleted", false}, MoveCase{OK, "deleted", "confirmed", false},
        // operator statuses come after confirmation, and only the kinds that know them
        MoveCase{OK, "confirmed", "completed", true}, MoveCase{OK, "pending", "completed", false},
        MoveCase{OK, "confirmed", "processing", false},
        MoveCase{TT, "confirmed", "cancelled", false},
        MoveCase{CU, "confirmed", "processing", true},
        MoveCase{CU, "processing", "completed", true},
        MoveCase{CU, "processing", "cancelled", true}, MoveCase{CU, "pending", "processing", false},
        MoveCase{CU, "completed", "cancelled", false}, MoveCase{CU, "cancelled", "pending", false},
        // unknown target
        MoveCase{OK, "pending", "archived", false}));

// The message must use the Chinese labels of the current and the target status, not the stored
// words confirmed and rejected. ASSERT comes first because the lines after it dereference the
// optional.
TEST(StatusMachine, RefusalNamesBothStatuses) {
  const auto refusal = refuseMove(OrderKind::Okglass, "confirmed", "rejected");
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->find("已确认"), std::string::npos);
  EXPECT_NE(refusal->find("已驳回"), std::string::npos);
}

}  // namespace
}  // namespace lanxi::order
