/*
 * Computes the numbers that lead from an asset key to its slot. key_hash runs once per key;
 * bucket_of uses the result to choose a displacement, and slot_of mixes both into the slot index.
 * The 64-bit arithmetic is unsigned and wraps.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace lanxi::store {

// Shared by the build-time table generator and the run-time lookup: both must agree bit for bit.
constexpr std::uint64_t mix64(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

constexpr std::uint64_t key_hash(std::string_view key, std::uint64_t seed) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ seed;
  for (const char c : key) {
    // Where char is signed, a byte such as 0xE9 would otherwise be sign-extended and change the
    // upper bits too, making the hash depend on the compiler.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return mix64(h);
}

constexpr std::uint32_t bucket_of(std::uint64_t hash, std::uint32_t bucket_count) {
  return static_cast<std::uint32_t>((hash >> 32) % bucket_count);
}

constexpr std::uint32_t slot_of(std::uint64_t hash, std::uint32_t displacement,
                                std::uint32_t slot_count) {
  return static_cast<std::uint32_t>(mix64(hash + displacement * 0x9e3779b97f4a7c15ULL) %
                                    slot_count);
}

}  // namespace lanxi::store
