# The host's parts without a window system, shared by every platform's build: start-up,
# identity and window table (lanxi_app), the cookie jar (lanxi_cookies) and the application
# icon's PNG sizes embedded for the default window icon (lanxi_icons). Expects LANXI_HOST_DIR,
# lanxi_strict(), the lanxi_store target and an nlohmann_json::nlohmann_json target.
find_package(Threads REQUIRED)

add_library(lanxi_app STATIC ${LANXI_HOST_DIR}/src/app/context.cpp
                             ${LANXI_HOST_DIR}/src/app/startup.cpp)
target_link_libraries(lanxi_app PUBLIC lanxi_store Threads::Threads)
lanxi_strict(lanxi_app)

add_library(lanxi_cookies STATIC ${LANXI_HOST_DIR}/src/cookies/cookie_jar.cpp)
target_include_directories(lanxi_cookies PUBLIC ${LANXI_HOST_DIR}/src)
target_link_libraries(lanxi_cookies PRIVATE nlohmann_json::nlohmann_json)
lanxi_strict(lanxi_cookies)

function(lanxi_icon_library target)
  set(pngs ${LANXI_HOST_DIR}/icons/32x32.png ${LANXI_HOST_DIR}/icons/128x128.png
           ${LANXI_HOST_DIR}/icons/128x128@2x.png)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/icon_images.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${source} "-DINPUTS=${pngs}"
            -P ${LANXI_HOST_DIR}/cmake/embed_icons.cmake
    DEPENDS ${pngs} ${LANXI_HOST_DIR}/cmake/embed_icons.cmake
    VERBATIM)
  add_library(${target} STATIC ${source})
  target_include_directories(${target} PUBLIC ${LANXI_HOST_DIR}/src)
  set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS -Wno-overlength-strings)
  lanxi_strict(${target})
endfunction()

lanxi_icon_library(lanxi_icons)
