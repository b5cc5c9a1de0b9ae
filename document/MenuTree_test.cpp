/*
 * Exercises editing, undo, navigation, view state and sorting of the menu tree against small
 * hand-made menus. The fixture gives each test its own MenuModel, and many tests fill it through
 * MakeSample, then call MenuTree functions that change model.items and record into model.undo.
 * Results are compared as one string from TreeShape, as ids looked up by text with Find, and as
 * undo entries or listener calls where the order of changes matters. Setup that must stay out of
 * the history runs with model.undo.recording at 0, which has to go back to 1 before the edits
 * under test.
 */
#include "document/MenuTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "document/MenuModel.h"
#include "document/MenuTreeListener.h"
#include "document/MenuViewState.h"
#include "platform/fs/Locations.h"
#include "platform/ini/IniFile.h"
#include "platform/testing/Sandbox.h"
#include "platform/text/Collate.h"

namespace {

// The tree as text: "text[children]", placeholders as "_", ids left out.
std::string TreeShape(const ItemMap& items, ItemId id = kRootId) {
  // at() throws for an id that is not in the map, so a child list naming a lost item fails the
  // test instead of printing a gap. The root adds no text of its own: with one placeholder it
  // prints as "[_]", and without children as an empty string.
  const MenuItem& item = items.at(id);
  std::string out = id == kRootId ? "" : (item.IsPlaceholder() ? "_" : item.data.text);
  if (!item.children.empty()) {
    out += "[";
    for (std::size_t i = 0; i < item.children.size(); ++i) {
      if (i > 0) out += ",";
      out += TreeShape(items, item.children[i]);
    }
    out += "]";
  }
  return out;
}

// Gives the first match in depth-first order, so in the sample menu "Item" means the one in Sample
// folder 1. The second Item is reached by passing Sample folder 2 as `start`.
ItemId Find(const MenuModel& m, const std::string& text, ItemId start = kRootId) {
  return MenuTree::FindDepthFirst(
      start, [&](ItemId id, const ItemMap& items) { return items.at(id).data.text == text; }, m.items);
}

MenuItemData Text(const std::string& text) {
  MenuItemData d;
  d.text = text;
  return d;
}

// Writes each callback down as one string, so that a test can compare kind, order and arguments of
// the notifications at once. A removal names the parent and the index the item had, for instance
// "removed 1 from -1 at 0" for an item directly under the root, whose id prints as -1.
struct RecordingListener : MenuTreeListener {
  std::vector<std::string> calls;
  void PropertyChanged(ItemId id) override { calls.push_back("property " + std::to_string(id)); }
  void ItemRemoved(ItemId id, ItemId parent, int k) override {
    calls.push_back("removed " + std::to_string(id) + " from " + std::to_string(parent) + " at " + std::to_string(k));
  }
  void ItemMoved(ItemId id) override { calls.push_back("moved " + std::to_string(id)); }
  void TextChanged(ItemId id) override { calls.push_back("text " + std::to_string(id)); }
};

// A new fixture is built for each test, so ids and history do not carry over. The sandbox is
// declared before the model and is therefore constructed first and destroyed last; keep that order
// so that the model lives entirely within it.
class MenuTreeTest : public ::testing::Test {
 protected:
  // A fresh document's menu: reset, samples, placeholders.
  void MakeSample(bool links = true) {
    model.Reset();
    // Reset has emptied the history and set the id counter to 0, and recording stays off until the
    // placeholders are in. Tests can then expect an empty undo stack, ids 1 to 6 for the samples
    // and 7 to 13 for the placeholders.
    model.undo.recording = 0;
    model.AddSampleItems(links, nullptr, nullptr);
    MenuTree::EnsurePlaceholders(kRootId, model, nullptr);
    model.undo.recording = 1;
  }
  const UndoEntry& Entry(std::size_t i) const { return model.undo.at(i); }

