/*
 * Builds perfect hashes over generated keys, lays out tables from them and looks the keys up
 * through the store's own find. This checks that the builder and the lookup agree on where a key
 * belongs, from an empty set up to 5000 keys.
 */
#include "perfect_hash.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "store/asset_store.hpp"

namespace lanxi::assetpack {
namespace {

// The set swallows duplicates, so the loop runs until there are exactly count distinct keys. The
// fixed seed makes a failure repeatable.
std::vector<std::string> random_keys(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::set<std::string> keys;
  while (keys.size() < count) {
    std::string key = "/assets/js/";
    for (int i = 0; i < 8; ++i) key.push_back(static_cast<char>(letter(random)));
    keys.insert(key + ".js");
  }
  return {keys.begin(), keys.end()};
}

TEST(PerfectHash, EveryKeyGetsItsOwnSlotAndIsFoundThere) {
  for (const std::size_t count : {1U, 2U, 3U, 277U, 5000U}) {
    SCOPED_TRACE(count);
    const std::vector<std::string> keys = random_keys(count, static_cast<unsigned>(count));
    const auto hash = build_perfect_hash(keys);
    ASSERT_TRUE(hash);
    std::vector<store::Entry> slots(count);
    // slot_of_key goes from a key's index to its slot. If two keys shared a slot, the later one
    // would overwrite the earlier, whose lookup below would then fail.
    for (std::size_t i = 0; i < count; ++i) slots[hash->slot_of_key[i]].key = keys[i];
    const store::Table table{slots, hash->displacements, hash->seed, {}};
    for (const std::string& key : keys) {
      const store::Entry* entry = store::find(table, key);
      ASSERT_NE(entry, nullptr) << key;
      EXPECT_EQ(entry->key, key);
    }
    // Generated names have eight lower-case letters and no hyphen, so this key cannot be among
    // them.
    EXPECT_EQ(store::find(table, "/assets/js/not-a-key.js"), nullptr);
    EXPECT_TRUE(store::is_consistent(table));
  }
}

TEST(PerfectHash, EmptyKeySetGivesATableThatFindsNothing) {
  const auto hash = build_perfect_hash({});
  ASSERT_TRUE(hash);
  const store::Table table{{}, hash->displacements, hash->seed, {}};
  EXPECT_EQ(store::find(table, "/index.html"), nullptr);
  EXPECT_EQ(store::find(table, ""), nullptr);
}

// Equal keys cannot be told apart by any seed, so the builder has to give up with an empty result.
TEST(PerfectHash, RefusesDuplicateKeys) { EXPECT_FALSE(build_perfect_hash({"/a", "/b", "/a"})); }

}  // namespace
}  // namespace lanxi::assetpack
