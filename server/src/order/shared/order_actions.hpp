#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "order/shared/order_kind.hpp"

namespace lanxi::order {

namespace action {
inline constexpr std::string_view kUpdate = "update_btn";
inline constexpr std::string_view kConfirm = "confirm_btn";
inline constexpr std::string_view kReject = "reject_btn";
inline constexpr std::string_view kResubmit = "resubmit_btn";
inline constexpr std::string_view kDelete = "delete_btn";
inline constexpr std::string_view kReceive = "receive_btn";
}  // namespace action

// Where an order is between the maker and the store (the `ship_state` column).
namespace ship {
inline constexpr std::int64_t kNotShipped = 0;
inline constexpr std::int64_t kShipped = 1;
inline constexpr std::int64_t kReceived = 2;
}  // namespace ship

// What the caller's permissions allow on orders of one kind, independent of any order.
struct OrderRights {
  bool superAdmin = false;      // may do whatever the status allows, on every order it sees
  bool edit = false;            // holds the kind's edit operation
  bool changeStatus = false;    // holds the kind's setStatus operation
  bool remove = false;          // may delete: setStatus, or the partner kind's delete operation
  bool allDepartments = false;  // data scope "all": the caller works for head office
  std::int64_t deptId = 0;      // the caller's department (store)
  bool receive = false;         // holds the kind's receive operation
};

// The facts of one order the policy looks at.
struct OrderFacts {
  std::string_view status;
  std::int64_t deptId = 0;
  std::int64_t shipState = ship::kNotShipped;
};

// The row actions the caller may take on the order now, in the fixed order update, confirm,
// reject, resubmit, delete, receive:
// - the ordering store (caller in the order's department) corrects (edit), resubmits
//   (setStatus) and deletes (setStatus; partner orders: delete) its pending or rejected orders;
// - a reviewer (setStatus and the data scope of all departments) confirms and rejects pending
//   orders of other departments: a store, confined to its own orders, never reviews, and
//   nobody reviews the orders of the own department;
// - the ordering store (receive) confirms the receipt of its shipped orders;
// - the super administrator may take every action the status allows, on any order.
// Every action returned is a move the status machine allows.
std::vector<std::string_view> orderActions(const OrderRights& rights, const OrderFacts& order);

bool hasAction(const std::vector<std::string_view>& actions, std::string_view key);

}  // namespace lanxi::order
