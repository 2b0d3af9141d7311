# Writes OUTPUT: a C++ source holding every migration file of SQLITE_DIR and POSTGRES_DIR
# (files named NNN_name.sql), sorted by number, as the tables behind lanxi::db::migrations().
function(embed_dir var dir)
  file(GLOB files "${dir}/*.sql")
  list(SORT files)
  set(entries "")
  foreach(path IN LISTS files)
    get_filename_component(file_name "${path}" NAME_WE)
    if(NOT file_name MATCHES "^([0-9][0-9][0-9])_(.+)$")
      message(FATAL_ERROR "migration file name must be NNN_name.sql: ${path}")
    endif()
    math(EXPR version "${CMAKE_MATCH_1}")
    file(READ "${path}" sql)
    string(APPEND entries "    {${version}, \"${file_name}\", R\"lanxi_sql(${sql})lanxi_sql\"},\n")
  endforeach()
  set(${var} "${entries}" PARENT_SCOPE)
endfunction()

embed_dir(sqlite_entries "${SQLITE_DIR}")
embed_dir(postgres_entries "${POSTGRES_DIR}")
set(content "// Generated from server/migrations by embed_migrations.cmake; do not edit.
#include \"db/migrate.hpp\"

namespace lanxi::db {
namespace {
const Migration kSqlite[] = {
    {0, \"\", \"\"},
${sqlite_entries}};
const Migration kPostgres[] = {
    {0, \"\", \"\"},
${postgres_entries}};
}  // namespace

std::span<const Migration> migrations(Engine engine) {
  // The first element only keeps the arrays non-empty.
  if (engine == Engine::sqlite) return std::span(kSqlite).subspan(1);
  return std::span(kPostgres).subspan(1);
}
}  // namespace lanxi::db
")
file(WRITE "${OUTPUT}.tmp" "${content}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
