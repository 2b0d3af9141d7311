/*
 * Decides which row actions a caller gets on one order, from the rights and facts passed in alone.
 * Each right is first narrowed by department, then combined with the order's status or shipping
 * state.
 */
#include "order/shared/order_actions.hpp"

#include <algorithm>

#include "order/shared/status_machine.hpp"

namespace lanxi::order {

std::vector<std::string_view> orderActions(const OrderRights& rights, const OrderFacts& order) {
  const bool pending = order.status == status::kPending;
  const bool rejected = order.status == status::kRejected;
  const bool ownStore = order.deptId == rights.deptId;
  const bool mayEdit = rights.superAdmin || (rights.edit && ownStore);
  const bool mayResubmit = rights.superAdmin || (rights.changeStatus && ownStore);
  const bool mayDelete = rights.superAdmin || (rights.remove && ownStore);
  // A caller of department 1 looking at an order of department 7 has ownStore false, so this can
  // hold while edit, resubmit, delete and receive need superAdmin.
  const bool mayReview =
      rights.superAdmin || (rights.changeStatus && rights.allDepartments && !ownStore);

  std::vector<std::string_view> actions;
  if (mayEdit && (pending || rejected)) actions.push_back(action::kUpdate);
  if (mayReview && pending) {
    actions.push_back(action::kConfirm);
    actions.push_back(action::kReject);
  }
  if (mayResubmit && rejected) actions.push_back(action::kResubmit);
  if (mayDelete && (pending || rejected)) actions.push_back(action::kDelete);
  const bool mayReceive = rights.superAdmin || (rights.receive && ownStore);
  // Receipt hangs on shipState alone; the status is not consulted.
  if (mayReceive && order.shipState == ship::kShipped) actions.push_back(action::kReceive);
  return actions;
}

bool hasAction(const std::vector<std::string_view>& actions, std::string_view key) {
  return std::find(actions.begin(), actions.end(), key) != actions.end();
}

}  // namespace lanxi::order
