#pragma once

#include <memory>
#include <string>

#include "db/db.hpp"

namespace lanxi::db {

std::unique_ptr<Connection> open_postgres(const std::string& url);

// Rewrites `?` placeholders (outside quotes) as $1, $2, …
std::string numbered_placeholders(std::string_view sql);

}  // namespace lanxi::db
