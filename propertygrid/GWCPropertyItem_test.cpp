/*
 * Checks the items' geometry, enabled state, row span and joined child texts without drawing
 * anything. Small trees are built from the fixture's list, and a test control supplies the
 * measures and counts the notifications that items send. The expected rectangles rest on a
 * TextIndent of 3, a margin of 16, a name column of 150 and a row height of 17.
 */
#include "propertygrid/GWCPropertyItem.h"

#include <gtest/gtest.h>

#include "platform/window/Font.h"
#include "propertygrid/GWCControl.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/GWCValueType.h"
#include "propertygrid/TestControl.h"

namespace {

using platform::window::Rect;

class ItemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GWCValueTypes::Register(GWCBasicValueType::Instance());
    // TextIndent is global and the numbers below depend on it, so the old value is put back in
    // TearDown.
    savedIndent = TextIndent;
    TextIndent = 3;
  }
  void TearDown() override {
    TextIndent = savedIndent;
    GWCValueTypes::Unregister(GWCBasicValueType::Instance());
  }

  template <typename T>
  GWCDeepIterator Add(GWCItemList& list, T* item, int level) {
    // The level has to match the depth at which the item is added; nothing here derives it from
    // the list.
    item->SetControl(&control);
    item->SetLevel(level);
    GWCItemNode* node = list.Append(item);
    return GWCDeepIterator(node, &list);
  }

  // Outlives `root`, whose items point to it, because members are destroyed in reverse order.
  TestControl control;
  GWCItemList root;
  int savedIndent = 0;
};

TEST_F(ItemTest, GeometryFollowsLevelsAndViewModes) {
  // Starts at y = 34 so that a result which forgets the row's own top would show.
  const Rect row{0, 34, 300, 51};
  GWCDeepIterator category = Add(root, new GWCCategoryItem(1, "Visual", -1), 0);
  GWCDeepIterator parent = Add(*category.ChildrenOf(), new GWCPropertyItem(2), 1);
  GWCDeepIterator child = Add(*parent.ChildrenOf(), new GWCPropertyItem(3), 2);
  GWCDeepIterator leaf = Add(*category.ChildrenOf(), new GWCPropertyItem(4), 1);

  // Indents: one step is TextIndent + 9 = 12.
  EXPECT_EQ((*category)->GetIndent(category), 0);
  EXPECT_EQ((*parent)->GetIndent(parent), 12);  // level 1 with a visible child
  EXPECT_EQ((*leaf)->GetIndent(leaf), 0);
  // A level 2 leaf: (2 - 1) * 12 = 12, level with its parent's name.
  EXPECT_EQ((*child)->GetIndent(child), 12);
  (*child)->SetVisible(false);
  // Hiding the sole child turns the parent into a leaf for the layout, and the step reserved for
  // the glyph goes away.
  EXPECT_EQ((*parent)->GetIndent(parent), 0);
  (*child)->SetVisible(true);

  // The glyph: level 0 in the margin, deeper levels after the indent.
  EXPECT_EQ((*category)->GetGlyphRect(row, category), (Rect{4, 38, 13, 47}));
  EXPECT_EQ((*parent)->GetGlyphRect(row, parent), (Rect{20, 38, 29, 47}));
  EXPECT_EQ((*child)->GetGlyphRect(row, child), (Rect{32, 38, 41, 47}));

  // Name, check box and value cells.
  EXPECT_EQ((*parent)->GetNameRect(row, parent), (Rect{32, 34, 166, 51}));
  EXPECT_EQ((*parent)->GetNameCellRect(row, parent), (Rect{17, 34, 166, 51}));
  EXPECT_EQ((*parent)->GetCheckBoxRect(row, parent), (Rect{32, 36, 45, 49}));
  EXPECT_EQ((*parent)->GetValueRect(row), (Rect{168, 34, 300, 51}));
  bool on = true;
  (*parent)->SetCheckBox(&on);
  // The box's side is 17 - 4 = 13, followed by a TextIndent of 3.
  EXPECT_EQ((*parent)->GetNameRect(row, parent).left, 32 + 13 + 3);

  // A category's name spans the row unless the name column divides it.
  EXPECT_EQ((*category)->GetNameRect(row, category), (Rect{20, 34, 166, 51}));
  control.divided = false;
  EXPECT_EQ((*category)->GetNameRect(row, category).right, 300);

  // Flat views: one step for rows with a parent or children.
  control.viewMode = GWCControl::kFlatSorted;
  // The same leaf had no indent in the categorized view; here having a parent is enough for a
  // step.
  EXPECT_EQ((*leaf)->GetIndent(leaf), 12);
  // The level no longer counts: this level 2 child gets the same x as a level 1 row.
  EXPECT_EQ((*child)->GetGlyphRect(row, child).left, 16 + 3 + 1);
  GWCDeepIterator top = Add(root, new GWCPropertyItem(5), 0);
  EXPECT_EQ((*top)->GetIndent(top), 0);
}

