# The asset store and its build tool, shared by the host build and the standalone fuzz build.
# Expects LANXI_HOST_DIR (the host/ folder) and a lanxi_strict() function. Brotli is the
# system library unless the including project already defined a `lanxi_brotli` target (the
# Windows cross build compiles it from source).
if(NOT TARGET lanxi_brotli)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlidec libbrotlienc)
  add_library(lanxi_brotli INTERFACE)
  target_link_libraries(lanxi_brotli INTERFACE PkgConfig::BROTLI)
endif()

add_library(lanxi_store STATIC
  ${LANXI_HOST_DIR}/src/store/asset_store.cpp
  ${LANXI_HOST_DIR}/src/store/content_type.cpp
  ${LANXI_HOST_DIR}/src/store/path_decode.cpp
  ${LANXI_HOST_DIR}/src/store/resolver.cpp)
target_include_directories(lanxi_store PUBLIC ${LANXI_HOST_DIR}/src)
target_link_libraries(lanxi_store PUBLIC lanxi_brotli)
lanxi_strict(lanxi_store)

add_library(lanxi_assetpack_lib STATIC
  ${LANXI_HOST_DIR}/tools/perfect_hash.cpp
  ${LANXI_HOST_DIR}/tools/pack_source.cpp)
target_include_directories(lanxi_assetpack_lib PUBLIC ${LANXI_HOST_DIR}/tools ${LANXI_HOST_DIR}/src)
lanxi_strict(lanxi_assetpack_lib)

# The packing tool runs at build time; a cross build takes it from a native build.
if(CMAKE_CROSSCOMPILING)
  set(LANXI_ASSETPACK "" CACHE FILEPATH "assetpack of a native build, run while cross-compiling")
  if(NOT EXISTS "${LANXI_ASSETPACK}")
    message(FATAL_ERROR "LANXI_ASSETPACK must name the assetpack of a native build")
  endif()
  add_executable(assetpack IMPORTED)
  set_target_properties(assetpack PROPERTIES IMPORTED_LOCATION ${LANXI_ASSETPACK})
else()
  add_executable(assetpack ${LANXI_HOST_DIR}/tools/assetpack.cpp)
  target_link_libraries(assetpack PRIVATE lanxi_assetpack_lib lanxi_brotli)
  lanxi_strict(assetpack)
endif()

# lanxi_asset_table(<target> <folder> <symbol>): a static library defining
# lanxi::store::generated::<symbol>, packed from <folder>. Adding, removing or changing a file
# there re-runs the packing.
function(lanxi_asset_table target folder symbol)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${folder}/*")
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND assetpack --input ${folder} --output ${source} --symbol ${symbol}
    DEPENDS assetpack ${files}
    COMMENT "Packing ${folder}"
    VERBATIM)
  add_library(${target} STATIC ${source})
  target_link_libraries(${target} PUBLIC lanxi_store)
  lanxi_strict(${target})
  # The packed bytes form one long string literal; that is what the table is for.
  set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS -Wno-overlength-strings)
endfunction()
