/*
 * Drives the row window through a grid and simulated mouse and keyboard input, then checks the
 * resulting rectangles, scroll positions, selection, texts and accessibility nodes. The tests
 * share one fixture, which builds rows with known ids and reads back the selected id and the
 * scroll position. Input sent through input_ is followed by Pump() before its effect is checked.
 * Notifications to the owner are read from grid->log, which a test clears first when only later
 * entries matter. Expected places are computed from the measured row height, so they hold for
 * whatever font the grid uses.
 */
#include "propertygrid/GWCPropertyList.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/window/Canvas.h"
#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/controls/EditControl.h"
#include "propertygrid/GWCMessages.h"
#include "propertygrid/GWCToolTip.h"
#include "propertygrid/GridTestSupport.h"

namespace gridtest {
namespace {

namespace vk = pw::vk;
using pw::Rect;
using pw::ScrollBarKind;
using pw::ScrollCode;

// What GetItemRect returns for a row that is not on screen.
constexpr Rect kNoRect{-1, -1, -1, -1};

class ListTest : public GridTest {
 protected:
  // A category with `rows` text rows under it (ids 100, 101, ...).
  GWCDeepIterator Fill(int rows, const char* feel = nullptr) {
    // The category has the id -1, by which tests look it up later. It takes the first line, so row
    // i, with the id 100 + i, stands on line i + 1 while each row spans one line.
    GWCDeepIterator category = grid->AddCategory(-1, "General");
    for (int i = 0; i < rows; ++i) AddText(category, 100 + i, "Row " + std::to_string(i), feel);
    Pump();
    return category;
  }
  // Id of the selected row, or -2 when nothing is selected; -1 would not do, being the id of the
  // category that Fill adds.
  int Selected() {
    const GWCPropertyItem* item = *grid->GetSelectedItem();
    return item ? item->GetId() : -2;
  }
  // The scroll bar's position counts lines from 0, whereas GetTopLine counts from 1 within the top
  // row.
  int Position() { return List().ScrollPosition(ScrollBarKind::Vertical); }
};

TEST_F(ListTest, RowsAreTheFontHeightPlusFourAndFollowEachOther) {
  // The canvas is never drawn on; it serves only to measure text in the grid's font.
  pw::Canvas measure(pw::Size{1, 1});
  measure.SetFont(grid->GetFont());
  EXPECT_EQ(RowHeight(), measure.TextExtent("A0j").height + 4);
  EXPECT_EQ(TextIndent, pw::controls::EditControl::DefaultMargin(grid->GetFont()) + 2);

  // Empty: nothing selected, no scroll bar, no rectangles.
  EXPECT_TRUE(List().GetSelectedItem().IsEnd());
  EXPECT_FALSE(List().HasStyle(pw::style::kVScroll));
  EXPECT_EQ(grid->GetItemRect(List().Begin()), kNoRect);

  GWCDeepIterator category = Fill(2);
  const int h = RowHeight();
  const int width = List().ClientRect().right;
  EXPECT_EQ(grid->GetItemRect(category), (Rect{0, 0, width, h}));
  EXPECT_EQ(grid->GetItemRect(grid->FindItem(101)), (Rect{0, 2 * h, width, 3 * h}));
  (*grid->FindItem(100))->SetRowSpan(3);
  EXPECT_EQ(grid->GetItemRect(grid->FindItem(101)), (Rect{0, 4 * h, width, 5 * h}));
  EXPECT_EQ(List().RowFromPoint({5, 4 * h + 1}), grid->FindItem(101));
  // The content ends at 5 * h, and a point below the last row gives End() rather than the nearest
  // row.
  EXPECT_TRUE(List().RowFromPoint({5, 5 * h + 1}).IsEnd());
}

TEST_F(ListTest, ScrollingGoesLineByLineThroughTallRows) {
  GWCDeepIterator category = Fill(30);
  const int h = RowHeight();
  const int H = List().ClientRect().Height();
  ASSERT_TRUE(List().HasStyle(pw::style::kVScroll));
  pw::ScrollInfo info = List().GetScrollInfo(ScrollBarKind::Vertical);
  // Thirty rows and the category make 31 lines, and the maximum is the index of the last one.
  EXPECT_EQ(info.max, 30);
  EXPECT_EQ(info.page, H / h);

  (*category)->SetRowSpan(3);
  // The category now spans three lines. Two steps down stay inside it: the top line goes to 2 and
  // 3 while the position goes to 1 and 2.
  for (int line = 2; line <= 3; ++line) {
    List().VScroll(ScrollCode::LineDown);
    EXPECT_EQ(List().GetTopRow(), category);
    EXPECT_EQ(List().GetTopLine(), line);
    EXPECT_EQ(Position(), line - 1);
  }
  // The third step leaves the category, so row 100 becomes the top row and its line count starts
  // again at 1.
  List().VScroll(ScrollCode::LineDown);
  EXPECT_EQ(List().GetTopRow(), grid->FindItem(100));
  EXPECT_EQ(List().GetTopLine(), 1);
  EXPECT_EQ(Position(), 3);
  EXPECT_EQ(grid->GetItemRect(grid->FindItem(101)).top, h);

  // The wheel: 120 a line up, less than a notch nothing.
  input_.Wheel(At(50, 50), 240);
  Pump();
  // A delta of 240 is two notches up, which takes the position from 3 to 1.
  EXPECT_EQ(Position(), 1);
  input_.Wheel(At(50, 50), -119);
  Pump();
  EXPECT_EQ(Position(), 1);
  input_.Wheel(At(50, 50), -120);
  Pump();
  EXPECT_EQ(Position(), 2);
}

TEST_F(ListTest, ContentAsHighAsTheClientNeedsNoScrollBar) {
  const int h = RowHeight();
  // The row height was measured on the old grid, which goes away here; the new one is made exactly
  // five such rows high.
  grid.reset();
  MakeGrid({0, 0, 300, 5 * h});
  Fill(4);
  // Four rows and their category fill the five lines exactly; only the sixth row, added next,
  // brings the bar.
  EXPECT_FALSE(List().HasStyle(pw::style::kVScroll));
  AddText(grid->FindItem(-1), 200, "One more", nullptr);
  Pump();
  EXPECT_TRUE(List().HasStyle(pw::style::kVScroll));
}

TEST_F(ListTest, NameColumnStaysWithinItsBounds) {
  Fill(1);
  const int width = List().ClientRect().Width();
  ASSERT_EQ(width, 300);
  List().SetNameColumnWidth(5);
  // 20 is the least width of the name column.
  EXPECT_EQ(grid->GetNameColumnWidth(), 20);
  List().SetNameColumnWidth(400);
  // The upper bound leaves 20 for the values beside the margin of 16: 300 - 16 - 20 = 264.
  EXPECT_EQ(grid->GetNameColumnWidth(), 264);
  grid->ShowMargin(false);
  List().SetNameColumnWidth(400);
  EXPECT_EQ(grid->GetNameColumnWidth(), 281);
  grid->ShowMargin(true);
  List().SetNameColumnWidth(150);
  grid->Move({0, 0, 100, 200});
  Pump();
  // The column shrinks further than the upper bound demands, which would be 100 - 16 - 20 = 64.
  EXPECT_EQ(grid->GetNameColumnWidth(), 42);

  // Sized to its names before it had a width, the column leaves the values
  // their room once the grid is placed, and again when a scroll bar comes.
  grid.reset();
  MakeGrid({});
  Fill(1);
  List().SetNameColumnWidth(256);
  // With no client width yet there is nothing to bound the column by, so 256 is kept as given.
  EXPECT_EQ(grid->GetNameColumnWidth(), 256);
  grid->Move({0, 0, 290, 200});
  Pump();
  EXPECT_GE(grid->GetNameColumnWidth(), 200);
  // At a width of 290 the bound is 290 - 16 - 20 = 254, so the 256 set earlier has to give way.
  // The check before this one makes sure that it gives way only a little and does not collapse to
  // the minimum.
  EXPECT_LE(grid->GetNameColumnWidth() + 16 + 20, List().ClientRect().Width());
  // The additional rows exceed the height of 200. The scroll bar narrows the client, so the bound
  // has to be applied once more.
  Fill(20);
  ASSERT_TRUE(List().HasStyle(pw::style::kVScroll));
  EXPECT_LE(grid->GetNameColumnWidth() + 16 + 20, List().ClientRect().Width());
}

TEST_F(ListTest, AClientShorterThanARowDoesNotHangTheKeys) {
  grid.reset();
  // A client height of 5 cannot hold even one row, so a page comes to less than a line.
  MakeGrid({0, 0, 300, 5});
  Fill(5);
  grid->SelectItem(grid->FindItem(100));
  List().SetFocus();
  Key(vk::kDown);
  Key(vk::kDown);
  Key(vk::kEnd);
  Key(vk::kPageDown);
  Key(vk::kUp);
  EXPECT_TRUE(List().EnsureVisible(grid->FindItem(104)));
  // Two Downs go from 100 to 102, End goes to 104, Page Down has nowhere further to go, and Up
  // gives 103. EnsureVisible does not touch the selection.
  EXPECT_EQ(Selected(), 103);
}

TEST_F(ListTest, SortedViewKeepsTheSelectedPropertyAndDropsACategory) {
  GWCDeepIterator category = grid->AddCategory(-1, "General");
  int id = 1;
  for (const char* name : {"Zeta", "beta", "alpha", "Beta", "Alpha"}) AddText(category, id++, name, nullptr);
  // Id 4 is "Beta", the fourth name added.
  grid->SelectItem(grid->FindItem(4));
  grid->log.clear();
  List().SetViewMode(GWCControl::kFlatSorted);
  std::vector<std::string> names;
  for (GWCDeepIterator it = grid->GetFirstRow(); !it.IsEnd(); ++it) names.push_back((*it)->GetName());
  // The order is case-sensitive: capitals come before small letters, so "Zeta" precedes "alpha".
  // The category itself is not among the rows.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta", "Zeta", "alpha", "beta"}));
  EXPECT_EQ(Selected(), 4);
  EXPECT_EQ(grid->log.back(), "mode 3");

  List().SetViewMode(GWCControl::kCategorized);
  EXPECT_EQ(Selected(), 4);
  EXPECT_EQ(grid->GetFirstRow(), grid->FindItem(-1));
  grid->SelectItem(grid->FindItem(-1));
  List().SetViewMode(GWCControl::kFlat);
  // The flat view has no row for the category, so the selection is dropped instead of moving to a
  // neighbour.
  EXPECT_EQ(Selected(), -2);
  EXPECT_EQ((*grid->GetFirstRow())->GetName(), "Zeta");  // tree order
}

TEST_F(ListTest, FlatViewsHaveAtMostTwoLevels) {
  GWCDeepIterator category = grid->AddCategory(-1, "General");
  GWCDeepIterator a = AddText(category, 1, "a", nullptr);
  GWCDeepIterator b = AddText(a, 2, "b", nullptr);
  // In the tree c lies under b and b under a, one level deeper than a flat view shows.
  AddText(b, 3, "c", nullptr);
  List().SetViewMode(GWCControl::kFlat);
  GWCDeepIterator first = grid->GetFirstRow();
  ASSERT_EQ((*first)->GetId(), 1);
  std::vector<int> children;
  // The list of children ends at its end node, not at a null pointer.
  for (GWCItemNode* n = first.ChildrenOf()->First(); n != first.ChildrenOf()->EndNode(); n = n->NextSibling()) {
    children.push_back(n->GetItem()->GetId());
  }
  // c has moved up beside b, so both are direct children of a, in tree order.
  EXPECT_EQ(children, (std::vector<int>{2, 3}));
}

TEST_F(ListTest, CollapsingAParentSelectsItBeforeTellingTheOwner) {
  GWCDeepIterator category = Fill(3);
  grid->SelectItem(grid->FindItem(101));
  grid->log.clear();
  List().Expand(category, false);
  // Row 101 vanishes with the collapse, so the selection has moved to the category by the time the
  // owner hears of it. An owner that asks for the selected row while handling "collapsed" gets one
  // that is still shown.
  EXPECT_EQ(grid->log, (std::vector<std::string>{"selected -1", "collapsed -1"}));
  EXPECT_EQ(grid->GetLastRow(), category);
}

TEST_F(ListTest, ACompositeSplitsItsTextOverItsChildren) {
  GWCDeepIterator category = grid->AddCategory(-1, "General");
  GWCDeepIterator parent = AddText(category, 1, "Size", nullptr);
  GWCDeepIterator width = AddText(parent, 2, "Width", nullptr);
  GWCDeepIterator height = AddText(parent, 3, "Height", nullptr);
  (*parent)->GetValue()->SetText("1;2");
  EXPECT_EQ(TextOf(width), "1");
  EXPECT_EQ(TextOf(height), "2");
  // The parent's text is joined from its children with "; ", so the space appears although "1;2"
  // was set without one.
  EXPECT_EQ(TextOf(parent), "1; 2");
  (*parent)->GetValue()->SetText("7; 8;9");
  // Only as many pieces are cut as there are children: "7" goes to the first, and "8;9" stays
  // whole for the second, without its leading space.
  EXPECT_EQ(TextOf(height), "8;9");  // the last child takes the rest
  (*width)->GetValue()->SetText("5");
  List().SyncCompositeValue(width);
  // Passing the changed child rebuilds the parent's text from both children, the second of which
  // still holds "8;9".
  EXPECT_EQ(TextOf(parent), "5; 8;9");
}

TEST_F(ListTest, KeysMoveTheSelectionAndExpand) {
  // A category above the one under test gives Left a row to move up to once there is nothing more
  // to collapse.
  GWCDeepIterator top = grid->AddCategory(-2, "Top");
  AddText(top, 1, "a", nullptr);
  GWCDeepIterator category = Fill(3);
  List().SetFocus();
  grid->SelectItem(category);
  Key(vk::kLeft);  // collapses
  EXPECT_FALSE((*category)->IsExpanded());
  EXPECT_EQ(Selected(), -1);
  Key(vk::kLeft);  // now acts as Up
  EXPECT_EQ(Selected(), 1);
  Key(vk::kRight);  // childless: acts as Down
  EXPECT_EQ(Selected(), -1);
  Key(vk::kRight);  // expands
  EXPECT_TRUE((*category)->IsExpanded());
  Key(vk::kDown);
  EXPECT_EQ(Selected(), 100);
  Key(vk::kAdd);  // numeric-pad plus on a childless row: nothing
  EXPECT_EQ(Selected(), 100);
  Key(vk::kEnd);
  EXPECT_EQ(Selected(), 102);
  Key(vk::kHome);
  EXPECT_EQ(Selected(), -2);
}

TEST_F(ListTest, WithNothingSelectedTheArrowsStartAtTheFirstRow) {
  // Both keys are tried because Up, too, has to begin at the first row and not at the last.
  // RemoveAll clears the selection between the rounds.
  for (const int key : {vk::kDown, vk::kUp}) {
    SCOPED_TRACE(key);
    grid->RemoveAll();
    Fill(3);
    List().SetFocus();
    ASSERT_EQ(Selected(), -2);
    Key(key);
    EXPECT_EQ(Selected(), -1);
    Key(vk::kDown);
    EXPECT_EQ(Selected(), 100);
  }
}

TEST_F(ListTest, PageKeysWalkAPageOfLines) {
  Fill(40);
  List().SetFocus();
  // Whole lines only: a row cut off at the bottom does not count towards the page.
  const int page = List().ClientRect().Height() / RowHeight();
  grid->SelectItem(grid->FindItem(100));
  Key(vk::kPageDown);
  // A page moves by one line less than fits. With a page of 10, Page Down goes from 100 to 109 and
  // then to 118, and Page Up returns to 109.
  EXPECT_EQ(Selected(), 100 + page - 1);
  Rect r = grid->GetItemRect(grid->GetSelectedItem());
  EXPECT_NE(r, kNoRect);
  // The selected row has to be visible in full, not merely touched by the client area.
  EXPECT_LE(r.bottom, List().ClientRect().bottom);
  Key(vk::kPageDown);
  EXPECT_EQ(Selected(), 100 + 2 * (page - 1));
  r = grid->GetItemRect(grid->GetSelectedItem());
  EXPECT_LE(r.bottom, List().ClientRect().bottom);
  Key(vk::kPageUp);
  EXPECT_EQ(Selected(), 100 + page - 1);
  EXPECT_NE(grid->GetItemRect(grid->GetSelectedItem()), kNoRect);
}

TEST_F(ListTest, TheSplitterDragsWithinBoundsAndADoubleClickFitsTheNames) {
  GWCDeepIterator category = Fill(2);
  (*grid->FindItem(101))->SetName("A rather longer name than the rest");
  // The splitter lies just right of the margin and the name column, so its place moves with the
  // column's width and is worked out anew after the drag.
  const int split = grid->GetNameColumnWidth() + grid->GetMarginWidth() + 1;
  const int y = grid->GetItemRect(category).top + 3;
  EXPECT_EQ(List().HitTest({split, y}), GWCPropertyList::HitSplitter);
  input_.Drag(At(split, y), At(10, y));
  Pump();
  // The drag ends at x = 10, inside the margin, so the column stops at its least width.
  EXPECT_EQ(grid->GetNameColumnWidth(), 20);

  // Taken before the double click, so that the width the click sets is compared with an
  // independently computed one.
  const int expected = List().CalcNameColumnWidth();
  const int x = 20 + grid->GetMarginWidth() + 1;
  input_.DoubleClick(At(x, y));
  Pump();
  EXPECT_EQ(grid->GetNameColumnWidth(), expected);
  EXPECT_GT(expected, 100);
}

// The double click reaches the editor as a simulated Enter key. That key goes through the system's
// key state, so its release matters as much as its press.
TEST_F(ListTest, ADoubleClickOnALeafRowPressesEnterForItsEditor) {
  GWCDeepIterator category = Fill(0);
  GWCDeepIterator row = AddText(category, 7, "Caption", "edit", "text");
  Pump();
  input_.DoubleClick(AtRow(row, 20));
  Pump();
  // The Enter went down and up again: nothing stays held.
  EXPECT_FALSE(system_.IsKeyDown(vk::kReturn));
  EXPECT_EQ(Selected(), 7);
  EXPECT_TRUE(List().HasFocus());
}

TEST_F(ListTest, ACutNameShowsWholeInATipThatPassesClicksOn) {
  GWCDeepIterator category = Fill(1);
  GWCDeepIterator row = AddText(category, 7, "A name far too long for a narrow name column", nullptr);
  List().SetNameColumnWidth(40);
  Pump();
  const Rect r = grid->GetItemRect(row);
  const Rect name = (*row)->GetNameRect(r, row);
  input_.MoveTo(At(name.left + 5, r.top + 3));
  Pump();
  GWCToolTip* tip = List().GetToolTip();
  // The tip is created only when first needed, so a null here means that the cut name was not
  // noticed.
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->IsVisible());
  EXPECT_EQ(tip->Text(), (*row)->GetName());
  // The tip lies under the cursor, so the next click hits the tip and not the list. Without this
  // the check on passing clicks would prove nothing.
  EXPECT_TRUE(tip->WindowRect().Contains(system_.CursorPosition()));

