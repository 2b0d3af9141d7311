#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "store/asset_store.hpp"

namespace lanxi::store::generated {
extern const Table fixture_assets;  // packed from tests/fixture
}

namespace lanxi::test_support {

// A path from UTF-8 text, as the store's keys are (a narrow path means the ANSI code page on
// Windows).
inline std::filesystem::path utf8_path(std::string_view text) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace lanxi::test_support
