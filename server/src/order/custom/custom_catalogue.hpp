// The custom lens products a store can order: the titles of the client's fixed product list.
#pragma once

#include <span>
#include <string_view>

namespace lanxi::order::custom {

// Every product title, in the order of the client's list (web/src/views/order/customLensOrder/
// products.ts, which must change together with this one).
std::span<const std::string_view> productTitles();

bool isCatalogueProduct(std::string_view title);

}  // namespace lanxi::order::custom
