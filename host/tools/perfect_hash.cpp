/*
 * Builds a hash that gives each of n distinct keys its own slot among exactly n. Keys are hashed
 * with a seed and grouped into buckets, and each bucket then searches for a displacement that
 * sends all its keys to free slots. If one bucket finds none, the whole attempt is dropped and the
 * next seed is tried.
 */
#include "perfect_hash.hpp"

#include <algorithm>
#include <numeric>

#include "store/key_hash.hpp"

namespace lanxi::assetpack {

namespace {

constexpr std::uint32_t kKeysPerBucket = 3;
constexpr std::uint32_t kDisplacementLimit = 1U << 20;
constexpr int kSeedAttempts = 64;

// Finds displacements for every bucket, largest buckets first, or fails for this seed.
bool place_all(const std::vector<std::uint64_t>& hashes, std::uint32_t bucket_count,
               PerfectHash& result) {
  const auto slot_count = static_cast<std::uint32_t>(hashes.size());
  std::vector<std::vector<std::uint32_t>> buckets(bucket_count);
  for (std::uint32_t i = 0; i < slot_count; ++i) {
    buckets[store::bucket_of(hashes[i], bucket_count)].push_back(i);
  }
  std::vector<std::uint32_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0U);
  // Large buckets are hardest to fit, so they go while most slots are free. The stable sort keeps
  // equal sizes in index order, which makes the result repeatable.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return buckets[a].size() > buckets[b].size();
  });

  std::vector<bool> taken(slot_count, false);
  result.displacements.assign(bucket_count, 0);
  result.slot_of_key.assign(slot_count, 0);
  std::vector<std::uint32_t> chosen;
  for (const std::uint32_t bucket : order) {
    const auto& members = buckets[bucket];
    // Buckets are sorted by size, so all the remaining ones are empty too and keep displacement 0.
    if (members.empty()) break;
    bool placed = false;
    for (std::uint32_t d = 0; d < kDisplacementLimit && !placed; ++d) {
      chosen.clear();
      placed = true;
      for (const std::uint32_t key : members) {
        const std::uint32_t slot = store::slot_of(hashes[key], d, slot_count);
        // `chosen` catches two keys of this bucket meeting in one slot; `taken` changes only once
        // the whole bucket fits, so a failed displacement leaves nothing to undo.
        if (taken[slot] || std::find(chosen.begin(), chosen.end(), slot) != chosen.end()) {
          placed = false;
          break;
        }
        chosen.push_back(slot);
      }
      if (placed) {
        result.displacements[bucket] = d;
        for (std::size_t k = 0; k < members.size(); ++k) {
          taken[chosen[k]] = true;
          result.slot_of_key[members[k]] = chosen[k];
        }
      }
    }
    if (!placed) return false;
  }
  return true;
}

}  // namespace

std::optional<PerfectHash> build_perfect_hash(const std::vector<std::string>& keys) {
  PerfectHash result;
  if (keys.empty()) return result;
  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  // Equal keys hash alike under every seed, so no search could separate them.
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return std::nullopt;
  // The added 1 keeps the count above zero: 2 keys give 1 bucket, 10 give 4.
  const auto bucket_count = static_cast<std::uint32_t>(keys.size() / kKeysPerBucket + 1);
  std::vector<std::uint64_t> hashes(keys.size());
  for (int attempt = 0; attempt < kSeedAttempts; ++attempt) {
    // Seeds depend only on the attempt number, so the same key list gives the same table on every
    // run.
    result.seed = store::mix64(static_cast<std::uint64_t>(attempt) + 1);
    for (std::size_t i = 0; i < keys.size(); ++i) hashes[i] = store::key_hash(keys[i], result.seed);
    if (place_all(hashes, bucket_count, result)) return result;
  }
  return std::nullopt;
}

}  // namespace lanxi::assetpack
