/*
 * Defines the fields of a partner order and checks a submitted one. validate looks at the customer
 * data first, then runs checkEye on each ordered eye and clearEye on one that is not; the first
 * failure ends the check with its text. It also changes the record, filling in empty yes/no
 * answers and emptying unused eye parameters, so the values to store are those left after it has
 * run.
 */
#include "order/tiantong/partner_record.hpp"

#include <algorithm>
#include <array>

#include "order/shared/field_checks.hpp"
#include "order/shared/number_rule.hpp"
#include "order/tiantong/partner_options.hpp"

namespace lanxi::order::tiantong {
namespace {

using T = FieldType;

// The arguments must be string literals, since keys, columns and labels are joined at compile
// time: "rightEye" and "Ac" become the key rightEyeAc. The last entry has no trailing comma; the
// one written after each use supplies it.
#define LANXI_EYE_FIELDS(Eye, eye, Name)                                              \
  FieldSpec{Eye "LensType", eye "_lens_type", Name "镜片类型", T::OptionalText},      \
      FieldSpec{Eye "Ac", eye "_ac", Name "配适弧AC", T::OptionalText},               \
      FieldSpec{Eye "Reduction", eye "_reduction", Name "降幅", T::OptionalText},     \
      FieldSpec{Eye "Diameter", eye "_diameter", Name "直径", T::OptionalText},       \
      FieldSpec{Eye "Toric", eye "_toric", Name "环曲量", T::OptionalText},           \
      FieldSpec{Eye "Jessen", eye "_jessen", Name "Jessen Factor", T::OptionalText},  \
      FieldSpec{Eye "Ozd", eye "_ozd", Name "光学区直径", T::OptionalText},           \
      FieldSpec{Eye "Rcw", eye "_rcw", Name "反转弧宽度", T::OptionalText},           \
      FieldSpec{Eye "Rcr", eye "_rcr", Name "反转弧曲率", T::OptionalText},           \
      FieldSpec{Eye "DeltaAc", eye "_delta_ac", Name "△AC", T::OptionalText},         \
      FieldSpec{Eye "Pcw", eye "_pcw", Name "周边弧宽度", T::OptionalText},           \
      FieldSpec{Eye "Pcr", eye "_pcr", Name "周边弧曲率", T::OptionalText},           \
      FieldSpec{Eye "FlatK", eye "_flat_k", Name "平K", T::OptionalText}, FieldSpec { \
    Eye "Ct", eye "_ct", Name "中心厚度", T::OptionalText                             \
  }

// Nine common fields and fourteen per eye, 37 in all. The eye prefixes matter beyond naming:
// checkEye builds its keys from them and clearEye selects fields by them.
constexpr std::array kFields{
    FieldSpec{"customerName", "customer_name", "客户姓名", T::Text},
    FieldSpec{"phone", "phone", "手机号", T::Text},
    FieldSpec{"gender", "gender", "性别", T::Text},
    FieldSpec{"age", "age", "年龄", T::Integer},
    FieldSpec{"directFitting", "direct_fitting", "直发验配机构", T::Text},
    FieldSpec{"carePackage", "care_package", "需要护理包", T::Text},
    FieldSpec{"notes", "notes", "备注", T::Text},
    FieldSpec{"hasRightEye", "has_right_eye", "右眼", T::Flag},
    FieldSpec{"hasLeftEye", "has_left_eye", "左眼", T::Flag},
    LANXI_EYE_FIELDS("rightEye", "right_eye", "右眼"),
    LANXI_EYE_FIELDS("leftEye", "left_eye", "左眼"),
};

#undef LANXI_EYE_FIELDS

// Display names of the parameters in refusals, by per-eye suffix.
struct Parameter {
  std::string_view suffix;
  std::string_view name;
};

// LensType is checked against lensTypes instead. FlatK is left out because it has no option list:
// optionsFor would return an empty one, and any filled-in value would be refused.
constexpr std::array kCheckedParameters{
    Parameter{"Ac", "配适弧AC"},          Parameter{"Reduction", "降幅"},
    Parameter{"Diameter", "直径"},        Parameter{"Toric", "环曲量"},
    Parameter{"Jessen", "Jessen Factor"}, Parameter{"Ozd", "光学区直径"},
    Parameter{"Rcw", "反转弧宽度"},       Parameter{"Rcr", "反转弧曲率"},
    Parameter{"DeltaAc", "△AC"},          Parameter{"Pcw", "周边弧宽度"},
    Parameter{"Pcr", "周边弧曲率"},       Parameter{"Ct", "中心厚度"},
};

std::string eyeKey(std::string_view prefix, std::string_view suffix) {
  return std::string(prefix) + std::string(suffix);
}

// Checks one eye without changing it. The lens type comes first because the rules for Toric and
// Ozd depend on it; the option lists come last. prefix selects the record keys, while eye is only
// the label used in the refusal text.
std::optional<std::string> checkEye(const RecordValues& order, std::string_view prefix,
                                    std::string_view eye) {
  // Blank text counts as missing, but other text is returned with its spaces, so a padded option
  // fails the comparisons below.
  const auto value = [&](std::string_view suffix) {
    const std::string text = order.text(eyeKey(prefix, suffix));
    return isBlank(text) ? std::string() : text;
  };
  const auto missing = [&](std::string_view name) {
    return std::string(eye) + "参数「" + std::string(name) + "」不能为空";
  };
  const std::string lensType = value("LensType");
  if (lensType.empty()) return missing("镜片类型");
  const auto& types = lensTypes();
  if (std::find(types.begin(), types.end(), lensType) == types.end()) {
    return std::string(eye) + "参数「镜片类型」无效: " + lensType;
  }
  if (value("Ac").empty()) return missing("配适弧AC");
  if (value("Reduction").empty()) return missing("降幅");
  if (value("Diameter").empty()) return missing("直径");
  const bool toric = isToricType(lensType);
  if (toric && value("Toric").empty()) return missing("环曲量");
  if (!toric && !value("Toric").empty()) {
    return std::string(eye) + "参数「环曲量」只用于环曲片";
  }
  // The series decides about Ozd: optimized types need a value, normal types accept only an empty
  // one or 6.0, and the remaining types may leave it empty.
  if (isOptimizedSeries(lensType) && value("Ozd").empty()) {
    return std::string(eye) + "「光学区直径」不能为空（优化系列必填，范围 5.2~7.0）";
  }
  // The comparison is by text, so "6" or "6.00" is refused.
  if (isNormalSeries(lensType) && !value("Ozd").empty() && value("Ozd") != "6.0") {
    return std::string(eye) + "「光学区直径」普通系列固定为 6.0";
  }
  // A parameter still empty here is optional for this lens type and passes. An Ozd of "5.1" is
  // caught here, as its list starts at 5.2.
  for (const Parameter& parameter : kCheckedParameters) {
    const std::string text = value(parameter.suffix);
    const auto& options = optionsFor(parameter.suffix);
    if (!text.empty() && std::find(options.begin(), options.end(), text) == options.end()) {
      return std::string(eye) + "参数「" + std::string(parameter.name) +
             "」不在可选范围内: " + text;
    }
  }
  return std::nullopt;
}

void clearEye(RecordValues& order, std::string_view prefix) {
  for (const FieldSpec& field : order.fields()) {
    // hasRightEye and hasLeftEye do not begin with an eye prefix; the type test also keeps out a
    // flag that would.
    if (field.key.starts_with(prefix) && field.type != FieldType::Flag) order.clear(field.key);
  }
}

// A truly empty answer is written back as 否; text made of spaces is not empty and is refused.
std::optional<std::string> checkYesNo(RecordValues& order, std::string_view key,
                                      std::string_view label) {
  const std::string text = order.text(key);
  if (text.empty()) {
    order.setText(key, "否");
  } else if (text != "是" && text != "否") {
    return std::string(label) + "必须是「是」或「否」";
  }
  return std::nullopt;
}

}  // namespace

std::span<const FieldSpec> fields() { return kFields; }

// A refusal can come after the record was already changed, for instance by the yes/no defaults, so
// a refused record may differ from the one submitted.
std::optional<std::string> validate(RecordValues& order) {
  constexpr std::array<std::string_view, 1> name{"customerName"};
  if (auto refusal = checkRequired(order, name)) return refusal;
  if (auto refusal = checkPhone(order, "phone", "手机号")) return refusal;
  const std::string gender = order.text("gender");
  if (gender != "男" && gender != "女") return "性别必须是「男」或「女」";
  const auto age = order.number("age");
  // A missing age is told apart from one out of range, so each gets its own text.
  if (!age) return "年龄不能为空";
  if (!inRange(*age, 1, 120)) return "年龄必须在1到120之间";
  if (auto refusal = checkYesNo(order, "directFitting", "直发验配机构")) return refusal;
  if (auto refusal = checkYesNo(order, "carePackage", "需要护理包")) return refusal;

  const bool right = order.flag("hasRightEye");
  const bool left = order.flag("hasLeftEye");
  // Without this test both eyes would be cleared and an order with no lens data would pass.
  if (!right && !left) return "请至少填写一只眼睛的订单参数";
  if (right) {
    if (auto refusal = checkEye(order, "rightEye", "右眼")) return refusal;
  } else {
    // Parameters sent for an eye that is not ordered are dropped unchecked, without a refusal.
    clearEye(order, "rightEye");
  }
  if (left) {
    if (auto refusal = checkEye(order, "leftEye", "左眼")) return refusal;
  } else {
    clearEye(order, "leftEye");
  }
  return std::nullopt;
}

}  // namespace lanxi::order::tiantong
