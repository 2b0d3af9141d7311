#pragma once

#include <optional>
#include <span>
#include <string>

#include "order/shared/order_record.hpp"

namespace lanxi::order::tiantong {

// The fields of a PartnerOrder a store writes. `fittingInstitution` is not among them: the
// server takes it from the ordering store.
std::span<const FieldSpec> fields();

// Checks the order against the partner lens tables and empties the parameters of an eye that
// is not ordered. Returns the refusal text, naming the eye and the field, or nothing.
std::optional<std::string> validate(RecordValues& order);

}  // namespace lanxi::order::tiantong
