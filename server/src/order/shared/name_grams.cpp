#include "order/shared/name_grams.hpp"

#include <algorithm>
#include <span>
#include <utility>

namespace lanxi::order {
namespace {

// Sampled per piece when choosing the rarest one: enough to tell a rare piece from a common one.
constexpr int kProbeLimit = 1000;
// Pairs counted by one statement: a statement's select list is bounded (1,664 entries on
// PostgreSQL), and a filter text may be 2,000 characters long.
constexpr std::size_t kProbesPerStatement = 64;

std::string gramTable(OrderKind kind) { return std::string(kindTable(kind)) + "_name_gram"; }

// The characters of UTF-8 `text`, ASCII letters lowered (as SQLite's lower() does).
std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    length = std::min(length, text.size() - i);
    std::string character(text.substr(i, length));
    if (length == 1 && lead >= 'A' && lead <= 'Z') character[0] = static_cast<char>(lead + 32);
    out.push_back(std::move(character));
    i += length;
  }
  return out;
}

// The UTF-8 text of the first code point after the one `character` encodes; empty after the
// last one.
std::string nextCharacter(const std::string& character) {
  char32_t code = 0;
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) {
    code = lead;
  } else {
    code = lead & (0xFF >> (character.size() + 1));
    for (std::size_t i = 1; i < character.size(); ++i) {
      code = (code << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
    }
  }
  ++code;
  if (code >= 0xD800 && code < 0xE000) code = 0xE000;  // no text holds a surrogate
  if (code > 0x10FFFF) return {};
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

std::vector<std::string> sortedUnique(std::vector<std::string> items) {
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  return items;
}

}  // namespace

std::vector<std::string> nameGrams(std::string_view text) {
  const std::vector<std::string> chars = characters(text);
  std::vector<std::string> grams;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    grams.push_back(i + 1 < chars.size() ? chars[i] + chars[i + 1] : chars[i]);
  }
  return sortedUnique(std::move(grams));
}

void keepNameGrams(db::Connection& db, OrderKind kind, std::string_view column, std::int64_t id,
                   std::string_view before, std::string_view after) {
  if (before == after) return;
  const std::vector<std::string> old = nameGrams(before);
  const std::vector<std::string> now = nameGrams(after);
  const std::string table = gramTable(kind);
  for (const std::string& gram : old) {
    if (std::binary_search(now.begin(), now.end(), gram)) continue;
    db.execute("DELETE FROM " + table + " WHERE field = ? AND gram = ? AND order_ref = ?",
               {column, gram, id});
  }
  // A new piece takes the order's department, status and list keys from its row; triggers on
  // the order keep them from then on.
  std::string pieces;
  db::Params params;
  for (const std::string& gram : now) {
    if (std::binary_search(old.begin(), old.end(), gram)) continue;
    pieces += pieces.empty() ? "(?, ?)" : ", (?, ?)";
    params.insert(params.end(), {column, gram});
  }
  if (pieces.empty()) return;
  params.emplace_back(id);
  db.execute("INSERT INTO " + table +
                 " (field, gram, order_ref, dept_id, status, status_priority, create_time) "
                 "SELECT piece.column1, piece.column2, o.id, o.dept_id, o.status, "
                 "o.status_priority, o.create_time FROM (VALUES " +
                 pieces + ") AS piece, " + std::string(kindTable(kind)) + " o WHERE o.id = ?",
             params);
}

Condition nameCandidates(db::Connection& db, OrderKind kind, std::string_view column,
                         std::string_view text) {
  const std::vector<std::string> chars = characters(text);
  if (chars.empty()) return {};
  const std::string table = gramTable(kind);
  const std::string select = "id IN (SELECT order_ref FROM " + table + " WHERE field = ? AND ";
  if (chars.size() == 1) {
    // Every piece that starts with the character: its pair with the next one, or itself last.
    const std::string next = nextCharacter(chars[0]);
    if (next.empty()) return {select + "gram >= ?)", {column, chars[0]}};
    return {select + "gram >= ? AND gram < ?)", {column, chars[0], next}};
  }
  // The candidates of each of `some` pairs, counted up to the probe's limit, by one statement.
  const auto countPairs = [&db, table,
                           column = std::string(column)](std::span<const std::string> some) {
    std::string sql;
    db::Params params;
    for (const std::string& pair : some) {
      sql += sql.empty() ? "SELECT " : ", ";
      sql += "(SELECT COUNT(*) FROM (SELECT 1 FROM " + table +
             " WHERE field = ? AND gram = ? LIMIT " + std::to_string(kProbeLimit) + ") probe)";
      params.insert(params.end(), {column, pair});
    }
    const db::Row row = *db.query_one(sql, params);
    std::vector<std::int64_t> counts;
    for (std::size_t i = 0; i < some.size(); ++i) counts.push_back(db::integer_of(row.at(i)));
    return counts;
  };
  // A text of one pair without ASCII letters is found exactly by its piece: no case folding
  // sets the two apart on either engine. There is no rarer piece to choose, so its candidates
  // are counted only when a list asks whether they are few.
  const auto letter = [](const std::string& c) {
    return c.size() == 1 && c[0] >= 'a' && c[0] <= 'z';
  };
  if (chars.size() == 2 && !letter(chars[0]) && !letter(chars[1])) {
    const std::string pair = chars[0] + chars[1];
    Condition condition{select + "gram = ?)", {column, pair}};
    condition.few = [countPairs, pair] { return countPairs({&pair, 1}).front() < kProbeLimit; };
    condition.matches =
        "SELECT order_ref AS id, dept_id, status, status_priority, create_time FROM " + table +
        " WHERE field = ? AND gram = ?";
    condition.matchesParams = {column, pair};
    return condition;
  }
  std::vector<std::string> pairs;
  for (std::size_t i = 0; i + 1 < chars.size(); ++i) pairs.push_back(chars[i] + chars[i + 1]);
  pairs = sortedUnique(std::move(pairs));
  // The pairs are counted together, one round trip for up to kProbesPerStatement of them; a
  // pair without candidates ends the counting (nothing can match).
  std::vector<std::pair<std::int64_t, std::string>> counted;  // candidates of each pair
  for (std::size_t first = 0; first < pairs.size(); first += kProbesPerStatement) {
    const std::span<const std::string> some(pairs.data() + first,
                                            std::min(kProbesPerStatement, pairs.size() - first));
    const std::vector<std::int64_t> counts = countPairs(some);
    for (std::size_t i = 0; i < some.size(); ++i) counted.emplace_back(counts[i], some[i]);
    if (std::min_element(counted.begin(), counted.end())->first == 0) break;
  }
  std::sort(counted.begin(), counted.end());
  const auto& [fewest, rarest] = counted.front();
  Condition condition{select + "gram = ?)", {column, rarest}};
  // On PostgreSQL, reading an order's row costs far more than reading a piece's index entry: when
  // a second pair's candidates are also few, only orders with both pairs are read (with pgbench,
  // the benchmark's three-character name took 0.68 ms this way against 1.13 ms). SQLite reads an
  // order's row by key about as cheaply, and the intersection only adds to it there.
  if (db.engine() == db::Engine::postgresql && fewest > 0 && counted.size() > 1 &&
      counted[1].first < kProbeLimit) {
    condition = {select + "gram = ? INTERSECT SELECT order_ref FROM " + table +
                     " WHERE field = ? AND gram = ?)",
                 {column, rarest, column, counted[1].second}};
  }
  // Under the probe's limit the probe has counted every candidate.
  condition.few = [few = fewest < kProbeLimit] { return few; };
  return condition;
}

}  // namespace lanxi::order
