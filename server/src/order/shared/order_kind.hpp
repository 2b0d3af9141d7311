#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lanxi::order {

// The three order kinds share one life cycle and one list behaviour; what differs is the
// record, the statuses the server's operators may set and the partner kind's own delete.
enum class OrderKind { Okglass, Custom, Tiantong };

// "okglass", "custom" or "tiantong": the path segment under /api/v1/order/.
std::string_view kindName(OrderKind kind);
std::optional<OrderKind> kindFromName(std::string_view name);

// Table holding the kind's orders.
std::string_view kindTable(OrderKind kind);

// Route name of the kind's list page, whose grant also opens the list.
std::string_view kindListPage(OrderKind kind);

// Permission string of an operation of the kind, e.g. "api/v1/order/okglass/setStatus".
std::string kindPermission(OrderKind kind, std::string_view operation);

}  // namespace lanxi::order
