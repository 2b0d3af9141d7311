/*
 * Holds the fixed list of product titles in static storage, so the span handed out stays valid for
 * the whole run, and answers whether a text is one of them. Order validation relies on that answer
 * to refuse other product names.
 */
#include "order/custom/custom_catalogue.hpp"

#include <algorithm>
#include <array>

namespace lanxi::order::custom {
namespace {

using namespace std::string_view_literals;

constexpr std::array kTitles{
    "控焦星-对比度双效优化"sv,
    "控焦星-复合多点离焦"sv,
    "控焦星-雾视离焦双效"sv,
    "控焦星-周边离焦"sv,
    "控焦星-专业版周边离焦"sv,
    "平像宝-双面复合美薄远视"sv,
    "平像宝-斜视矫正"sv,
    "视清晰-多效手机镜"sv,
    "视清晰-清底防蓝光抗疲劳"sv,
    "视清晰-专业版抗疲劳"sv,
    "视清晰-抗疲劳"sv,
    "视清晰-非球面"sv,
    "视清晰-清底防蓝光"sv,
    "视清晰-新一代超韧膜层变色"sv,
    "视清晰-双面自由环曲面"sv,
    "视清晰-专业版双面自由环曲面"sv,
    "视清晰-无形双光"sv,
    "视清晰-双面复合美薄远视"sv,
    "视清晰-自由曲面标准版内渐进"sv,
    "视清晰-自由曲面室内专业版渐进"sv,
    "视清晰-自由曲面专业版渐进"sv,
    "视清晰-自由曲面智尊版渐进"sv,
};

}  // namespace

std::span<const std::string_view> productTitles() { return kTitles; }

// Compares whole titles byte for byte, so a different dash or an added space is no match.
bool isCatalogueProduct(std::string_view title) {
  return std::find(kTitles.begin(), kTitles.end(), title) != kTitles.end();
}

}  // namespace lanxi::order::custom