  Click(At(name.left + 5, r.top + 3));  // lands on the tip
  EXPECT_FALSE(tip->IsVisible());
  EXPECT_EQ(Selected(), 7);

  // A name that fits shows none.
  input_.MoveTo(AtRow(grid->FindItem(100), grid->GetMarginWidth() + TextIndent + 3));
  Pump();
  EXPECT_FALSE(tip->IsVisible());
}

TEST_F(ListTest, AClickOnTheGlyphTogglesAndADoubleClickTogglesAgain) {
  GWCDeepIterator category = Fill(2);
  const Rect row = grid->GetItemRect(category);
  const Rect g = (*category)->GetGlyphRect(row, category);
  EXPECT_EQ(List().HitTest(g.Centre()), GWCPropertyList::HitGlyph);
  Click(At(g.Centre().x, g.Centre().y));
  EXPECT_FALSE((*category)->IsExpanded());
  // A double click toggles twice, on its first press and on the double click itself: the collapsed
  // category opens and closes again.
  input_.DoubleClick(At(g.Centre().x, g.Centre().y));
  Pump();
  EXPECT_FALSE((*category)->IsExpanded());  // the press and the double click
}

}  // namespace
}  // namespace gridtest

namespace gridtest {
namespace {

namespace st = pw::accessible_state;
using Role = pw::AccessibleRole;

TEST_F(ListTest, ReadersSeeARowPerShownRowWithItsNameValueAndCells) {
  GWCDeepIterator category = Fill(3);
  (*grid->FindItem(101))->GetValue()->SetText("blue");
  grid->SelectItem(grid->FindItem(101));
  List().Expand(category, true);
  Pump();
  pw::AccessibleSource& source = *List().Accessibility();
  EXPECT_EQ(source.AccessibleSelf().role, Role::Table);
  // The grid is a table named by the page that holds it.
  EXPECT_EQ(source.AccessibleSelf().name, "");
  grid->SetText("Menu options");
  EXPECT_EQ(source.AccessibleSelf().name, "Menu options");
  std::vector<pw::AccessibleNode> nodes = source.AccessibleNodes();
  // The category, then each row followed by its name and value cells.
  ASSERT_EQ(nodes.size(), 1u + 3u * 3u);
  EXPECT_EQ(nodes[0].name, "General");
  EXPECT_TRUE(nodes[0].states & st::kExpanded);
  const pw::AccessibleNode& row = nodes[4];
  EXPECT_EQ(row.role, Role::TableRow);
  EXPECT_EQ(row.name, "Row 1");
  EXPECT_EQ(row.value, "blue");
  EXPECT_TRUE(row.states & st::kSelected);
  EXPECT_EQ(row.bounds, grid->GetItemRect(grid->FindItem(101)));
  struct Case {
    std::size_t index;
    const char* value;
    unsigned states;
  };
  // The name cell carries no value and cannot be edited; the value cell repeats the row's value
  // and can.
  for (const Case& c : {Case{5, "", 0u}, Case{6, "blue", st::kEditable}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(nodes[c.index].role, Role::TableCell);
    // The parent is an index into the node list: 4 is where row 101 stands.
    EXPECT_EQ(nodes[c.index].parent, 4);
    EXPECT_EQ(nodes[c.index].name, "Row 1");
    EXPECT_EQ(nodes[c.index].value, c.value);
    EXPECT_EQ(nodes[c.index].states & st::kEditable, c.states);
  }
  // Keys are distinct, and none is the window's own.
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    EXPECT_NE(nodes[i].key, 0u);
    for (std::size_t j = i + 1; j < nodes.size(); ++j) EXPECT_NE(nodes[i].key, nodes[j].key);
  }

  // A value typed into the value cell is the row's, and the owner hears of
  // it; only the value cell takes one.
  grid->log.clear();
  EXPECT_FALSE(source.AccessibleSetValue(nodes[5].key, "red"));
  EXPECT_FALSE(source.AccessibleSetValue(row.key, "red"));
  EXPECT_TRUE(source.AccessibleSetValue(nodes[6].key, "green"));
  EXPECT_EQ(TextOf(grid->FindItem(101)), "green");
  // One entry only: the two refused calls above told the owner nothing.
  EXPECT_EQ(grid->log, (std::vector<std::string>{"changed 101"}));
  // The action selects a row; collapsing the category hides the rows.
  EXPECT_TRUE(source.AccessibleActivate(nodes[7].key));
  EXPECT_EQ(Selected(), 102);
  List().Expand(category, false);
  Pump();
  EXPECT_EQ(source.AccessibleNodes().size(), 1u);
  // The key was taken while row 102 was shown. After the collapse it matches no shown row, so the
  // call fails and selects nothing.
  EXPECT_FALSE(source.AccessibleActivate(nodes[7].key));
}

}  // namespace
}  // namespace gridtest
