// Posts: the flat list of job positions users may hold.
#pragma once

#include "http/registry.hpp"

namespace lanxi::system::post {

void register_module(http::Registry& registry);

}  // namespace lanxi::system::post
