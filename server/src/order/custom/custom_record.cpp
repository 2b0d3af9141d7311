/*
 * Defines which fields a custom lens order has and which values they may take. The field table
 * drives reading and storing, while the rule tables drive the number checks in validate. Both are
 * expanded from one macro per purpose, so the right and left eye cannot drift apart. The keys in
 * the rule tables must match those in the field table.
 */
#include "order/custom/custom_record.hpp"

#include <array>

#include "order/custom/custom_catalogue.hpp"
#include "order/shared/field_checks.hpp"
#include "order/shared/number_rule.hpp"
#include "util/text.hpp"

namespace lanxi::order::custom {
namespace {

using T = FieldType;

// Adjacent string literals join at compile time: "rightEye" "Sphere" gives the key rightEyeSphere
// and "right_eye" "_sphere" the column right_eye_sphere. The arguments must therefore be literals,
// not variables.
#define LANXI_EYE_FIELDS(Eye, eye, Name)                                              \
  FieldSpec{Eye "Sphere", eye "_sphere", Name "球镜(SPH)", T::Number},                \
      FieldSpec{Eye "Cylinder", eye "_cylinder", Name "柱镜(CYL)", T::Number},        \
      FieldSpec{Eye "Axis", eye "_axis", Name "轴向(AXIS)", T::Integer},              \
      FieldSpec{Eye "Pd", eye "_pd", Name "瞳距(PD)", T::Number},                     \
      FieldSpec{Eye "Ph", eye "_ph", Name "瞳高(PH)", T::Number},                     \
      FieldSpec{Eye "Add", eye "_add", Name "ADD值", T::Number},                      \
      FieldSpec{Eye "Channel", eye "_channel", Name "通道", T::OptionalText},         \
      FieldSpec{Eye "Prism", eye "_prism", Name "棱镜", T::OptionalText}, FieldSpec { \
    Eye "Param", eye "_param", Name "其他参数", T::OptionalText                       \
  }

constexpr std::array kFields{
    FieldSpec{"productName", "product_name", "产品名称", T::Text},
    FieldSpec{"productSeries", "product_series", "产品系列", T::Text},
    FieldSpec{"refractiveIndex", "refractive_index", "折射率", T::Number},
    FieldSpec{"shippingAddress", "shipping_address", "收件地址", T::Text},
    FieldSpec{"contactPerson", "contact_person", "联系人", T::Text},
    FieldSpec{"phone", "phone", "联系电话", T::Text},
    FieldSpec{"customerName", "customer_name", "客户姓名", T::Text},
    FieldSpec{"hasRightEye", "has_right_eye", "包含右眼", T::Flag},
    FieldSpec{"hasLeftEye", "has_left_eye", "包含左眼", T::Flag},
    LANXI_EYE_FIELDS("rightEye", "right_eye", "右眼"),
    LANXI_EYE_FIELDS("leftEye", "left_eye", "左眼"),
    FieldSpec{"notes", "notes", "备注", T::Text},
};

#undef LANXI_EYE_FIELDS

// Each bound appears twice, as a number and as text; change both together.
#define LANXI_EYE_RULES(Eye, Name)                                                      \
  NumberRule{Eye "Sphere", Name "球镜(SPH)", -22, 25, 0.25, "-22", "+25", "0.25"},      \
      NumberRule{Eye "Cylinder", Name "柱镜(CYL)", -6, 6, 0.25, "-6", "+6", "0.25"},    \
      NumberRule{Eye "Axis", Name "轴向(AXIS)", 0, 180, 1, "0", "180", "1"},            \
      NumberRule{Eye "Pd", Name "瞳距(PD)", 0, 50, 0.5, "0", "50", "0.5"},              \
      NumberRule{Eye "Ph", Name "瞳高(PH)", 0, 50, 0.5, "0", "50", "0.5"}, NumberRule { \
    Eye "Add", Name "ADD值", 0.5, 3.5, 0.25, "+0.50", "+3.50", "0.25"                   \
  }

// The rules are kept apart per eye so that validate can skip those of an eye that is not ordered.
constexpr std::array kRightEyeRules{LANXI_EYE_RULES("rightEye", "右眼")};
constexpr std::array kLeftEyeRules{LANXI_EYE_RULES("leftEye", "左眼")};

#undef LANXI_EYE_RULES

constexpr std::array kBaseRules{
    NumberRule{"refractiveIndex", "折射率", 1.5, 1.74, 0, "1.50", "1.74", ""},
};

constexpr std::array<std::string_view, 4> kRequired{"customerName", "phone", "shippingAddress",
                                                    "refractiveIndex"};

// Matches by key prefix, so a new field of an eye is cleared without a change here as long as its
// key starts with rightEye or leftEye. The flags hasRightEye and hasLeftEye start with "has" and
// keep their values.
void clearEye(RecordValues& order, std::string_view prefix) {
  for (const FieldSpec& field : order.fields()) {
    if (field.key.starts_with(prefix) && field.type != FieldType::Flag) order.clear(field.key);
  }
}

}  // namespace

std::span<const FieldSpec> fields() { return kFields; }

// Stops at the first refusal, so the order of the checks decides which message the user sees. The
// order may already be changed when a refusal comes: the right eye can be emptied before the left
// eye's numbers are refused.
std::optional<std::string> validate(RecordValues& order) {
  if (auto refusal = checkRequired(order, kRequired)) return refusal;
  // The product is chosen from the catalogue, never typed: any other text would reach the
  // list, the detail and the print sheet as it came.
  if (!isCatalogueProduct(order.text("productName"))) {
    return "产品不在订制片产品列表中，请从订制片下单选择产品";
  }
  // Counts characters, not bytes: a name of two Chinese characters takes six bytes in UTF-8 but
  // has length 2 and passes.
  const std::size_t nameLength = util::utf8_length(order.text("customerName"));
  if (nameLength < 2 || nameLength > 50) return "客户姓名长度必须在 2 到 50 个字符之间";
  if (auto refusal = checkPhone(order, "phone", "联系电话")) return refusal;
  if (auto refusal = checkNumbers(order, kBaseRules)) return refusal;

  const bool right = order.flag("hasRightEye");
  const bool left = order.flag("hasLeftEye");
  if (!right && !left) return "请至少选择左眼或右眼";
  if (right) {
    if (auto refusal = checkNumbers(order, kRightEyeRules)) return refusal;
  } else {
    // Values sent for an eye that is not ordered are dropped, not refused, so they are not stored
    // with the order.
    clearEye(order, "rightEye");
  }
  if (left) {
    if (auto refusal = checkNumbers(order, kLeftEyeRules)) return refusal;
  } else {
    clearEye(order, "leftEye");
  }
  return std::nullopt;
}

}  // namespace lanxi::order::custom