  platform::testing::Sandbox sandbox;  // keeps the system profile's "UndoSize" out of the user's settings
  MenuModel model;
};

TEST_F(MenuTreeTest, SampleMenuShapeAndPlaceholdersDeepestFirst) {
  MakeSample();
  EXPECT_EQ(TreeShape(model.items),
            "[Sample folder 1[Item[_],Subfolder[Item opened in a new window[_],_],_],Sample folder 2[Item[_],_],_]");
  // Seven placeholders, numbered after the six items; the deepest level got
  // the first one and the root the last.
  const ItemId deep = Find(model, "Item opened in a new window");
  // The numbering traced: the first Item gets 7, the deep item 8, Subfolder 9, Sample folder 1 10,
  // the second Item 11, Sample folder 2 12 and the root 13, because a level gets its placeholder
  // only after the levels below it have theirs.
  EXPECT_EQ(MenuTree::GetChild(Find(model, "Item"), 0, model.items), 7);
  EXPECT_EQ(MenuTree::GetChild(deep, 0, model.items), 8);
  EXPECT_EQ(MenuTree::GetChild(Find(model, "Subfolder"), 1, model.items), 9);
  EXPECT_EQ(model.items.at(kRootId).children.back(), 13);
  EXPECT_EQ(model.lastId, 13);

  std::string frame;
  // Property names are looked up without regard to case: "frame" here and "Frame" further down
  // reach the same property.
  ASSERT_TRUE(MenuTree::GetItemProperty(deep, "frame", model.items, frame));
  EXPECT_EQ(frame, "_blank");
  std::string url;
  EXPECT_TRUE(MenuTree::GetItemProperty(Find(model, "Sample folder 2"), "URL", model.items, url));
  EXPECT_FALSE(MenuTree::GetItemProperty(Find(model, "Sample folder 1"), "URL", model.items, url));

  // Turning links off leaves out the URL of Sample folder 2 but keeps the deep item's frame.
  MakeSample(false);
  EXPECT_FALSE(MenuTree::GetItemProperty(Find(model, "Sample folder 2"), "URL", model.items, url));
  EXPECT_TRUE(MenuTree::GetItemProperty(Find(model, "Item opened in a new window"), "Frame", model.items, frame));

  // Samples go in as one undo step.
  model.Reset();
  // No placeholders are added here, so six samples give six entries. The zeros after the first
  // stepStart tie the rest to it, and one undo takes all of them back.
  model.AddSampleItems(true, nullptr, nullptr);
  ASSERT_EQ(model.undo.size(), 6u);
  EXPECT_EQ(Entry(0).stepStart, 1);
  for (std::size_t i = 1; i < 6; ++i) EXPECT_EQ(Entry(i).stepStart, 0);
}

// Checks how `position` is read. Traced: a gives [a], b at -2 goes behind it, c at 5 lies past the
// end and is appended, d at 0 goes in front, and e at -7 is appended too. The level has no
// placeholder, so -1 and -2 both land at the end.
TEST_F(MenuTreeTest, InsertPositionsAndRefusals) {
  model.Reset();
  const ItemId a = MenuTree::InsertItem(true, 0, Text("a"), kRootId, -1, model, nullptr);
  const ItemId b = MenuTree::InsertItem(true, 0, Text("b"), kRootId, -2, model, nullptr);
  const ItemId c = MenuTree::InsertItem(true, 0, Text("c"), kRootId, 5, model, nullptr);
  const ItemId d = MenuTree::InsertItem(true, 0, Text("d"), kRootId, 0, model, nullptr);
  const ItemId e = MenuTree::InsertItem(true, 0, Text("e"), kRootId, -7, model, nullptr);
  EXPECT_EQ(TreeShape(model.items), "[d,a,b,c,e]");
  // The casts to an entry type are unchecked, so the type named has to fit the edit that made the
  // entry. Here -1 and -2 are replaced by the real index, while 5 and -7 stay in the entry as the
  // caller gave them.
  EXPECT_EQ(static_cast<const UndoEntryItem&>(Entry(0)).position, 0);  // -1 recorded as the count
  EXPECT_EQ(static_cast<const UndoEntryItem&>(Entry(1)).position, 1);
  EXPECT_EQ(static_cast<const UndoEntryItem&>(Entry(2)).position, 5);  // appended, recorded as given
  EXPECT_EQ(static_cast<const UndoEntryItem&>(Entry(4)).position, -7);
  EXPECT_EQ(static_cast<const UndoEntryItem&>(Entry(2)).itemId, c);
  EXPECT_EQ((std::vector<ItemId>{a, b, c, d, e}), (std::vector<ItemId>{1, 2, 3, 4, 5}));

  // A missing parent refuses but uses up the id.
  EXPECT_EQ(MenuTree::InsertItem(true, 0, Text("x"), 99, -1, model, nullptr), 0);
  // The five insertions used ids 1 to 5, so the refused one took 6 although no item carries it.
  EXPECT_EQ(model.lastId, 6);
  // An id in use, the root's id or a negative id is refused and changes nothing.
  for (ItemId bad : {a, kRootId, -5}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(MenuTree::InsertItem(true, bad, Text("dup"), kRootId, -1, model, nullptr), 0);
  }
  // None of the four refusals left an entry; the five are the insertions from the top of the test.
  EXPECT_EQ(model.undo.size(), 5u);
  // An explicit id is kept; new ids step over it.
  EXPECT_EQ(MenuTree::InsertItem(true, 7, Text("seven"), a, -1, model, nullptr), 7);
  // The counter followed the explicit 7, which is why the next automatic id is 8 and cannot
  // collide with it.
  EXPECT_EQ(MenuTree::InsertItem(true, 0, Text("next"), a, -1, model, nullptr), 8);
  EXPECT_EQ(TreeShape(model.items), "[d,a[seven,next],b,c,e]");
}

TEST_F(MenuTreeTest, MoveRules) {
  MakeSample();
  const ItemId f1 = Find(model, "Sample folder 1");
  const ItemId f2 = Find(model, "Sample folder 2");
  const ItemId sub = Find(model, "Subfolder");
  const ItemId deep = Find(model, "Item opened in a new window");
  const ItemId rootPlaceholder = model.items.at(kRootId).children.back();
  const std::string before = TreeShape(model.items);

  // One row per refusal, with the reason as trace text. A single check after the loop can then
  // show that none of them touched the tree or the history.
  struct Refused {
    const char* why;
    ItemId id, parent;
    int position;
  };
  // f2 sits at index 1. Index 1 is its own place, and index 2 is the gap right behind it, which is
  // the same place once f2 is taken out, so both are refused as no change. A move below the item's
  // own child or grandchild would cut the branch off from the root and close it into a loop.
  for (const Refused& r : {Refused{"onto itself", f1, f1, 0}, Refused{"below own child", f1, sub, 0},
                           Refused{"below own grandchild", f1, deep, 0}, Refused{"same index", f2, kRootId, 1},
                           Refused{"next index", f2, kRootId, 2}, Refused{"placeholder elsewhere", rootPlaceholder, f1, 0},
                           Refused{"missing item", 999, kRootId, 0}, Refused{"missing parent", f2, 999, 0}}) {
    SCOPED_TRACE(r.why);
    EXPECT_FALSE(MenuTree::MoveItem(true, r.id, r.parent, r.position, model, nullptr));
  }
  EXPECT_EQ(TreeShape(model.items), before);
  EXPECT_EQ(model.undo.size(), 0u);

  // Forward within one parent: the target accounts for the item taken out.
  RecordingListener listener;
  // Position 2 counts with f1 still at index 0. Taking f1 out shifts the later items down by one,
  // so the entry holds newPosition 1, the index where f1 ends up between Sample folder 2 and the
  // placeholder.
  ASSERT_TRUE(MenuTree::MoveItem(true, f1, kRootId, 2, model, &listener));
  EXPECT_EQ(TreeShape(model.items), "[Sample folder 2[Item[_],_],Sample folder 1[Item[_],Subfolder[Item opened in a new window[_],_],_],_]");
  const auto& move = static_cast<const UndoEntryMove&>(Entry(0));
  EXPECT_EQ(move.oldIndex, 0);
  EXPECT_EQ(move.newPosition, 1);
  EXPECT_EQ(listener.calls, std::vector<std::string>{"moved " + std::to_string(f1)});

  // -1 moves to the end, and records even when the item is already there.
  ASSERT_TRUE(MenuTree::MoveItem(true, rootPlaceholder, kRootId, -1, model, nullptr));
  EXPECT_EQ(model.undo.size(), 2u);
  // The entry keeps -1 itself, unlike an insertion, which stores the count in its place.
  EXPECT_EQ(static_cast<const UndoEntryMove&>(Entry(1)).newPosition, -1);
  // A placeholder may move within its own level.
  ASSERT_TRUE(MenuTree::MoveItem(true, rootPlaceholder, kRootId, 0, model, nullptr));
  EXPECT_EQ(MenuTree::GetChild(kRootId, 0, model.items), rootPlaceholder);
  // Into another folder.
  ASSERT_TRUE(MenuTree::MoveItem(true, deep, f2, 0, model, nullptr));
  // The moved item takes its own placeholder along, so that one now lies below f2 as well.
  // IsInSubtreeOf asks for a real descendant: a folder is not in its own subtree.
  EXPECT_EQ(MenuTree::GetParentId(deep, model.items), f2);
  EXPECT_TRUE(MenuTree::IsInSubtreeOf(MenuTree::GetChild(deep, 0, model.items), f2, model.items));
  EXPECT_FALSE(MenuTree::IsInSubtreeOf(f2, f2, model.items));
}

// Children are recorded before their folder because undo replays backwards: it restores the folder
// first and so has a parent ready for each child it puts back.
TEST_F(MenuTreeTest, RemoveRecordsChildrenFirstWithOneStepStart) {
  MakeSample();
  const ItemId f1 = Find(model, "Sample folder 1");
  const std::size_t before = model.items.size();
  RecordingListener listener;
  ASSERT_TRUE(MenuTree::RemoveItem(true, f1, model, &listener));
  EXPECT_EQ(TreeShape(model.items), "[Sample folder 2[Item[_],_],_]");
  // Folder 1 held Item (+placeholder), Subfolder (+deep item +2 placeholders) and its placeholder: 8 items.
  EXPECT_EQ(model.items.size(), before - 8);
  ASSERT_EQ(model.undo.size(), 8u);
  EXPECT_EQ(Entry(0).stepStart, 1);
  for (std::size_t i = 1; i < 8; ++i) {
    EXPECT_EQ(Entry(i).kind, UndoEntry::kRemove);
    EXPECT_EQ(Entry(i).stepStart, 0);
  }
  // Post-order: the first leaf is Item's placeholder, the last entry the folder itself.
  EXPECT_EQ(static_cast<const UndoEntryItem&>(Entry(1)).data.text, "Item");
  EXPECT_EQ(static_cast<const UndoEntryItem&>(Entry(7)).itemId, f1);
  // Position 0 is the folder's old index under the root, which undo needs to put it back in front
  // of Sample folder 2.
  EXPECT_EQ(static_cast<const UndoEntryItem&>(Entry(7)).position, 0);
  EXPECT_EQ(listener.calls.back(), "removed " + std::to_string(f1) + " from -1 at 0");
  // The listener gets one call for each of the eight removed items, not one for the whole branch.
  EXPECT_EQ(listener.calls.size(), 8u);

  // f1 is gone by now, so its id is refused; the root is refused although it exists.
  EXPECT_FALSE(MenuTree::RemoveItem(true, f1, model, nullptr));
  EXPECT_FALSE(MenuTree::RemoveItem(true, kRootId, model, nullptr));
}

// Unknown ids, 0 and the root are answered with false rather than an error, and sibling or child
// lookups that find nothing return 0.
TEST_F(MenuTreeTest, CanRemoveAndNavigation) {
  MakeSample();
  const ItemId f1 = Find(model, "Sample folder 1");
  const ItemId f2 = Find(model, "Sample folder 2");
  const ItemId last = model.items.at(kRootId).children.back();
  EXPECT_TRUE(MenuTree::CanRemove(f1, model.items));
  EXPECT_FALSE(MenuTree::IsRemovable(last, model.items));
  EXPECT_FALSE(MenuTree::CanRemove(kRootId, model.items));
  EXPECT_FALSE(MenuTree::CanRemove(0, model.items));
  EXPECT_FALSE(MenuTree::CanRemove(999, model.items));
  // A second placeholder earlier in the level can go; the closing one still cannot.
  const ItemId early = MenuTree::InsertPlaceholder(true, 0, kRootId, 0, model, nullptr);
  EXPECT_TRUE(MenuTree::CanRemove(early, model.items));
  EXPECT_FALSE(MenuTree::CanRemove(last, model.items));
  // A real item in a level without placeholders cannot be removed.
  const ItemId lonely = MenuTree::InsertItem(true, 0, Text("x"), Find(model, "Item"), -1, model, nullptr);
  // The new item went in behind the placeholder, so child 0 is the placeholder, and removing it
  // leaves the real item alone in its level.
  MenuTree::RemoveItem(true, MenuTree::GetChild(Find(model, "Item"), 0, model.items), model, nullptr);
  EXPECT_FALSE(MenuTree::CanRemove(lonely, model.items));

  EXPECT_EQ(MenuTree::GetNextSibling(f1, model.items), f2);
  EXPECT_EQ(MenuTree::GetPrevSibling(f1, model.items), early);
  EXPECT_EQ(MenuTree::GetPrevSibling(early, model.items), 0);
  EXPECT_EQ(MenuTree::GetNextSibling(last, model.items), 0);
  EXPECT_EQ(MenuTree::GetNextSibling(kRootId, model.items), 0);
  // No wrap happens here: after the last child the answer is 0, not the first child of the level.
  EXPECT_EQ(MenuTree::GetNextSiblingOrFirst(last, model.items), 0);
  EXPECT_TRUE(MenuTree::IsLastChild(last, model.items));
  EXPECT_FALSE(MenuTree::IsLastChild(f2, model.items));
  EXPECT_EQ(MenuTree::IndexInParent(f2, model.items), 2);
  EXPECT_EQ(MenuTree::IndexInParent(999, model.items), -1);
  EXPECT_TRUE(MenuTree::IsTopLevel(f2, model.items));
  EXPECT_TRUE(MenuTree::HasRealChildren(model.items.at(f2), model.items));
  // This Item holds just its placeholder, which does not count as a real child.
  EXPECT_FALSE(MenuTree::HasRealChildren(model.items.at(Find(model, "Item", f2)), model.items));
  // Sample folder 2 has two children, its Item at 0 and the placeholder at 1, so -1 and 2 are the
  // nearest indexes outside the range.
  EXPECT_EQ(MenuTree::GetChild(f2, -1, model.items), 0);
  EXPECT_EQ(MenuTree::GetChild(f2, 2, model.items), 0);
}

TEST_F(MenuTreeTest, TextsAndPropertiesRecordOnlyChanges) {
  MakeSample();
  const ItemId item = Find(model, "Sample folder 2");
  RecordingListener listener;
  // A text equal to the present one is no change, while one that differs just in case is. Giving
  // an absent property an empty value is no change either, so neither the history nor the listener
  // sees it.
  EXPECT_FALSE(MenuTree::SetItemText(true, item, "Sample folder 2", model, &listener));
  EXPECT_TRUE(MenuTree::SetItemText(true, item, "sample folder 2", model, &listener));
  EXPECT_FALSE(MenuTree::SetItemProperty(true, item, "StatusText", "", model, &listener));
  EXPECT_TRUE(MenuTree::SetItemProperty(true, item, "BgColor", "Red", model, &listener));
  // Another spelling reaches the same property, which keeps its own spelling
  // and an empty value.
  EXPECT_TRUE(MenuTree::SetItemProperty(true, item, "bgcolor", "", model, &listener));
  EXPECT_FALSE(MenuTree::SetItemText(true, 999, "x", model, &listener));
  const MenuItemData& data = model.items.at(item).data;
  const auto bg = data.properties.find("BGCOLOR");
  ASSERT_NE(bg, data.properties.end());
  EXPECT_EQ(bg->first, "BgColor");
  EXPECT_EQ(bg->second, "");
  // The two colour edits stay apart although they hit one property, because entries compare names
  // with case and "bgcolor" is not "BgColor". The entry holds the name as the caller spelled it,
  // while the map keeps the first spelling.
  ASSERT_EQ(model.undo.size(), 3u);
  const auto& value = static_cast<const UndoEntryValue&>(Entry(2));
  EXPECT_EQ(value.name, "bgcolor");
  EXPECT_EQ(value.oldValue, "Red");
  EXPECT_EQ(value.newValue, "");
  // Sample folder 2 has id 5. The three refused calls, the unknown id among them, sent no
  // notification.
  EXPECT_EQ(listener.calls, (std::vector<std::string>{"text 5", "property 5", "property 5"}));
}

TEST_F(MenuTreeTest, UndoMergesTrimsAndHonoursRecordingFlag) {
  model.Reset();
  const ItemId a = MenuTree::InsertItem(true, 0, Text("a"), kRootId, -1, model, nullptr);
  // Drops the insertion's entry so that the counts below start from zero.
  model.undo.Clear();
  // One value changed twice in separate steps folds into one entry.
  MenuTree::SetItemText(true, a, "b", model, nullptr);
  MenuTree::SetItemText(true, a, "c", model, nullptr);
  ASSERT_EQ(model.undo.size(), 1u);
  // The merged entry spans both edits, so one undo goes from "c" straight back to "a" and passes
  // over "b".
  EXPECT_EQ(static_cast<const UndoEntryValue&>(Entry(0)).oldValue, "a");
  EXPECT_EQ(static_cast<const UndoEntryValue&>(Entry(0)).newValue, "c");
  // A continuation (step start clear), another name or a property names apart: new entries.
  MenuTree::SetItemText(false, a, "d", model, nullptr);
  MenuTree::SetItemProperty(true, a, "URL", "u", model, nullptr);
  MenuTree::SetItemProperty(true, a, "url", "v", model, nullptr);  // names compare case-sensitively here
  MenuTree::SetItemProperty(true, a, "Frame", "f", model, nullptr);
  // The merged entry, the text continuation, URL, url and Frame make five.
  EXPECT_EQ(model.undo.size(), 5u);

  // The limit is never below 10.
  std::filesystem::create_directories(platform::fs::SystemProfilePath().parent_path());
  ASSERT_TRUE(platform::ini::WriteValue(platform::fs::SystemProfilePath(), "Settings", "UndoSize", "3"));
  EXPECT_EQ(UndoStack::Limit(), 10u);
  model.undo.Clear();
  // The clear step start keeps these edits from merging. Eleven entries against a limit of 10 push
  // out the oldest, "t0", so the first one left holds "t1".
  for (int i = 0; i < 11; ++i) MenuTree::SetItemText(false, a, "t" + std::to_string(i), model, nullptr);
  ASSERT_EQ(model.undo.size(), 10u);
  EXPECT_EQ(static_cast<const UndoEntryValue&>(Entry(0)).newValue, "t1");
  ASSERT_TRUE(platform::ini::WriteValue(platform::fs::SystemProfilePath(), "Settings", "UndoSize", "12"));
  // The setting is read again as edits are recorded: 10 entries and 3 more would be 13, and the
  // new limit of 12 drops one.
  for (int i = 0; i < 3; ++i) MenuTree::SetItemText(false, a, "u" + std::to_string(i), model, nullptr);
  EXPECT_EQ(model.undo.size(), 12u);

  // Not recording: nothing kept, nothing dropped.
  model.undo.recording = 0;
  MenuTree::SetItemText(true, a, "quiet", model, nullptr);
  EXPECT_EQ(model.undo.size(), 12u);
  // The edit itself still reaches the item; recording governs the history alone.
  EXPECT_EQ(model.items.at(a).data.text, "quiet");
}

TEST_F(MenuTreeTest, UndoDepthHeldForABulkEditOnly) {
  model.Reset();
  const ItemId a = MenuTree::InsertItem(true, 0, Text("a"), kRootId, -1, model, nullptr);
  // ASSERT_TRUE returns from the function it stands in, so the lambda has to return void, and a
  // failed write ends the lambda but not the test around it.
  const auto setDepth = [](const char* depth) {
    std::filesystem::create_directories(platform::fs::SystemProfilePath().parent_path());
    ASSERT_TRUE(platform::ini::WriteValue(platform::fs::SystemProfilePath(), "Settings", "UndoSize", depth));
  };
  setDepth("10");
  model.undo.Clear();
  {
    // The hold fixes the depth until the closing brace destroys it, which is why the bulk edit
    // sits in a scope of its own. Within it the limit stays 10 although the profile says 20, so 14
    // edits leave 10 entries.
    const UndoStack::LimitHold hold(model.undo);
    // Changed while the bulk edit runs: not seen until it ends.
    setDepth("20");
    for (int i = 0; i < 14; ++i) MenuTree::SetItemText(false, a, "t" + std::to_string(i), model, nullptr);
    EXPECT_EQ(model.undo.size(), 10u);
  }
  MenuTree::SetItemText(false, a, "after", model, nullptr);
  // The limit is 20 now, so the new edit joins the 10 kept ones without pushing one out and is the
  // last, at index 10.
  EXPECT_EQ(model.undo.size(), 11u);
  EXPECT_EQ(static_cast<const UndoEntryValue&>(Entry(10)).newValue, "after");
}

// The history of placeholders put into a whole tree: one insertion each, in
// the order they were made (their ids), each at the end of its level; of a
// tree with more levels than the history holds, the last ones.
TEST_F(MenuTreeTest, PlaceholdersOfAWholeTreeAreRecordedOneByOne) {
  // With 3 folders of two items each, 6 leaves, 3 folders and the root give 10 placeholders. With
  // 150 folders the sum is 300 + 150 + 1 = 451, which covers a history shorter than the run of
  // insertions.
  for (const int folders : {3, 150}) {
    SCOPED_TRACE(folders);
    model.Reset();
    model.undo.recording = 0;
    for (int i = 0; i < folders; ++i) {
      const ItemId folder = MenuTree::InsertItem(false, 0, Text("f" + std::to_string(i)), kRootId, -2, model, nullptr);
      MenuTree::InsertItem(false, 0, Text("a"), folder, -2, model, nullptr);
      MenuTree::InsertItem(false, 0, Text("b"), folder, -2, model, nullptr);
    }
    model.undo.recording = 1;
    // From here on new ids come from EnsurePlaceholders alone, so the ids above this mark are
    // exactly the placeholders, in the order of their creation.
    const ItemId before = model.lastId;
    MenuTree::EnsurePlaceholders(kRootId, model, nullptr);

    std::vector<std::string> want;
    for (ItemId id = before + 1; id <= model.lastId; ++id) {
      const ItemId parent = MenuTree::GetParentId(id, model.items);
      want.push_back(std::to_string(id) + " in " + std::to_string(parent) + "@" +
                     std::to_string(MenuTree::IndexInParent(id, model.items)));
    }
    const std::size_t limit = UndoStack::Limit();
    // Cut from the front, just as the stack drops its oldest entries.
    if (want.size() > limit) want.erase(want.begin(), want.end() - static_cast<std::ptrdiff_t>(limit));
    std::vector<std::string> got;
    for (std::size_t i = 0; i < model.undo.size(); ++i) {
      const auto& e = static_cast<const UndoEntryItem&>(Entry(i));
      EXPECT_EQ(e.kind, UndoEntry::kInsert);
      // Even the first placeholder opens no step. The insertions join the step of the edit before
      // them, so that one undo takes back both.
      EXPECT_EQ(e.stepStart, 0);
      EXPECT_TRUE(e.data.text.empty() && e.data.properties.empty());
      got.push_back(std::to_string(e.itemId) + " in " + std::to_string(e.parentId) + "@" + std::to_string(e.position));
    }
    EXPECT_EQ(got, want);
    // current() is the index of the newest entry, where the next undo begins.
    EXPECT_EQ(model.undo.current(), model.undo.size() - 1);
    EXPECT_EQ(model.undo.recording, 1);
  }
}

TEST_F(MenuTreeTest, UndoAndRedoReplayWholeSteps) {
  MakeSample();
  model.undo.Clear();
  const std::string start = TreeShape(model.items);
  // A copy, not a reference: undo and redo change model.items, and this keeps the state to compare
  // with.
  const ItemMap original = model.items;
  const ItemId f1 = Find(model, "Sample folder 1");
  const ItemId f2 = Find(model, "Sample folder 2");

  // Four steps are built here. The URL edit has a clear step start and belongs to the text edit,
  // the move and the removal are one step each, and the insertion takes in the placeholder that
  // EnsurePlaceholders adds.
  ASSERT_TRUE(MenuTree::SetItemText(true, f2, "Renamed", model, nullptr));
  ASSERT_TRUE(MenuTree::SetItemProperty(false, f2, "URL", "http://example.org/", model, nullptr));
  ASSERT_TRUE(MenuTree::MoveItem(true, f2, f1, 0, model, nullptr));
  ASSERT_TRUE(MenuTree::RemoveItem(true, Find(model, "Subfolder"), model, nullptr));
  const ItemId added = MenuTree::InsertItem(true, 0, Text("New"), kRootId, 0, model, nullptr);
  MenuTree::EnsurePlaceholders(added, model, nullptr);
  const std::string end = TreeShape(model.items);
  const ItemMap edited = model.items;

  int steps = 0;
  while (MenuTree::Undo(model, nullptr)) ++steps;
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(TreeShape(model.items), start);
  // TreeShape shows neither properties nor ids, so these are compared apart. Equal child lists
  // mean that undo gave the removed Subfolder its old id back.
  EXPECT_EQ(model.items.at(f2).data, original.at(f2).data);
  EXPECT_EQ(model.items.at(f1).children, original.at(f1).children);

  while (MenuTree::Redo(model, nullptr)) --steps;
  // Counting down from four to zero shows that redo stops at the same step boundaries as undo.
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(TreeShape(model.items), end);
  EXPECT_EQ(model.items.size(), edited.size());

  // A new edit after an undo drops the redo tail.
  ASSERT_TRUE(MenuTree::Undo(model, nullptr));
  MenuTree::SetItemText(true, f1, "Other", model, nullptr);
  EXPECT_FALSE(MenuTree::Redo(model, nullptr));
}

// Child lists keep their first ids in themselves: moves and removals that
// take a folder's list across that limit, either way, undo and redo to the
// very lists they started from.
TEST_F(MenuTreeTest, EditsAcrossTheInlineChildLimitUndoAndRedoExactly) {
  model.Reset();
  model.undo.recording = 0;
  const ItemId a = MenuTree::InsertItem(false, 0, Text("A"), kRootId, -2, model, nullptr);
  const ItemId b = MenuTree::InsertItem(false, 0, Text("B"), kRootId, -2, model, nullptr);
  const ItemId a1 = MenuTree::InsertItem(false, 0, Text("a1"), a, -2, model, nullptr);
  for (const char* text : {"b1", "b2", "b3"}) MenuTree::InsertItem(false, 0, Text(text), b, -2, model, nullptr);
  MenuTree::EnsurePlaceholders(kRootId, model, nullptr);
  model.undo.recording = 1;
  model.undo.Clear();
  const ItemMap original = model.items;
  ASSERT_EQ(TreeShape(model.items), "[A[a1[_],_],B[b1[_],b2[_],b3[_],_],_]");

  const ItemId b1 = Find(model, "b1");
  const ItemId b2 = Find(model, "b2");
  // The lists step by step: A becomes [b1,a1,_], [b1,b2,a1,_] and [b1,b2,_], while B becomes
  // [b2,b3,_], [b3,_], [b3,a1,_] and, once b3 is gone, [a1,_]. Taking b1 out to the root leaves A
  // with [b2,_].
  ASSERT_TRUE(MenuTree::MoveItem(true, b1, a, 0, model, nullptr));   // A: 2 -> 3, B: 4 -> 3
  ASSERT_TRUE(MenuTree::MoveItem(true, b2, a, 1, model, nullptr));   // A: 3 -> 4, B: 3 -> 2
  ASSERT_TRUE(MenuTree::MoveItem(true, a1, b, 1, model, nullptr));   // A: 4 -> 3, B: 2 -> 3
  ASSERT_TRUE(MenuTree::RemoveItem(true, Find(model, "b3"), model, nullptr));  // B: 3 -> 2
  ASSERT_TRUE(MenuTree::MoveItem(true, b1, kRootId, 0, model, nullptr));  // A: 3 -> 2
  const std::string end = TreeShape(model.items);
  EXPECT_EQ(end, "[b1[_],A[b2[_],_],B[a1[_],_],_]");
  const ItemMap edited = model.items;

  while (MenuTree::Undo(model, nullptr)) {
  }
  EXPECT_EQ(TreeShape(model.items), TreeShape(original));
  // The shape prints each placeholder as "_", so two swapped ones would look right; comparing the
  // id lists item by item catches that.
  for (const auto& [id, item] : original) {
    SCOPED_TRACE(id);
    EXPECT_EQ(model.items.at(id).children, item.children);
  }
  while (MenuTree::Redo(model, nullptr)) {
  }
  EXPECT_EQ(TreeShape(model.items), end);
  for (const auto& [id, item] : edited) {
    SCOPED_TRACE(id);
    EXPECT_EQ(model.items.at(id).children, item.children);
  }
}

TEST_F(MenuTreeTest, UndoNeverReachesBackPastTheFloor) {
  MakeSample();
  const ItemId f1 = Find(model, "Sample folder 1");
  ASSERT_TRUE(MenuTree::SetItemText(true, f1, "Before", model, nullptr));
  // Shuts the entries made so far off from undo, so the rename to "Before" stays whatever is
  // undone later.
  model.undo.SetFloor();
  // An edit that continues no step of its own, right after the floor.
  const ItemId added = MenuTree::InsertItem(false, 0, Text("Added"), kRootId, 0, model, nullptr);
  ASSERT_NE(added, kNoItem);
  ASSERT_TRUE(MenuTree::Undo(model, nullptr));
  EXPECT_EQ(MenuTree::GetItem(added, model.items), nullptr);
  EXPECT_EQ(model.items.at(f1).data.text, "Before");
  EXPECT_FALSE(MenuTree::Undo(model, nullptr));
  // Trimming the oldest entries moves the floor along with them.
  ASSERT_TRUE(MenuTree::Redo(model, nullptr));
  // The rename, the insertion and 300 edits are more than the stack keeps. The rename is trimmed
  // first, and a floor left at its old index would then lock entries that may still be undone.
  for (int i = 0; i < 300; ++i) {
    // Text and property by turns, so that no change folds into the last.
    if (i % 2 == 0) {
      MenuTree::SetItemText(true, added, "t" + std::to_string(i), model, nullptr);
    } else {
      MenuTree::SetItemProperty(true, added, "URL", "u" + std::to_string(i), model, nullptr);
    }
  }
  int steps = 0;
  while (MenuTree::Undo(model, nullptr)) ++steps;
  // Each edit left is a step of its own, so the number of undos equals the number of entries kept.
  EXPECT_EQ(steps, static_cast<int>(UndoStack::Limit()));
  EXPECT_EQ(model.items.at(f1).data.text, "Before");
}

TEST_F(MenuTreeTest, ViewStateOpensOnlyTheBranchToTheCurrentItem) {
  MakeSample();
  const ItemId f1 = Find(model, "Sample folder 1");
  const ItemId sub = Find(model, "Subfolder");
  const ItemId deep = Find(model, "Item opened in a new window");
  MenuViewState view;
  view.Reset(kRootId, model);
  EXPECT_EQ(view.GetCurrentId(), f1);
  // The folder stands before the root because the walk upwards adds it first, and Reset opens the
  // root itself only afterwards.
  EXPECT_EQ(view.expanded, (MenuIdList{f1, kRootId}));

  view.Reset(deep, model);
  // The root is absent: the walk stops in front of it, and it was not the id asked for.
  EXPECT_EQ(view.expanded, (MenuIdList{deep, sub, f1}));

  view.SelectTopLevelPlaceholder(model);
  EXPECT_EQ(view.GetCurrentId(), model.items.at(kRootId).children.back());
  // A placeholder has no children, so there is nothing to open.
  EXPECT_TRUE(view.expanded.empty());

  MenuViewState fresh;
  model.Reset();
  model.AddSampleItems(true, nullptr, &fresh);
  // Given a view, AddSampleItems makes the first sample current in it.
  EXPECT_EQ(fresh.GetCurrentId(), Find(model, "Sample folder 1"));
}

TEST_F(MenuTreeTest, AddAncestorFoldersOpensTheBranchRootFirst) {
  MakeSample();
  const ItemId f1 = Find(model, "Sample folder 1");
  const ItemId sub = Find(model, "Subfolder");
  const ItemId deep = Find(model, "Item opened in a new window");
  MenuIdList open;
  // `sub` goes in beforehand to show that an open folder keeps its place and is not added twice.
  // The missing ones follow from the root down, and the item itself comes last because it has
  // children.
  open.Append(sub);
  MenuTree::AddAncestorFolders(deep, model.items, open);
  EXPECT_EQ(open, (MenuIdList{sub, kRootId, f1, deep}));
  MenuIdList none;
  MenuTree::AddAncestorFolders(MenuTree::GetChild(deep, 0, model.items), model.items, none);
  EXPECT_EQ(none.size(), 4u);  // the placeholder itself has no children
}

TEST_F(MenuTreeTest, SortIgnoresCaseAtEveryLevel) {
  model.Reset();
  const ItemId b = MenuTree::InsertItem(true, 0, Text("beta"), kRootId, -1, model, nullptr);
  MenuTree::InsertItem(true, 0, Text("Alpha"), kRootId, -1, model, nullptr);
  MenuTree::InsertItem(true, 0, Text("zeta"), b, -1, model, nullptr);
  MenuTree::InsertItem(true, 0, Text("Eta"), b, -1, model, nullptr);
  // Both levels were filled in reverse order, so each has to change: the top level by its own
  // sort, the children of beta by the recursion.
  MenuTree::SortChildrenRecursive(kRootId, model);
  EXPECT_EQ(TreeShape(model.items), "[Alpha,beta[Eta,zeta]]");
}

// The sort follows the user's language, as the environment names it.
TEST_F(MenuTreeTest, SortFollowsTheUsersLanguage) {
  struct Case {
    const char* locale;
    const char* want;
  };
  const char* saved = std::getenv("LC_ALL");
  // Copied because setenv may overwrite or free the storage that getenv pointed to. From here on
  // `saved` serves only to tell an unset variable from an empty one.
  const std::string previous = saved != nullptr ? saved : "";
  int compared = 0;
  // German sorts Ä and Ö with A and O, so Äpfel follows Apfel; Swedish treats them as letters of
  // their own after Z. One input thus has two right orders, and a fixed order could not meet both.
  for (const Case& c : {Case{"de_DE.UTF-8", "[Apfel,Äpfel,Birne,Öl,Zitrone]"},
                        Case{"sv_SE.UTF-8", "[Apfel,Birne,Zitrone,Äpfel,Öl]"}}) {
    SCOPED_TRACE(c.locale);
    // A locale that is not installed is passed over, so the other one is still checked.
    if (!platform::text::Collator(c.locale).HasLocale()) continue;
    ++compared;
    model.Reset();
    for (const char* caption : {"Öl", "Zitrone", "Äpfel", "Birne", "Apfel"}) {
      MenuTree::InsertItem(true, 0, Text(caption), kRootId, -1, model, nullptr);
    }
    ::setenv("LC_ALL", c.locale, 1);
    MenuTree::SortChildrenRecursive(kRootId, model);
    EXPECT_EQ(TreeShape(model.items), c.want);
  }
  // The environment belongs to the whole process, so it is put back before the skip below, which
  // leaves the function.
  if (saved != nullptr) {
    ::setenv("LC_ALL", previous.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
  if (compared == 0) GTEST_SKIP() << "the German and Swedish locales are not installed (scripts/install-deps.sh)";
}

TEST_F(MenuTreeTest, ResetLeavesOnlyTheRoot) {
  MakeSample();
  // These entries lie outside the item map and show that Reset empties the other containers too.
  model.extensionRecords[3].text1 = "kept until reset";
  model.namedValues[0].Set("a", "b");
  ASSERT_TRUE(model.Reset());
  EXPECT_EQ(model.items.size(), 1u);
  EXPECT_EQ(model.items.at(kRootId).parent, kNoItem);
  // With the counter at 0 the next automatic id is 1, whereas a newly built model starts with its
  // counter at 1.
  EXPECT_EQ(model.lastId, 0);
  EXPECT_EQ(model.undo.size(), 0u);
  EXPECT_TRUE(model.extensionRecords.empty());
  EXPECT_TRUE(model.namedValues[0].empty());
  EXPECT_EQ(model.settings.outputFileName, "menu.htm");
  EXPECT_EQ(model.settings.schemeBlockKind, 2);
  EXPECT_EQ(model.siteTools.siteIndexPageNames, model.settings.indexPageNames);

  // A model holds its root from the start.
  const MenuModel fresh;
  EXPECT_EQ(fresh.items.count(kRootId), 1u);
  EXPECT_EQ(fresh.lastId, 1);
  MenuModel empty;
  MenuTree::EnsurePlaceholders(kRootId, empty, nullptr);
  EXPECT_EQ(TreeShape(empty.items), "[_]");
}

}  // namespace
