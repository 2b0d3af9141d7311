#pragma once

#include <optional>
#include <span>
#include <string>

#include "order/shared/order_record.hpp"

namespace lanxi::order::okglass {

// The fields of an OkglassOrder a store writes (server-owned fields are not among them).
std::span<const FieldSpec> fields();

// Checks the order with the bounds of the design's form and derives `lensType` from the
// design and the toric amount. Returns the refusal text, naming the field, or nothing.
std::optional<std::string> validate(RecordValues& order);

// The order number the form derives: base number followed by 0 (right eye) or 1 (left eye).
bool orderNumberMatchesEye(std::string_view orderId, std::string_view eyeSide);

}  // namespace lanxi::order::okglass
