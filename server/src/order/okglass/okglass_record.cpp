/*
 * Defines the fields, bounds and validation of an OK-lens order, which covers one eye and follows
 * one of three designs. validate() finds the design first, because it decides which further fields
 * are required and which lens name is stored. The checks stop at the first refusal, and the record
 * is changed only after all of them pass. orderNumberMatchesEye() ties the last digit of the order
 * number to the eye.
 */
#include "order/okglass/okglass_record.hpp"

#include <array>

#include "order/shared/number_rule.hpp"

namespace lanxi::order::okglass {
namespace {

using T = FieldType;

// lensType is among the fields read from a request, but validate() replaces whatever was sent.
constexpr std::array kFields{
    FieldSpec{"shippingAddress", "shipping_address", "收件地址", T::Text},
    FieldSpec{"contactPerson", "contact_person", "联系人", T::Text},
    FieldSpec{"phone", "phone", "联系电话", T::Text},
    FieldSpec{"orderType", "order_type", "订单类型", T::Text},
    FieldSpec{"customerName", "customer_name", "客户姓名", T::Text},
    FieldSpec{"age", "age", "年龄", T::Number},
    FieldSpec{"eyeSide", "eye_side", "眼别", T::Text},
    FieldSpec{"sphere", "sphere", "球镜(SPH)", T::Number},
    FieldSpec{"cylinder", "cylinder", "散光(CYL)", T::Number},
    FieldSpec{"axis", "axis", "轴位(AXIS)", T::Number},
    FieldSpec{"horizontalCurvature", "horizontal_curvature", "水平曲率", T::Number},
    FieldSpec{"verticalCurvature", "vertical_curvature", "垂直曲率", T::Number},
    FieldSpec{"cornealDiameter", "corneal_diameter", "角膜直径", T::Number},
    FieldSpec{"fk3Mm", "fk3_mm", "3mmFK值", T::Number},
    FieldSpec{"reduction", "reduction", "降幅", T::Number},
    FieldSpec{"positioningArc", "positioning_arc", "定位弧", T::Number},
    FieldSpec{"orderDiameter", "order_diameter", "订片直径", T::Number},
    FieldSpec{"overcorrection", "overcorrection", "过矫值", T::Number},
    FieldSpec{"backVertexPower", "back_vertex_power", "后顶焦度", T::Number},
    FieldSpec{"toricAmount", "toric_amount", "环曲量", T::Number},
    FieldSpec{"ozd", "ozd", "OZD", T::Number},
    FieldSpec{"bcr", "bcr", "BCR", T::Number},
    FieldSpec{"rcw", "rcw", "RCW", T::Number},
    FieldSpec{"rcr", "rcr", "RCR", T::Number},
    FieldSpec{"acw", "acw", "ACW", T::Number},
    FieldSpec{"acr", "acr", "ACR", T::Number},
    FieldSpec{"deltaAc", "delta_ac", "ΔAC", T::Number},
    FieldSpec{"pcw", "pcw", "PCW", T::Number},
    FieldSpec{"pcr", "pcr", "PCR", T::Number},
    FieldSpec{"afdInfo", "afd_info", "AFD档位", T::Text},
    FieldSpec{"lensType", "lens_type", "镜片类型", T::Text},
    FieldSpec{"notes", "notes", "备注", T::Text},
    FieldSpec{"orderDate", "order_date", "订单日期", T::Text},
};

// The reduction may go from −4.00 to −0.25: the form's rule stops values above −0.25 and its
// range check values below −4.
constexpr std::array kNumberRules{
    NumberRule{"age", "年龄", 0, 120, 0, "0", "120", ""},
    NumberRule{"axis", "轴位", 0, 180, 0, "0", "180", ""},
    NumberRule{"reduction", "降幅", -4, -0.25, 0.25, "-4", "-0.25", "0.25"},
    NumberRule{"positioningArc", "定位弧", 38, 48, 0.25, "38", "48", "0.25"},
    NumberRule{"orderDiameter", "订片直径", 9.6, 11.6, 0, "9.6", "11.6", ""},
    NumberRule{"overcorrection", "过矫值", -6, -0.25, 0.25, "-6", "-0.25", "0.25"},
    NumberRule{"backVertexPower", "后顶焦度", -5, 1.5, 0.25, "-5", "1.5", "0.25"},
    NumberRule{"toricAmount", "环曲量", 0.5, 3, 0.25, "0.5", "3", "0.25"},
    NumberRule{"ozd", "OZD", 5.5, 7, 0, "5.5", "7.0", ""},
};

// `key` is the value of orderType; the two names are the lens types without and with a toric
// amount.
struct Design {
  std::string_view key;
  std::string_view plainLens;
  std::string_view toricLens;
};

// A new design needs more than an entry here: validate() compares keys by name for the extra
// required fields and lists them in its refusal text.
constexpr std::array kDesigns{
    Design{"afd", "AFD片", "AFD环曲片"},
    Design{"high", "高定片", "高定环曲片"},
    Design{"norm", "标定片", "标定环曲片"},
};

constexpr std::array<std::string_view, 5> kAfdLevels{"1档", "2档", "3档", "4档", "5档"};

// Required for each design; validate() adds fk3Mm and afdInfo for afd, and ozd for high.
constexpr std::array<std::string_view, 9> kRequiredAlways{
    "customerName", "age",       "phone",          "shippingAddress", "contactPerson",
    "eyeSide",      "reduction", "positioningArc", "orderDiameter"};

// The pointer leads into a constant table, so it stays valid and nobody frees it. An unknown key
// gives null, which the caller must check.
const Design* findDesign(std::string_view key) {
  for (const Design& design : kDesigns) {
    if (design.key == key) return &design;
  }
  return nullptr;
}

}  // namespace

std::span<const FieldSpec> fields() { return kFields; }

std::optional<std::string> validate(RecordValues& order) {
  // Must come first, as the later steps use the design without another null check.
  const Design* design = findDesign(order.text("orderType"));
  if (design == nullptr) return "订单类型无效，必须是 afd、high 或 norm";
  if (auto refusal = checkRequired(order, kRequiredAlways)) return refusal;
  if (auto refusal = checkPhone(order, "phone", "联系电话")) return refusal;
  const std::string eye = order.text("eyeSide");
  // Exactly these two values may pass, because orderNumberMatchesEye() treats everything other
  // than "L" as the right eye.
  if (eye != "R" && eye != "L") return "眼别必须是 R（右眼）或 L（左眼）";

  if (design->key == "afd") {
    constexpr std::array<std::string_view, 2> afdRequired{"fk3Mm", "afdInfo"};
    if (auto refusal = checkRequired(order, afdRequired)) return refusal;
  }
  if (design->key == "high") {
    constexpr std::array<std::string_view, 1> highRequired{"ozd"};
    if (auto refusal = checkRequired(order, highRequired)) return refusal;
  }
  // Applies to any design: high and norm may leave the level out, but a level that is given must
  // be one of the five texts, exactly as written.
  if (order.isSet("afdInfo")) {
    const std::string level = order.text("afdInfo");
    bool known = false;
    for (std::string_view candidate : kAfdLevels) known = known || candidate == level;
    if (!known) return "AFD档位必须是 1档 到 5档 之一";
  }
  // Runs before the overcorrection check, so the reduction is known to lie within its range there.
  if (auto refusal = checkNumbers(order, kNumberRules)) return refusal;
  // The form opens the overcorrection only while the reduction is exactly −4.00.
  const auto reduction = order.number("reduction");
  // The small margin absorbs floating-point rounding. With the lower bound of -4 already checked,
  // -4.00 passes and the next step, -3.75, is refused.
  if (order.isSet("overcorrection") && !(reduction && *reduction <= -4 + 1e-9)) {
    return "过矫值仅在降幅为-4.00时可填写";
  }

  // Done last, so a refused order keeps the value it came with. For afd, a toric amount of 1.25
  // gives "AFD环曲片" and an unset one "AFD片".
  order.setText("lensType",
                std::string(order.isSet("toricAmount") ? design->toricLens : design->plainLens));
  return std::nullopt;
}

bool orderNumberMatchesEye(std::string_view orderId, std::string_view eyeSide) {
  // back() on an empty view is undefined, so an empty number is answered first and never matches.
  if (orderId.empty()) return false;
  return orderId.back() == (eyeSide == "L" ? '1' : '0');
}

}  // namespace lanxi::order::okglass
