#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "order/shared/order_record.hpp"

namespace lanxi::order {

// Bounds of one numeric field as the order forms enforce them. Texts keep the forms' notation
// so that a refusal reads like the form's own message.
struct NumberRule {
  std::string_view key;
  std::string_view label;
  double min;
  double max;
  double step;  // 0: any value in range
  std::string_view minText;
  std::string_view maxText;
  std::string_view stepText;
};

// The refusal for the first value in `rules` that lies outside its bounds or off its step;
// unset values pass (whether they are required is checked separately).
std::optional<std::string> checkNumbers(const RecordValues& values,
                                        std::span<const NumberRule> rules);

// "{label}不能为空" for the first key in `keys` without a value.
std::optional<std::string> checkRequired(const RecordValues& values,
                                         std::span<const std::string_view> keys);

// The phone field: required, a mainland mobile number.
std::optional<std::string> checkPhone(const RecordValues& values, std::string_view key,
                                      std::string_view label);

}  // namespace lanxi::order
