// assetpack: packs a web build folder into a C++ source holding a Brotli-compressed,
// perfect-hashed asset table.
//   assetpack --input DIR --output FILE.cpp --symbol NAME
#include <brotli/decode.h>
#include <brotli/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "pack_source.hpp"
#include "perfect_hash.hpp"

namespace fs = std::filesystem;
using lanxi::assetpack::PackedAsset;

namespace {

// One RFC 7932 stream: quality 11, window 2^24 (the large-window extension stays off).
constexpr int kQuality = 11;
constexpr int kWindowBits = 24;

// Binary mode keeps the bytes unchanged on every platform; an empty file gives an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string compress(const std::string& raw) {
  // The bound is 0 when it does not fit in size_t, hence the fallback. `size` carries the buffer's
  // capacity into the encoder and the stream's real length out, to which the buffer is then cut.
  std::size_t size = BrotliEncoderMaxCompressedSize(raw.size());
  if (size == 0) size = raw.size() + 1024;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(kQuality, kWindowBits, BROTLI_MODE_GENERIC, raw.size(),
                             reinterpret_cast<const std::uint8_t*>(raw.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

// Guards against a broken encoder or library mismatch: the stream must give the file back.
void check_round_trip(const std::string& raw, const std::string& compressed,
                      const std::string& key) {
  // The buffer has exactly the original size, so a stream that decodes to more does not report
  // success. The size is compared as well because the buffer starts zeroed: a lost tail of zero
  // bytes would still match by content.
  std::string back(raw.size(), '\0');
  std::size_t size = back.size();
  const auto result = BrotliDecoderDecompress(
      compressed.size(), reinterpret_cast<const std::uint8_t*>(compressed.data()), &size,
      reinterpret_cast<std::uint8_t*>(back.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != raw.size() || back != raw) {
    throw std::runtime_error("Brotli round trip failed for " + key);
  }
}

std::vector<PackedAsset> pack_folder(const fs::path& root) {
  std::vector<PackedAsset> assets;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    PackedAsset asset;
    // Keys are paths below the root with forward slashes: with root `dist`, `dist/js/app.js`
    // becomes `/js/app.js`.
    asset.key = "/" + fs::relative(item.path(), root).generic_string();
    const std::string raw = read_file(item.path());
    // Must come before the cast below, which would silently cut a larger size down to 32 bits.
    if (raw.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw std::runtime_error("asset too large: " + asset.key);
    }
    asset.raw_size = static_cast<std::uint32_t>(raw.size());
    asset.compressed = compress(raw);
    check_round_trip(raw, asset.compressed, asset.key);
    assets.push_back(std::move(asset));
  }
  // Directory iteration has no specified order; sorting by key makes the asset order independent
  // of the file system.
  std::sort(assets.begin(), assets.end(),
            [](const PackedAsset& a, const PackedAsset& b) { return a.key < b.key; });
  // Summed in 64 bits so that the total itself cannot wrap before it is compared with the 32-bit
  // limit.
  std::uint64_t total = 0;
  for (const PackedAsset& asset : assets) total += asset.compressed.size();
  if (total > std::numeric_limits<std::uint32_t>::max()) {
    throw std::runtime_error("packed assets exceed 4 GiB");
  }
  return assets;
}

// Writes beside the target and renames, so an interrupted run never leaves half a source.
void write_atomically(const fs::path& path, const std::string& text) {
  const fs::path temporary = path.string() + ".tmp";
  {
    // The inner scope closes the stream before the rename, since Windows can refuse to rename a
    // file that is still open.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
  }
  fs::rename(temporary, path);
}

int usage() {
  std::cerr << "usage: assetpack --input DIR --output FILE.cpp --symbol NAME\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output, symbol;
  // Reads flags in pairs and stops before an unpaired last argument; a repeated flag keeps its
  // last value.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--input") {
      input = argv[i + 1];
    } else if (flag == "--output") {
      output = argv[i + 1];
    } else if (flag == "--symbol") {
      symbol = argv[i + 1];
    } else {
      return usage();
    }
  }
  // An even argc means a flag without a value: `assetpack --input dist --output` has argc 4.
  if (argc % 2 == 0 || input.empty() || output.empty() || symbol.empty()) return usage();
  try {
    if (!fs::is_directory(input)) throw std::runtime_error("not a folder: " + input);
    const std::vector<PackedAsset> assets = pack_folder(input);
    // Same order as `assets`, so that `slot_of_key[i]` is the slot of `assets[i]`.
    std::vector<std::string> keys;
    for (const PackedAsset& asset : assets) keys.push_back(asset.key);
    const auto hash = lanxi::assetpack::build_perfect_hash(keys);
    // An empty folder does not end here: no keys give an empty hash, not nullopt.
    if (!hash) throw std::runtime_error("no perfect hash found for the keys");
    write_atomically(output, lanxi::assetpack::table_source(assets, *hash, symbol));
  } catch (const std::exception& error) {
    std::cerr << "assetpack: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
