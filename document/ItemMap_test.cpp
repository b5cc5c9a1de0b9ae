#include "document/ItemMap.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "document/MenuItem.h"

namespace {

std::string Listing(const ItemMap& items) {
  std::string out;
  for (const auto& [id, item] : items) out += std::to_string(id) + "=" + item.data.text + " ";
  return out;
}

void Put(ItemMap& items, ItemId id) { items[id].data.text = "t" + std::to_string(id); }

// Whatever order ids come in, and wherever they are kept (the root, an id
// before the first slot, one far beyond the last), the items come out in
// order of id and each is found.
TEST(ItemMapTest, ItemsComeOutInOrderOfIdWhereverTheyAreKept) {
  ItemMap items;
  EXPECT_TRUE(items.empty());
  for (ItemId id : {5, 6, -1, 7, 3, 100000, 8, 2000}) Put(items, id);
  EXPECT_EQ(Listing(items), "-1=t-1 3=t3 5=t5 6=t6 7=t7 8=t8 2000=t2000 100000=t100000 ");
  EXPECT_EQ(items.size(), 8u);
  EXPECT_EQ(items.LastId(), 100000);
  for (ItemId id : {-1, 3, 5, 8, 2000, 100000}) {
    SCOPED_TRACE(id);
    ASSERT_EQ(items.count(id), 1u);
    EXPECT_EQ(items.at(id).data.text, "t" + std::to_string(id));
    EXPECT_EQ(items.find(id)->first, id);
  }
  for (ItemId id : {0, 1, 4, 9, 1999, 99999, 100001}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(items.count(id), 0u);
    EXPECT_EQ(items.find(id), items.end());
    EXPECT_EQ(items.Get(id), nullptr);
    EXPECT_THROW(items.at(id), std::out_of_range);
  }
  // Walking on from a found item goes on in order of id.
  std::string from3;
  for (auto it = items.find(3); it != items.end(); ++it) from3 += std::to_string(it->first) + " ";
  EXPECT_EQ(from3, "3 5 6 7 8 2000 100000 ");
  auto it = items.find(8);
  EXPECT_EQ((++it)->first, 2000);
}

// An item stays where it is while thousands of others come and go, and a
// map emptied of its numbered items starts its slots at the next id.
TEST(ItemMapTest, ItemsNeverMoveAndErasedIdsAreGone) {
  ItemMap items;
  Put(items, -1);
  Put(items, 1);
  Put(items, 2);
  MenuItem* first = &items.at(1);
  const MenuItem* root = &items.at(-1);
  for (ItemId id = 3; id <= 5000; ++id) Put(items, id);
  std::size_t erased = 0;
  for (ItemId id = 3; id <= 4000; id += 2) erased += items.erase(id);
  EXPECT_EQ(erased, 1999u);
  EXPECT_EQ(items.erase(3), 0u);
  EXPECT_EQ(&items.at(1), first);
  EXPECT_EQ(&items.at(-1), root);
  EXPECT_EQ(first->data.text, "t1");
  EXPECT_EQ(items.size(), 5001u - erased);

  for (ItemId id = 4990; id <= 5000; ++id) items.erase(id);
  EXPECT_EQ(items.LastId(), 4989);
  Put(items, 5000);  // ids are never reused in a menu, but the map takes any
  EXPECT_EQ(items.LastId(), 5000);

  for (ItemId id = 1; id <= 5000; ++id) items.erase(id);
  EXPECT_EQ(Listing(items), "-1=t-1 ");
  Put(items, 7000);
  Put(items, 7001);
  Put(items, 6999);  // before the new first slot: kept aside, still in order
  EXPECT_EQ(Listing(items), "-1=t-1 6999=t6999 7000=t7000 7001=t7001 ");
  items.clear();
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(items.begin(), items.end());
}

// A large menu's slots span many runs of storage; items in every run keep
// their place and text, and a map emptied and filled again, or moved, takes
// fresh storage without touching what it gave back.
TEST(ItemMapTest, ItemsInManyRunsOfSlotsSurviveGrowthEmptyingAndMoves) {
  constexpr ItemId kMany = 300000;  // more runs than the largest run holds blocks
  ItemMap items;
  Put(items, -1);
  for (ItemId id = 1; id <= kMany; ++id) Put(items, id);
  const MenuItem* first = &items.at(1);
  const MenuItem* middle = &items.at(kMany / 2);
  for (ItemId id = 2; id < kMany; id += 7) Put(items, id);  // already there: nothing moves
  EXPECT_EQ(&items.at(1), first);
  EXPECT_EQ(&items.at(kMany / 2), middle);
  EXPECT_EQ(items.size(), static_cast<std::size_t>(kMany) + 1);
  std::size_t walked = 0;
  ItemId last = kRootId;
  for (const auto& [id, item] : items) {
    if (id > 0 && (id <= last || item.data.text != "t" + std::to_string(id))) ADD_FAILURE() << id;
    last = id;
    ++walked;
  }
  EXPECT_EQ(walked, items.size());

  for (ItemId id = kMany; id >= 1; --id) items.erase(id);
  EXPECT_EQ(Listing(items), "-1=t-1 ");
  for (ItemId id = kMany + 1; id <= kMany + 5000; ++id) Put(items, id);
  ItemMap moved = std::move(items);
  EXPECT_EQ(moved.size(), 5001u);
  EXPECT_EQ(moved.at(kMany + 4321).data.text, "t" + std::to_string(kMany + 4321));
  moved.clear();
  Put(moved, 2);
  EXPECT_EQ(Listing(moved), "2=t2 ");
}

TEST(ItemMapTest, CopiesAreDeepAndMovesEmptyTheSource) {
  ItemMap items;
  for (ItemId id : {-1, 1, 2, 3, 100000}) Put(items, id);
  ItemMap copy = items;
  copy.at(2).data.text = "changed";
  copy.erase(3);
  EXPECT_EQ(Listing(items), "-1=t-1 1=t1 2=t2 3=t3 100000=t100000 ");
  EXPECT_EQ(Listing(copy), "-1=t-1 1=t1 2=changed 100000=t100000 ");
  copy = items;
  EXPECT_EQ(Listing(copy), Listing(items));

  ItemMap moved = std::move(copy);
  EXPECT_EQ(Listing(moved), Listing(items));
  EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from map is empty
  copy = std::move(moved);
  EXPECT_EQ(Listing(copy), Listing(items));
}

}  // namespace
