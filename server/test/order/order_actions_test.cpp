/*
 * Checks which actions are offered on an order for given rights, order status and owning
 * department. A table of cases compares the whole comma-joined list, so the sequence of the
 * actions counts as well as the choice. A second test walks the statuses of three order kinds and
 * asks the status machine whether it accepts the moves behind the offered actions.
 */
#include "order/shared/order_actions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "order/shared/status_machine.hpp"

namespace lanxi::order {
namespace {

// The rights carry the user's department and each case the order's; a store's own order is one
// where the two are equal.
constexpr std::int64_t kStore1 = 101;
constexpr std::int64_t kStore2 = 102;
constexpr std::int64_t kHeadOffice = 100;

// The seeded roles: a franchise store orders and corrects, a reviewer reviews and exports.
OrderRights store(OrderKind kind) {
  // The flags are positional and must follow the field order of OrderRights. The fourth is the
  // delete right: without it a rejected partner order offers update and resubmit but no delete.
  return {false, true, true, kind != OrderKind::Tiantong, false, kStore1};
}
OrderRights storeWithPartnerDelete() { return {false, true, true, true, false, kStore1}; }
// With the fifth flag set, another store's pending order offers confirm and reject, while the
// user's own still offers only update and delete.
OrderRights storeSeeingAll() { return {false, true, true, true, true, kStore1}; }
OrderRights reviewer() { return {false, false, true, false, true, kHeadOffice}; }
// Differs from reviewer() in the fifth flag alone. A pending order of store 101 then offers
// nothing, since this user belongs to department 100.
OrderRights reviewerOwnDeptScope() { return {false, false, true, false, false, kHeadOffice}; }
// Holds none of the single action rights: the first flag alone is enough for every action the
// status permits.
OrderRights admin() { return {true, false, false, false, true, kHeadOffice}; }
// Sees all departments but holds no right to act, so even an order of its own department offers
// nothing.
OrderRights viewer() { return {false, false, false, false, true, kStore1}; }

// Two actions "a" and "b" give "a,b"; no actions give "", which is how a case states that nothing
// is offered.
std::string joined(const std::vector<std::string_view>& actions) {
  std::string out;
  for (auto a : actions) out += (out.empty() ? "" : ",") + std::string(a);
  return out;
}

struct PolicyCase {
  const char* who;
  OrderRights rights;
  const char* status;
  std::int64_t orderDept;
  const char* expected;
};

class ActionsPolicyTest : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(ActionsPolicyTest, GrantsWhatRoleAndStatusAllow) {
  const PolicyCase& c = GetParam();
  EXPECT_EQ(joined(orderActions(c.rights, {c.status, c.orderDept})), c.expected)
      << c.who << " on a " << c.status << " order of department " << c.orderDept;
}

INSTANTIATE_TEST_SUITE_P(
    Roles, ActionsPolicyTest,
    ::testing::Values(
        PolicyCase{"store, own", store(OrderKind::Okglass), "pending", kStore1,
                   "update_btn,delete_btn"},
        PolicyCase{"store, own", store(OrderKind::Okglass), "rejected", kStore1,
                   "update_btn,resubmit_btn,delete_btn"},
        PolicyCase{"store, own", store(OrderKind::Okglass), "confirmed", kStore1, ""},
        PolicyCase{"store, own", store(OrderKind::Okglass), "deleted", kStore1, ""},
        // a store holding setStatus still never reviews, and never touches another store's order
        PolicyCase{"store, other store", store(OrderKind::Okglass), "pending", kStore2, ""},
        PolicyCase{"store, partner, no delete", store(OrderKind::Tiantong), "rejected", kStore1,
                   "update_btn,resubmit_btn"},
        PolicyCase{"store, partner delete", storeWithPartnerDelete(), "pending", kStore1,
                   "update_btn,delete_btn"},
        PolicyCase{"store seeing all stores", storeSeeingAll(), "pending", kStore2,
                   "confirm_btn,reject_btn"},
        PolicyCase{"store seeing all stores, own", storeSeeingAll(), "pending", kStore1,
                   "update_btn,delete_btn"},
        PolicyCase{"reviewer", reviewer(), "pending", kStore1, "confirm_btn,reject_btn"},
        PolicyCase{"reviewer limited to own department", reviewerOwnDeptScope(), "pending", kStore1,
                   ""},
        PolicyCase{"reviewer", reviewer(), "rejected", kStore1, ""},
        PolicyCase{"reviewer", reviewer(), "confirmed", kStore2, ""},
        PolicyCase{"reviewer, own department", reviewer(), "pending", kHeadOffice, ""},
        PolicyCase{"admin", admin(), "pending", kStore2,
                   "update_btn,confirm_btn,reject_btn,delete_btn"},
        PolicyCase{"admin", admin(), "rejected", kStore1, "update_btn,resubmit_btn,delete_btn"},
        PolicyCase{"admin", admin(), "confirmed", kStore1, ""},
        PolicyCase{"admin", admin(), "completed", kStore1, ""},
        PolicyCase{"no order rights", viewer(), "pending", kStore1, ""}));

// Whatever the rights, an action is only offered when the status machine would carry it out.
TEST(ActionsPolicy, NeverOffersAMoveTheMachineRefuses) {
  const std::vector<OrderRights> everyone{store(OrderKind::Okglass), storeWithPartnerDelete(),
                                          reviewer(), admin()};
  for (OrderKind kind : {OrderKind::Okglass, OrderKind::Custom, OrderKind::Tiantong}) {
    for (std::string_view from : kindStatuses(kind)) {
      for (const OrderRights& rights : everyone) {
        // The order belongs to kStore1, so the store rights are tried as its owner and the
        // reviewer's as an outsider.
        for (std::string_view key : orderActions(rights, {from, kStore1})) {
          if (key == action::kUpdate) continue;  // edit keeps the status
          for (std::string_view to : kindStatuses(kind)) {
            // Goes from an action back to its moves: for the confirm key, only targets that
            // actionForTarget maps to confirm are put to the status machine.
            if (actionForTarget(to) == key) {
              EXPECT_TRUE(moveAllowed(kind, from, to)) << key << " offered on " << from;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace lanxi::order
