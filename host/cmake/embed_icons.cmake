# Writes a C++ source holding the given PNG files as string views, for lanxi::app::icon_images().
#   cmake -DOUTPUT=icons.cpp -DINPUTS="a.png;b.png" -P embed_icons.cmake
set(body "")
set(views "")
set(index 0)
foreach(input IN LISTS INPUTS)
  file(READ "${input}" hex HEX)
  file(SIZE "${input}" size)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(APPEND body "constexpr char kIcon${index}[] = \"${escaped}\";\n")
  string(APPEND views "    std::string_view(kIcon${index}, ${size}),\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from the icon files by embed_icons.cmake; do not edit.
#include <array>

#include \"app/icons.hpp\"

namespace {

${body}
constexpr std::array kIcons{
${views}};

}  // namespace

namespace lanxi::app {

std::span<const std::string_view> icon_images() { return kIcons; }

}  // namespace lanxi::app
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
