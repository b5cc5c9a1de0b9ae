/*
 * Checks the tree walks, bounds, parents, sorting and item lifetime on small lists built in
 * memory. The fixture builds a tree of seven items and remembers each node by id, so a test can
 * hide or collapse an item and name any position directly. Walks are turned into lists of ids,
 * which are then compared with the expected order. The sorting and lifetime tests build their own
 * lists instead.
 */
#include "propertygrid/GWCDeepIterator.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "propertygrid/GWCPropertyItem.h"

namespace {

// A tree of plain items with ids:
//   1
//     11
//       111
//     12
//   2
//     21
//   3
class TreeTest : public ::testing::Test {
 protected:
  GWCItemNode* Add(GWCItemList& list, int id, const std::string& name = "") {
    auto* item = new GWCPropertyItem(id);
    // Without a name the item is called after its id. Adding an id twice would leave only the
    // later node in the map.
    item->SetName(name.empty() ? std::to_string(id) : name);
    GWCItemNode* node = list.Append(item);
    nodes[id] = node;
    return node;
  }
  GWCPropertyItem* Item(int id) { return nodes[id]->GetItem(); }
  GWCDeepIterator At(int id) { return GWCDeepIterator(nodes[id], nodes[id]->ParentList()); }

  void SetUp() override {
    // A parent has to be added before its children, since nodes[1] on an unknown id would insert a
    // null pointer and the dereference would fail.
    Add(root, 1);
    Add(*nodes[1]->Children(), 11);
    Add(*nodes[11]->Children(), 111);
    Add(*nodes[1]->Children(), 12);
    Add(root, 2);
    Add(*nodes[2]->Children(), 21);
    Add(root, 3);
  }

  static std::vector<int> Ids(GWCDeepIterator it, GWCDeepIterator& (GWCDeepIterator::*step)()) {
    std::vector<int> ids;
    // The guard ends a walk that never reaches an end after 100 steps, so a broken link shows up
    // as a wrong list and not as a hang.
    for (int guard = 0; !it.IsEnd() && guard < 100; ++guard) {
      ids.push_back((*it)->GetId());
      (it.*step)();
    }
    return ids;
  }
  static std::vector<int> Rows(GWCDeepIterator it) { return Ids(it, &GWCDeepIterator::operator++); }
  static std::vector<int> RowsBackwards(GWCDeepIterator it) { return Ids(it, &GWCDeepIterator::operator--); }

