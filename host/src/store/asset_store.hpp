#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace lanxi::store {

// One packed asset: its web path and where its Brotli stream lies in the table's blob.
struct Entry {
  std::string_view key;
  std::uint32_t offset;
  std::uint32_t compressed_size;
  std::uint32_t raw_size;
};

// A read-only table generated at build time: a minimal perfect hash over the keys
// (hash-and-displace), so a lookup is one hash, one probe and one comparison.
struct Table {
  std::span<const Entry> slots;
  std::span<const std::uint32_t> displacements;
  std::uint64_t seed;
  std::string_view blob;
};

// Decompressed bytes of one asset, owned by the caller.
struct Bytes {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;

  std::string_view view() const { return {reinterpret_cast<const char*>(data.get()), size}; }
};

// The entry stored under exactly `key`, or nullptr. Allocates nothing.
const Entry* find(const Table& table, std::string_view key) noexcept;

// The entry's compressed stream inside the table's blob.
std::string_view compressed_bytes(const Table& table, const Entry& entry) noexcept;

// Decompresses one entry into a fresh buffer; nullopt when the stream is damaged or
// does not decode to the recorded size.
std::optional<Bytes> decompress(const Table& table, const Entry& entry);

// Checks that every key sits in the slot its hash names and every stream lies inside the blob.
bool is_consistent(const Table& table) noexcept;

}  // namespace lanxi::store
