// Fuzzes the request path the web view hands to the resolver, over the small fixture store.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "store/content_type.hpp"
#include "store/path_decode.hpp"
#include "store/resolver.hpp"

namespace lanxi::store::generated {
extern const Table fixture_assets;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lanxi::store;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // The fixture holds a start page, so every path must be answered.
  const Response response = resolve(generated::fixture_assets, path_of_uri(input));
  if (response.status != 200 || response.content_type.empty()) std::abort();

  // Repaired text is valid UTF-8: repairing it again changes nothing.
  const std::string repaired = repair_utf8(percent_decode(input));
  if (repair_utf8(repaired) != repaired) std::abort();

  // Any bytes under any name get some type.
  if (content_type(input, input).empty()) std::abort();
  return 0;
}
