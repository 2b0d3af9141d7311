#pragma once

#include <optional>
#include <span>
#include <string>

#include "order/shared/order_record.hpp"

namespace lanxi::order::custom {

// The fields of a CustomOrder a store writes (server-owned fields are not among them).
std::span<const FieldSpec> fields();

// Checks the order with the bounds of the order dialog and empties the fields of an eye that is
// not ordered. Returns the refusal text, naming the field, or nothing.
std::optional<std::string> validate(RecordValues& order);

}  // namespace lanxi::order::custom
