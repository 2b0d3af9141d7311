#pragma once

#include "http/context.hpp"
#include "http/reply.hpp"

namespace lanxi::order {

// `order/changes?since=V`: the current version of the order change feed and the kinds the
// caller may list that changed after version V within its data scope (`version`, `kinds`).
// A `since` above the current version (a database restored from a backup) names every kind the
// caller may list, so that the client reloads and starts again from the current version.
http::Reply orderChanges(http::Context& ctx);

}  // namespace lanxi::order
