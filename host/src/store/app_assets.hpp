#pragma once

#include "store/asset_store.hpp"

namespace lanxi::store {

namespace generated {
extern const Table app_assets;  // packed from the web build by assetpack
}

// The web application's assets, compiled into the executable.
inline const Table& app_assets() { return generated::app_assets; }

}  // namespace lanxi::store
