/*
 * Checks a record's values against rules and gives the first failure as a message for the user, or
 * nothing when all pass. The number check lets absent values through, so a field that must be
 * present also has to go through the required check.
 */
#include "order/shared/number_rule.hpp"

#include "order/shared/field_checks.hpp"

namespace lanxi::order {

std::optional<std::string> checkNumbers(const RecordValues& values,
                                        std::span<const NumberRule> rules) {
  for (const NumberRule& rule : rules) {
    const std::optional<double> value = values.number(rule.key);
    if (!value) continue;
    if (!inRange(*value, rule.min, rule.max)) {
      return std::string(rule.label) + "必须在" + std::string(rule.minText) + "到" +
             std::string(rule.maxText) + "之间";
    }
    // A step of 0 turns this check off and never reaches the division in onStep. Multiples count
    // from zero, not from `min`.
    if (rule.step > 0 && !onStep(*value, rule.step)) {
      return std::string(rule.label) + "步长必须为" + std::string(rule.stepText);
    }
  }
  return std::nullopt;
}

std::optional<std::string> checkRequired(const RecordValues& values,
                                         std::span<const std::string_view> keys) {
  for (std::string_view key : keys) {
    // A text of blanks is as empty as no text; numbers have no text.
    const std::string text = values.text(key);
    // A set number passes through its empty text; an unset key or a set text of spaces goes on to
    // the message.
    if (values.isSet(key) && (text.empty() || !isBlank(text))) continue;
    for (const FieldSpec& field : values.fields()) {
      if (field.key == key) return std::string(field.label) + "不能为空";
    }
  }
  return std::nullopt;
}

std::optional<std::string> checkPhone(const RecordValues& values, std::string_view key,
                                      std::string_view label) {
  const std::string phone = values.text(key);
  if (phone.empty()) return std::string(label) + "不能为空";
  if (!isMobilePhone(phone)) return std::string(label) + "格式不正确，请输入11位手机号码";
  return std::nullopt;
}

}  // namespace lanxi::order
