#pragma once

#include "http/context.hpp"
#include "http/reply.hpp"

namespace lanxi::order {

// `order/changes?since=V`: the feed of the order lists within the caller's data scope.
// `version` is a text the client keeps and sends back as `since`: the feed counter of every
// department and kind of the scope (see recordEvents), so it moves only with changes in the
// scope. `kinds`: the kinds the caller may list that changed after V. `pending`: per kind the
// caller may review, how many orders it could review became pending after V; `rejected`: the
// rejections after V, newest first, at most 20 (`truncated` when more were left out);
// `shipped`: the same for the maker's shipments, to whoever may confirm their receipt (the
// ordering store), `reason` the courier and tracking number.
// A `since` that is no version of this feed (none, 0, another format) answers the kinds that
// ever changed and no notices; one with a counter above the current one (a database restored
// from a backup) names every kind the caller lists, so that the client reloads and starts
// again from the answer's version.
http::Reply orderChanges(http::Context& ctx);

}  // namespace lanxi::order