TEST_F(ItemTest, SubCategoriesIndentByTheirLevel) {
  GWCDeepIterator category = Add(root, new GWCCategoryItem(1, "A", -1), 0);
  GWCDeepIterator sub = Add(*category.ChildrenOf(), new GWCSubCategoryItem(2, "B", -1), 1);
  // The sub-category has no children, so a plain item at level 1 would get 0 here.
  EXPECT_EQ((*sub)->GetIndent(sub), 12);
  EXPECT_EQ((*sub)->GetName(), "B");
}

TEST_F(ItemTest, EnabledStateFollowsTheCheckVariable) {
  GWCDeepIterator it = Add(root, new GWCPropertyItem(1), 0);
  GWCPropertyItem* item = *it;
  bool checked = false;
  item->SetCheckBox(&checked);
  EXPECT_FALSE(item->IsEnabled());
  checked = true;  // changed outside the grid
  EXPECT_TRUE(item->IsEnabled());

  // The arguments after the iterator are enabled, keep and bound.
  item->SetEnabled(it, false, false, true);  // bound: writes the variable
  EXPECT_FALSE(checked);
  EXPECT_EQ(control.enabledCalls, 1);
  EXPECT_FALSE(control.lastEnabled);
  EXPECT_TRUE(control.lastBound);

  checked = true;
  item->SetEnabled(it, true, false, false);  // not bound: the flag takes the variable
  EXPECT_TRUE(item->GetEnabledFlag());
  checked = false;
  // The variable is false now, so without `keep` the flag would have become false as well.
  item->SetEnabled(it, true, true, false);  // keep: the flag stays
  EXPECT_TRUE(item->GetEnabledFlag());
  // `keep` doesn't hold back disabling.
  item->SetEnabled(it, false, true, false);
  EXPECT_FALSE(item->GetEnabledFlag());
}

TEST_F(ItemTest, HotLinkRowsTakeNoFeelAndRowSpanRelaysOut) {
  // Lives on the stack and is never put into a list, because Release would delete it with the last
  // reference.
  GWCHotLinkItem link(1);
  // Any non-null pointer will do: the override drops it without looking at it.
  link.SetFeel(reinterpret_cast<GWCFeel*>(&control));
  EXPECT_EQ(link.GetFeel(), nullptr);
  GWCDeepIterator it = Add(root, new GWCPropertyItem(2), 0);
  (*it)->SetRowSpan(3);
  EXPECT_EQ((*it)->GetRowSpan(), 3);
  EXPECT_EQ(control.rowsChanged, 1);
}

TEST_F(ItemTest, ParentTextIsTheChildrenJoined) {
  GWCDeepIterator parent = Add(root, new GWCPropertyItem(1), 0);
  (*parent)->SetValue(GWCValueTypes::Create(1, kindCString, nullptr));
  (*parent)->GetValue()->SetControl(&control);
  for (const char* text : {"a", "b", "c"}) {
    GWCDeepIterator child = Add(*parent.ChildrenOf(), new GWCPropertyItem(2), 1);
    (*child)->SetValue(GWCValueTypes::Create(2, kindCString, nullptr));
    (*child)->GetValue()->ParseText(text);
  }
  (*parent)->SetValueFromChildren(parent);
  // The blank after each separator is added by the item, not by the value.
  EXPECT_EQ((*parent)->GetValue()->GetText(), "a; b; c");
  // The parent's value alone was given the control, so parsing the children's texts isn't counted,
  // and the join sets the text once.
  EXPECT_EQ(control.refreshed, 1);
}

}  // namespace
