// The index behind the "contains" filters on names: for every character of a name, the text of
// that character and the next one (the last character alone), with ASCII letters lowered, kept
// per order in `<kind>_order_name_gram` by the statements that write the order. Any contained
// text of two or more characters holds a pair that every matching name holds too, so the rows
// listing that pair are a small superset of the matches; a single character is a range of
// pairs. A name of any length, two Chinese characters included, is found without reading the
// whole table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/db.hpp"
#include "order/shared/list_query.hpp"
#include "order/shared/order_kind.hpp"

namespace lanxi::order {

// Whether "contains" filters on `column` go through this index.
inline bool indexedName(std::string_view column) {
  return column == "customer_name" || column == "product_name";
}

// The pieces stored for `text`, each once.
std::vector<std::string> nameGrams(std::string_view text);

// Replaces the pieces of `column` of order `id` for a text changed from `before` to `after`
// ("" when the order is new).
void keepNameGrams(db::Connection& db, OrderKind kind, std::string_view column, std::int64_t id,
                   std::string_view before, std::string_view after);

// A condition on `id` that every order whose `column` contains `text` meets, drawn from the
// rarest piece of `text`, marked few when that piece has fewer than a thousand candidates; empty
// when `text` is empty. When the piece is the whole text (two characters, no ASCII letter), its
// rows are exactly the matches and the condition names them with their list keys (`matches`);
// they are counted only when a list asks whether they are few (`Condition::few`).
Condition nameCandidates(db::Connection& db, OrderKind kind, std::string_view column,
                         std::string_view text);

}  // namespace lanxi::order
