#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "store/asset_store.hpp"

namespace lanxi::store::generated {
extern const Table fixture_assets;  // packed from tests/fixture
}

namespace lanxi::test_support {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace lanxi::test_support
