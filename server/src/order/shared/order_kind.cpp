/*
 * Maps each order kind to its fixed texts. The name is also what kindFromName searches by and what
 * kindPermission builds on, so changing it affects both.
 */
#include "order/shared/order_kind.hpp"

namespace lanxi::order {

std::string_view kindName(OrderKind kind) {
  switch (kind) {
    case OrderKind::Okglass:
      return "okglass";
    case OrderKind::Custom:
      return "custom";
    case OrderKind::Tiantong:
      return "tiantong";
  }
  return "";
}

std::optional<OrderKind> kindFromName(std::string_view name) {
  // A new kind must be added to this list too, or its name is not recognised. The match is exact,
  // including case.
  for (OrderKind kind : {OrderKind::Okglass, OrderKind::Custom, OrderKind::Tiantong}) {
    if (kindName(kind) == name) return kind;
  }
  return std::nullopt;
}

// Callers join this text straight into their SQL, so it must stay a fixed literal.
std::string_view kindTable(OrderKind kind) {
  switch (kind) {
    case OrderKind::Okglass:
      return "okglass_order";
    case OrderKind::Custom:
      return "custom_order";
    case OrderKind::Tiantong:
      return "tiantong_order";
  }
  return "";
}

std::string_view kindListPage(OrderKind kind) {
  switch (kind) {
    case OrderKind::Okglass:
      return "apiV1OrderList";
    case OrderKind::Custom:
      return "apiV1OrderCustomList";
    case OrderKind::Tiantong:
      return "apiV1OrderTiantongList";
  }
  return "";
}

std::string kindPermission(OrderKind kind, std::string_view operation) {
  // Custom with "edit" gives "api/v1/order/custom/edit".
  std::string permission = "api/v1/order/";
  permission += kindName(kind);
  permission += '/';
  permission += operation;
  return permission;
}

}  // namespace lanxi::order
