/*
 * Checks each order kind's field table and validate function on plain JSON bodies, with no server
 * or database. A case merges a small patch into a base order that is valid for its kind; refusal
 * then reads the result into RecordValues, validates it and returns the refusal text, or "" if the
 * order is accepted. The cases are meaningful only while the base orders stay valid, which the
 * first case of each suite confirms. Two further tests look at what validate changes in the
 * values: the derived lens type and the emptied eye.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "order/custom/custom_record.hpp"
#include "order/okglass/okglass_record.hpp"
#include "order/tiantong/partner_record.hpp"

namespace lanxi::order {
namespace {

using nlohmann::json;

// Holds the two fields the AFD design requires, fk3Mm and afdInfo, and leaves out OZD and toric
// amount for the cases to add. The reduction is not -4, so adding an overcorrection alone is
// enough to be refused.
json afdOrder() {
  return {{"orderType", "afd"},
          {"customerName", "张三"},
          {"age", 12},
          {"phone", "13800001111"},
          {"shippingAddress", "杭州"},
          {"contactPerson", "李四"},
          {"eyeSide", "R"},
          {"fk3Mm", 42.1},
          {"reduction", -3.25},
          {"positioningArc", 42.25},
          {"orderDiameter", 10.6},
          {"afdInfo", "2档"}};
}

// Both eyes are ordered, each with just some of its fields, so the base order also shows that
// cylinder, PD and the like may be left out.
json customOrder() {
  return {{"productName", "控焦星-周边离焦"},
          {"productSeries", "1.60 MR-8"},
          {"refractiveIndex", 1.594},
          {"customerName", "王五"},
          {"phone", "15900002222"},
          {"shippingAddress", "宁波"},
          {"hasRightEye", true},
          {"hasLeftEye", true},
          {"rightEyeSphere", -2.5},
          {"leftEyeSphere", 1.25},
          {"rightEyeAxis", 90},
          {"leftEyeAdd", 0.5}};
}

// The eyes take different branches on purpose: the right is an optimized toric lens, which needs a
// toric value and its own OZD, while the left is a normal one, with no toric value and the fixed
// OZD of 6.0.
json partnerOrder() {
  return {{"customerName", "赵六"},
          {"phone", "18600003333"},
          {"gender", "女"},
          {"age", 10},
          {"hasRightEye", 1},
          {"hasLeftEye", 1},
          {"rightEyeLensType", "优化环曲片"},
          {"rightEyeAc", "42.25"},
          {"rightEyeReduction", "B0.50"},
          {"rightEyeDiameter", "10.6"},
          {"rightEyeToric", "1.50"},
          {"rightEyeOzd", "5.6"},
          {"leftEyeLensType", "普通常规片"},
          {"leftEyeAc", "39.00"},
          {"leftEyeReduction", "-2.00"},
          {"leftEyeDiameter", "11.8"},
          {"leftEyeOzd", "6.0"}};
}

// Repeats whole strings, so 50 times "王" is 50 characters but 150 bytes; the name limits below
// therefore fail if length is counted in bytes.
std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Works in two stages, either of which can refuse. read yields a text if the body does not fit the
// field table, otherwise the values; validate then yields a text or nothing. Both outcomes are
// flattened to one string, so a case need not say which stage refuses.
template <typename Validate>
std::string refusal(std::span<const FieldSpec> fields, const json& body, Validate validate) {
  auto read = RecordValues::read(fields, body);
  if (auto* text = std::get_if<std::string>(&read)) return *text;
  return validate(std::get<RecordValues>(read)).value_or("");
}

struct RefusalCase {
  const char* what;
  // A null in a merge patch removes the key, so nullptr tests a field that was not sent, while ""
  // tests one sent empty.
  json patch;            // merged into a valid order
  const char* expected;  // the refusal text; "" for an accepted order
};

class OkglassValidationTest : public ::testing::TestWithParam<RefusalCase> {};

// The text must match exactly and just one is returned, so a patch with two faults would make its
// case depend on the order of the checks.
TEST_P(OkglassValidationTest, EnforcesTheFormBounds) {
  json body = afdOrder();
  body.merge_patch(GetParam().patch);
  EXPECT_EQ(refusal(okglass::fields(), body, okglass::validate), GetParam().expected)
      << GetParam().what;
}

// Range and step are separate checks with separate texts: -4 is accepted, -4.25 is on a step but
// out of range, and -1.1 is in range but off the 0.25 step. Which fields are required depends on
// the design: AFD needs FK and a level, custom-fit ("high") needs OZD, and standard-fit ("norm")
// neither. An OZD that is sent is checked for the AFD base order too.
INSTANTIATE_TEST_SUITE_P(
    Cases, OkglassValidationTest,
    ::testing::Values(
        RefusalCase{"valid AFD order", json::object(), ""},
        RefusalCase{"reduction at the bound", {{"reduction", -4}}, ""},
        RefusalCase{"reduction below -4", {{"reduction", -4.25}}, "降幅必须在-4到-0.25之间"},
        RefusalCase{"reduction 0", {{"reduction", 0}}, "降幅必须在-4到-0.25之间"},
        RefusalCase{"reduction off step", {{"reduction", -1.1}}, "降幅步长必须为0.25"},
        RefusalCase{"positioning arc off step", {{"positioningArc", 42.3}}, "定位弧步长必须为0.25"},
        RefusalCase{
            "order diameter above", {{"orderDiameter", 11.7}}, "订片直径必须在9.6到11.6之间"},
        RefusalCase{"age 121", {{"age", 121}}, "年龄必须在0到120之间"},
        RefusalCase{"axis 181", {{"axis", 181}}, "轴位必须在0到180之间"},
        RefusalCase{"toric amount 3.25", {{"toricAmount", 3.25}}, "环曲量必须在0.5到3之间"},
        RefusalCase{"back vertex off step", {{"backVertexPower", 1.1}}, "后顶焦度步长必须为0.25"},
        RefusalCase{"ozd 7.1", {{"ozd", 7.1}}, "OZD必须在5.5到7.0之间"},
        RefusalCase{
            "overcorrection without -4", {{"overcorrection", -1}}, "过矫值仅在降幅为-4.00时可填写"},
        RefusalCase{"overcorrection with -4", {{"reduction", -4}, {"overcorrection", -1}}, ""},
        RefusalCase{"phone beginning 12",
                    {{"phone", "12800001111"}},
                    "联系电话格式不正确，请输入11位手机号码"},
        RefusalCase{"phone of 10 digits",
                    {{"phone", "1380000111"}},
                    "联系电话格式不正确，请输入11位手机号码"},
        RefusalCase{"blank name", {{"customerName", "  "}}, "客户姓名不能为空"},
        RefusalCase{"AFD without FK", {{"fk3Mm", nullptr}}, "3mmFK值不能为空"},
        RefusalCase{"AFD level 6", {{"afdInfo", "6档"}}, "AFD档位必须是 1档 到 5档 之一"},
        RefusalCase{
            "custom-fit without OZD", {{"orderType", "high"}, {"afdInfo", ""}}, "OZD不能为空"},
        RefusalCase{"standard-fit needs neither",
                    {{"orderType", "norm"}, {"fk3Mm", nullptr}, {"afdInfo", ""}},
                    ""},
        RefusalCase{
            "unknown design", {{"orderType", "rgp"}}, "订单类型无效，必须是 afd、high 或 norm"},
        RefusalCase{"eye X", {{"eyeSide", "X"}}, "眼别必须是 R（右眼）或 L（左眼）"},
        RefusalCase{"number as text", {{"sphere", "-1.00"}}, "球镜(SPH)必须是有效的数值"}));

// The design gives the name and a toric amount adds 环曲 to it, so "afd" with 1.25 becomes AFD环曲片
// and without it AFD片.
TEST(OkglassValidation, DerivesTheLensTypeFromDesignAndToricAmount) {
  struct Case {
    const char* design;
    json toric;
    const char* lens;
  };
  for (const Case& c : {Case{"afd", 1.25, "AFD环曲片"}, Case{"afd", nullptr, "AFD片"},
                        Case{"high", 0.5, "高定环曲片"}, Case{"norm", 2.75, "标定环曲片"},
                        Case{"norm", nullptr, "标定片"}}) {
    json body = afdOrder();
    // The OZD is there because "high" is refused without one. The client's lensType has to be
    // overwritten, and a null toric amount leaves the field out.
    body.merge_patch({{"orderType", c.design},
                      {"toricAmount", c.toric},
                      {"ozd", 6},
                      {"lensType", "client value"}});
    auto values = std::get<RecordValues>(RecordValues::read(okglass::fields(), body));
    // validate returns a text on refusal, so an empty result means accepted. It changes values in
    // place, which is why lensType is read after the call.
    ASSERT_FALSE(okglass::validate(values)) << c.design;
    EXPECT_EQ(values.text("lensType"), c.lens);
  }
}

class CustomValidationTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CustomValidationTest, EnforcesTheDialogBounds) {
  json body = customOrder();
  body.merge_patch(GetParam().patch);
  EXPECT_EQ(refusal(custom::fields(), body, custom::validate), GetParam().expected)
      << GetParam().what;
}

// Name length counts characters: 1 and 51 are refused, 50 is accepted. The axis must be whole, so
// 12.5 fails although it lies in range, and 31.2 is off the PD's step of 0.5. A left sphere of 99
// passes when the left eye is not ordered, because that eye's values are not held to the bounds.
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomValidationTest,
    ::testing::Values(
        RefusalCase{"valid order", json::object(), ""},
        RefusalCase{"name of one character",
                    {{"customerName", "王"}},
                    "客户姓名长度必须在 2 到 50 个字符之间"},
        RefusalCase{"name of 51 characters",
                    {{"customerName", repeat("王", 51)}},
                    "客户姓名长度必须在 2 到 50 个字符之间"},
        RefusalCase{"name of 50 characters", {{"customerName", repeat("王", 50)}}, ""},
        RefusalCase{
            "refractive index 1.8", {{"refractiveIndex", 1.8}}, "折射率必须在1.50到1.74之间"},
        RefusalCase{
            "no eye", {{"hasRightEye", false}, {"hasLeftEye", false}}, "请至少选择左眼或右眼"},
        RefusalCase{
            "sphere -22.25", {{"rightEyeSphere", -22.25}}, "右眼球镜(SPH)必须在-22到+25之间"},
        RefusalCase{"cylinder off step", {{"leftEyeCylinder", 1.1}}, "左眼柱镜(CYL)步长必须为0.25"},
        RefusalCase{"axis with fraction", {{"rightEyeAxis", 12.5}}, "右眼轴向(AXIS)必须是整数"},
        RefusalCase{"pd off step", {{"leftEyePd", 31.2}}, "左眼瞳距(PD)步长必须为0.5"},
        RefusalCase{"add 0.25", {{"leftEyeAdd", 0.25}}, "左眼ADD值必须在+0.50到+3.50之间"},
        RefusalCase{
            "out-of-range eye not ordered", {{"hasLeftEye", false}, {"leftEyeSphere", 99}}, ""},
        RefusalCase{"flag as text", {{"hasRightEye", "yes"}}, "包含右眼必须是 1 或 0"}));

// Leftover input for an eye that was unticked must not reach the stored order.
TEST(CustomValidation, EmptiesTheEyeThatIsNotOrdered) {
  json body = customOrder();
  // The channel is added so that a text field is checked along with the numeric sphere already in
  // the base order.
  body.merge_patch({{"hasRightEye", false}, {"rightEyeChannel", "14mm"}});
  auto values = std::get<RecordValues>(RecordValues::read(custom::fields(), body));
  ASSERT_FALSE(custom::validate(values));
  EXPECT_FALSE(values.isSet("rightEyeSphere"));
  EXPECT_FALSE(values.isSet("rightEyeChannel"));
  EXPECT_TRUE(values.isSet("leftEyeSphere"));
}

class PartnerValidationTest : public ::testing::TestWithParam<RefusalCase> {};

// Most lens parameters here are texts compared with fixed lists, so the refusals quote the value
// as it was sent.
TEST_P(PartnerValidationTest, EnforcesTheParameterTables) {
  json body = partnerOrder();
  body.merge_patch(GetParam().patch);
  EXPECT_EQ(refusal(tiantong::fields(), body, tiantong::validate), GetParam().expected)
      << GetParam().what;
}

// Whether a parameter is needed depends on the lens type: a toric type needs the toric amount, the
// optimized series needs an OZD, and the normal series accepts just 6.0, so 5.6 is refused there.
// Age starts at 1 for this kind, where OK-lens orders allow 0. In the last case the right eye is
// switched off and its AC of "1" is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, PartnerValidationTest,
    ::testing::Values(
        RefusalCase{"valid order", json::object(), ""},
        RefusalCase{"missing AC", {{"rightEyeAc", nullptr}}, "右眼参数「配适弧AC」不能为空"},
        RefusalCase{
            "toric type without toric", {{"rightEyeToric", ""}}, "右眼参数「环曲量」不能为空"},
        RefusalCase{"optimized without OZD",
                    {{"rightEyeOzd", nullptr}},
                    "右眼「光学区直径」不能为空（优化系列必填，范围 5.2~7.0）"},
        RefusalCase{"positive reduction",
                    {{"leftEyeReduction", "0.25"}},
                    "左眼参数「降幅」不在可选范围内: 0.25"},
        RefusalCase{"AC off the list",
                    {{"leftEyeAc", "46.25"}},
                    "左眼参数「配适弧AC」不在可选范围内: 46.25"},
        RefusalCase{"unknown lens type",
                    {{"leftEyeLensType", "普通片"}},
                    "左眼参数「镜片类型」无效: 普通片"},
        RefusalCase{
            "normal series OZD", {{"leftEyeOzd", "5.6"}}, "左眼「光学区直径」普通系列固定为 6.0"},
        RefusalCase{"age 0", {{"age", 0}}, "年龄必须在1到120之间"},
        RefusalCase{"gender", {{"gender", ""}}, "性别必须是「男」或「女」"},
        RefusalCase{"phone beginning 12",
                    {{"phone", "12600003333"}},
                    "手机号格式不正确，请输入11位手机号码"},
        RefusalCase{
            "no eye", {{"hasRightEye", 0}, {"hasLeftEye", 0}}, "请至少填写一只眼睛的订单参数"},
        RefusalCase{
            "only left eye, right ignored", {{"hasRightEye", 0}, {"rightEyeAc", "1"}}, ""}));

}  // namespace
}  // namespace lanxi::order
