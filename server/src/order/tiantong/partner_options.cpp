/*
 * Holds the option texts a partner lens parameter may take and classifies lens types by name.
 * buildRange prints the numeric lists, optionTable keeps them with the fixed ones by suffix from
 * first use on, and optionsFor hands out references into that table. Options are compared as text,
 * so the number of decimals is part of each value.
 */
#include "order/tiantong/partner_options.hpp"

#include <cmath>
#include <cstdio>
#include <map>

namespace lanxi::order::tiantong {
namespace {

std::vector<std::string> withFixed(std::vector<std::string> list,
                                   std::initializer_list<const char*> fixed) {
  for (const char* entry : fixed) list.emplace_back(entry);
  return list;
}

const std::map<std::string_view, std::vector<std::string>>& optionTable() {
  // The keys are views of literals, so they outlive the map. Reduction joins 15 steps from -4.00
  // to -0.50 with the eight B entries, 23 options in all.
  static const std::map<std::string_view, std::vector<std::string>> table{
      {"Ac", buildRange(39, 46, 0.25, 2)},
      {"Reduction", withFixed(buildRange(-4, -0.5, 0.25, 2), {"B0.25", "B0.50", "B0.75", "B1.00",
                                                              "B1.25", "B1.50", "B1.75", "B2.00"})},
      {"Diameter", buildRange(9.6, 11.8, 0.1, 1)},
      {"Toric", buildRange(0.25, 3, 0.25, 2)},
      {"Jessen", buildRange(0.25, 2, 0.25, 2)},
      {"Ozd", buildRange(5.2, 7, 0.1, 1)},
      {"DeltaAc", buildRange(0.5, 2, 0.25, 2)},
      {"Rcw", withFixed({}, {"+0.1mm", "+0.2mm", "-0.1mm", "-0.2mm"})},
      {"Pcw", withFixed({}, {"+0.1mm", "0.4mm", "-0.1mm"})},
      {"Rcr", withFixed({}, {"-2档", "-1档", "+1档", "+2档"})},
      {"Pcr", withFixed({}, {"-2档", "-1档", "+1档", "+2档"})},
      {"Ct", withFixed({}, {"0.22", "0.24", "0.26"})},
  };
  return table;
}

}  // namespace

std::vector<std::string> buildRange(double start, double end, double step, int decimals) {
  // Rounding keeps the last value when the division lands just beside a whole number: 9.6 to 11.8
  // in steps of 0.1 gives n = 22 and so 23 values.
  const long n = std::lround((end - start) / step);
  std::vector<std::string> values;
  for (long t = 0; t <= n; ++t) {
    char text[32];
    // Each value is computed from start, so rounding errors do not add up over the steps.
    std::snprintf(text, sizeof text, "%.*f", decimals, start + static_cast<double>(t) * step);
    values.emplace_back(text);
  }
  return values;
}

const std::vector<std::string>& lensTypes() {
  static const std::vector<std::string> types{"普通常规片", "普通环曲片",     "优化常规片",
                                              "优化环曲片", "增强离焦常规片", "增强离焦环曲片"};
  return types;
}

bool isNormalSeries(std::string_view t) { return t == "普通常规片" || t == "普通环曲片"; }
bool isOptimizedSeries(std::string_view t) { return t == "优化常规片" || t == "优化环曲片"; }
// Matches by ending and so covers the toric type of all three series.
bool isToricType(std::string_view t) { return t.ends_with("环曲片"); }

const std::vector<std::string>& optionsFor(std::string_view suffix) {
  // A static empty list lets an unknown suffix return a valid reference too.
  static const std::vector<std::string> none;
  const auto& table = optionTable();
  const auto found = table.find(suffix);
  return found == table.end() ? none : found->second;
}

}  // namespace lanxi::order::tiantong
