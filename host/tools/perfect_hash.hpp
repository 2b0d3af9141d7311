#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lanxi::assetpack {

// A minimal perfect hash over a set of distinct keys (hash and displace): key i lands in
// slot `slot_of_key[i]`, found at run time by lanxi::store::find with the same seed and
// displacements.
struct PerfectHash {
  std::uint64_t seed = 0;
  std::vector<std::uint32_t> displacements;
  std::vector<std::uint32_t> slot_of_key;
};

// Nullopt only if no seed tried separates the keys (duplicate keys, in practice).
std::optional<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys);

}  // namespace lanxi::assetpack