  GWCItemList root;
  std::map<int, GWCItemNode*> nodes;
};

TEST_F(TreeTest, NextWalksEveryItemDepthFirstAndRowsSkipCollapsedAndHiddenSubtrees) {
  EXPECT_EQ(Ids(root.Begin(), &GWCDeepIterator::Next), (std::vector<int>{1, 11, 111, 12, 2, 21, 3}));
  EXPECT_EQ(Ids(root.Begin(), &GWCDeepIterator::StepOver), (std::vector<int>{1, 2, 3}));

  // Collapsing 11 removes only 111 from the rows, whereas hiding 2 removes 2 itself and 21 below
  // it.
  Item(11)->SetExpanded(false);
  Item(2)->SetVisible(false);
  EXPECT_EQ(Rows(root.FirstRow()), (std::vector<int>{1, 11, 12, 3}));
  EXPECT_EQ(Ids(root.Begin(), &GWCDeepIterator::Next), (std::vector<int>{1, 11, 111, 12, 2, 21, 3}));

  // Backwards from the end: the same rows in reverse; past the first row the
  // walk is at the end.
  EXPECT_EQ(RowsBackwards(--root.End()), (std::vector<int>{3, 12, 11, 1}));
  GWCDeepIterator first = root.FirstRow();
  --first;
  EXPECT_TRUE(first.IsEnd());
  EXPECT_EQ(first, root.End());
  EXPECT_EQ(*first, nullptr);

  // A hidden first item: the displayed copy moves on.
  Item(1)->SetVisible(false);
  // Hiding 1 takes its whole subtree along, and 2 is still hidden from above, which leaves 3 as
  // the first row.
  EXPECT_EQ((*root.FirstRow())->GetId(), 3);
}

TEST_F(TreeTest, StepsAtTheEndStayThereAndCountedStepsStopAtBothEnds) {
  GWCDeepIterator end = root.End();
  end.Next();
  EXPECT_EQ(end, root.End());
  ++end;
  EXPECT_EQ(end, root.End());
  // The rows run 1, 11, 111, 12, so three steps from the first reach 12.
  EXPECT_EQ((*(root.FirstRow() + 3))->GetId(), 12);
  EXPECT_TRUE((root.FirstRow() + 50).IsEnd());
  // Backwards from 21 come its owner 2 and then 12, the last displayed descendant of 1.
  EXPECT_EQ((*(At(21) - 2))->GetId(), 12);
  // A walk that did not stop at the end would wrap round to 3 and go on.
  EXPECT_TRUE((At(21) - 50).IsEnd());
}

TEST_F(TreeTest, RootBoundEndsTheWalkAtTheEndOfItsList) {
  GWCItemList& children = *nodes[1]->Children();
  // After 12 the bounded walk stops at the end of 1's children; the unbounded one below climbs out
  // and continues with 2.
  EXPECT_EQ(Ids(children.Begin(true), &GWCDeepIterator::Next), (std::vector<int>{11, 111, 12}));
  EXPECT_EQ(Rows(children.Begin(true)), (std::vector<int>{11, 111, 12}));
  // Unbounded, the same start climbs out.
  EXPECT_EQ(Ids(children.Begin(false), &GWCDeepIterator::Next), (std::vector<int>{11, 111, 12, 2, 21, 3}));
  // The bound takes no part in equality.
  EXPECT_EQ(children.Begin(true), children.Begin(false));
}

TEST_F(TreeTest, ParentsAndDepth) {
  EXPECT_FALSE(At(1).HasParent());
  EXPECT_EQ(At(1).Parent(), root.End());
  EXPECT_TRUE(At(111).HasParent());
  EXPECT_EQ(At(111).Parent(), At(11));
  EXPECT_EQ(At(111).Parent().Parent(), At(1));
  EXPECT_EQ(At(1).Depth(), 0);
  EXPECT_EQ(At(111).Depth(), 2);
  EXPECT_EQ(GWCDeepIterator::Find(root, 21), At(21));
  EXPECT_EQ(GWCDeepIterator::Find(root, 99), root.End());
}

TEST(ItemListTest, SortByNameIsBytewiseAndStable) {
  GWCItemList list;
  int id = 0;
  // Ids follow the insertion order, from 0 for "beta" to 5 for "Alpha". Upper-case letters have
  // smaller byte values than lower-case ones, so "Zeta" sorts before "alpha", and the two equal
  // names must keep ids 2 and 4 in that order.
  for (const char* name : {"beta", "Zeta", "alpha", "Beta", "alpha", "Alpha"}) {
    auto* item = new GWCPropertyItem(id++);
    item->SetName(name);
    list.Append(item);
  }
  list.SortByName();
  std::vector<std::string> names;
  std::vector<int> ids;
  for (GWCDeepIterator it = list.Begin(); !it.IsEnd(); it.Next()) {
    names.push_back((*it)->GetName());
    ids.push_back((*it)->GetId());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta", "Zeta", "alpha", "alpha", "beta"}));
  EXPECT_EQ(ids, (std::vector<int>{5, 3, 1, 2, 4, 0}));
}

// Counts deletions through the destructor.
struct CountedItem : GWCPropertyItem {
  CountedItem(int id, int* deleted) : GWCPropertyItem(id), deleted(deleted) {}
  ~CountedItem() override { ++*deleted; }
  int* deleted;
};

TEST(ItemListTest, AnItemInTwoListsLivesUntilTheLastNodeGoes) {
  int deleted = 0;
  auto tree = std::make_unique<GWCItemList>();
  GWCItemList flat;
  auto* item = new CountedItem(7, &deleted);
  GWCItemNode* node = tree->Append(item);
  node->Children()->Append(new CountedItem(8, &deleted));
  flat.Append(item);
  // Item 8 was held only by the child list of 7's tree node, so it goes with the tree; 7 is still
  // held by the flat list.
  tree.reset();
  EXPECT_EQ(deleted, 1);  // the child only
  EXPECT_EQ((*flat.Begin())->GetId(), 7);
  flat.Clear();
  EXPECT_EQ(deleted, 2);
  EXPECT_TRUE(flat.IsEmpty());
}

}  // namespace
