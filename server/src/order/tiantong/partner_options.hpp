#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lanxi::order::tiantong {

// The partner lens tables: lens types, the series they belong to and every option a lens
// parameter may take, each option exactly as the order form offers and stores it.
const std::vector<std::string>& lensTypes();
bool isNormalSeries(std::string_view lensType);
bool isOptimizedSeries(std::string_view lensType);
bool isToricType(std::string_view lensType);

// Options of one parameter by its per-eye suffix ("Ac", "Reduction", …); empty for a
// parameter without a fixed list (flat K).
const std::vector<std::string>& optionsFor(std::string_view suffix);

// "start + t × step" for t = 0…n, written with `decimals` decimals; both ends included.
std::vector<std::string> buildRange(double start, double end, double step, int decimals);

}  // namespace lanxi::order::tiantong
