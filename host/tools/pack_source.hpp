#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "perfect_hash.hpp"

namespace lanxi::assetpack {

struct PackedAsset {
  std::string key;
  std::string compressed;
  std::uint32_t raw_size = 0;
};

// C++ source defining `const lanxi::store::Table lanxi::store::generated::<symbol>` over the
// assets, each placed in the slot the perfect hash gives it.
std::string table_source(const std::vector<PackedAsset>& assets, const PerfectHash& hash,
                         const std::string& symbol);

}  // namespace lanxi::assetpack
