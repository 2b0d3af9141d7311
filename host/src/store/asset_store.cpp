/*
 * Looks up assets in a generated hash table and unpacks their Brotli streams. A key's hash picks a
 * bucket, the bucket's displacement picks one slot, and the entry there names the slice of the
 * blob that decompress expands. The table is only read.
 */
#include "store/asset_store.hpp"

#include <brotli/decode.h>

#include "store/key_hash.hpp"

namespace lanxi::store {

namespace {

std::size_t slot_index(const Table& table, std::string_view key) noexcept {
  const std::uint64_t hash = key_hash(key, table.seed);
  const auto buckets = static_cast<std::uint32_t>(table.displacements.size());
  const auto slots = static_cast<std::uint32_t>(table.slots.size());
  return slot_of(hash, table.displacements[bucket_of(hash, buckets)], slots);
}

}  // namespace

const Entry* find(const Table& table, std::string_view key) noexcept {
  if (table.slots.empty() || table.displacements.empty()) return nullptr;
  const Entry& entry = table.slots[slot_index(table, key)];
  // An unknown key lands on some slot too, so only the full comparison tells a hit from a miss.
  return entry.key == key ? &entry : nullptr;
}

std::string_view compressed_bytes(const Table& table, const Entry& entry) noexcept {
  return table.blob.substr(entry.offset, entry.compressed_size);
}

std::optional<Bytes> decompress(const Table& table, const Entry& entry) {
  const std::string_view input = compressed_bytes(table, entry);
  Bytes out;
  out.data = std::make_unique_for_overwrite<std::uint8_t[]>(entry.raw_size);
  // Goes in as the buffer's capacity and comes out as the bytes written: a longer stream fails in
  // the decoder, a shorter one at the size comparison.
  std::size_t decoded = entry.raw_size;
  const auto result = BrotliDecoderDecompress(
      input.size(), reinterpret_cast<const std::uint8_t*>(input.data()), &decoded, out.data.get());
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.raw_size) return std::nullopt;
  out.size = decoded;
  return out;
}

bool is_consistent(const Table& table) noexcept {
  for (std::size_t i = 0; i < table.slots.size(); ++i) {
    const Entry& entry = table.slots[i];
    // This also rejects duplicates: equal keys give one index, which cannot match two slots.
    if (slot_index(table, entry.key) != i) return false;
    // Subtracting avoids a 32-bit sum that wraps: offset 4294967290 plus size 10 would give 4.
    if (entry.offset > table.blob.size() ||
        entry.compressed_size > table.blob.size() - entry.offset) {
      return false;
    }
  }
  return true;
}

}  // namespace lanxi::store
