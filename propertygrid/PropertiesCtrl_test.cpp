/*
 * Drives a PropertiesCtrl through its public calls and through injected mouse and key input, then
 * checks its state, its window bounds, its notification log and the pixels it painted. The fixture
 * supplies the grid, the window around it and the input helpers. Input and changes take effect on
 * screen when Pump runs, so tests pump before they read pixels or rectangles that depend on them.
 * The expected numbers rest on a client of 300 x 200.
 */
#include "propertygrid/PropertiesCtrl.h"

#include <gtest/gtest.h>

#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/controls/EditControl.h"
#include "propertygrid/CustomColorPainter.h"
#include "propertygrid/GWCFeel.h"
#include "propertygrid/GWCMessages.h"
#include "propertygrid/GridTestSupport.h"
#include "propertygrid/HtmlColorValue.h"

namespace gridtest {
namespace {

namespace vk = pw::vk;
using pw::Rect;

// Tests pass grid and row coordinates straight in, which holds while the grid lies at the origin
// of the top window and the toolbar is hidden.
std::uint32_t PixelOf(const pw::Window& top, pw::Point p) { return pw::SurfacePixel(top.Surface(), p.x, p.y); }

class ControlTest : public GridTest {};

// The table repeats the order of the AddFeel calls in the constructor. Ids start at 1, hence i +
// 1; moving a call there fails here.
TEST_F(ControlTest, FeelsHaveTheirIdsInTableOrder) {
  const char* names[] = {"list",        "editlist", "customlist", "edit",         "editspin",
                         "editpwd",     "button",   "editbutton", "popup",        "editpopup",
                         "fontbutton",  "datetime", "hotkey",     "checkbox",     "multicheckbox",
                         "radiobutton", "slider",   "slideredit", "multilineedit"};
  for (int i = 0; i < 19; ++i) {
    SCOPED_TRACE(names[i]);
    // An assertion that stops the test, because the next line uses the pointer.
    ASSERT_NE(grid->GetFeel(names[i]), nullptr);
    EXPECT_EQ(grid->GetFeel(names[i])->GetId(), i + 1);
  }
  EXPECT_EQ(grid->GetFeel("nothing"), nullptr);
}

TEST_F(ControlTest, DescriptionHeightStaysBetweenItsLimits) {
  EXPECT_EQ(grid->GetDescriptionHeight(), 40);
  grid->ShowToolbar(true);
  grid->ShowDescription(true);
  EXPECT_EQ(grid->SetDescriptionHeight(10), 25);
  // 147: the client's 200 less 28 for the toolbar and 25 kept for the rows.
  EXPECT_EQ(grid->SetDescriptionHeight(500), 200 - 28 - 25);
  EXPECT_EQ(grid->GetListRect(), (Rect{0, 28, 300, 200 - 147}));
  // The row window itself must have been moved, not just the computed rectangle.
  EXPECT_EQ(List().Bounds(), grid->GetListRect());

  // A client too small for both bands keeps no negative pane.
  grid->Move({0, 0, 300, 40});
  Pump();
  // 40 - 28 - 25 is -13, which is raised to 0; the rows then get the strip from 28 to 40.
  EXPECT_EQ(grid->SetDescriptionHeight(30), 0);
  EXPECT_GE(List().Bounds().Height(), 0);

  // Without a window the height is only raised to the minimum.
  LoggingGrid loose;
  // This grid was not created, so there is no client to set an upper limit and 500 is kept.
  EXPECT_EQ(loose.SetDescriptionHeight(500), 500);
  EXPECT_EQ(loose.SetDescriptionHeight(3), 25);
}

// Drags beyond both ends. Up to y = -50 asks for 250 and stops at 200 - 25 = 175; down to y = 199
// asks for 1 and stops at 25.
TEST_F(ControlTest, DraggingTheDescriptionSplitterStopsAtTheLimits) {
  grid->ShowDescription(true);
  Pump();
  const Rect pane = grid->GetDescriptionRect();
  // Two pixels below the pane's top is inside the grip, which is 6 high.
  const pw::Point grip = pw::Injector::At(*grid, {50, pane.top + 2});
  input_.Drag(grip, pw::Injector::At(*grid, {50, -50}));
  Pump();
  EXPECT_EQ(grid->GetDescriptionHeight(), 200 - 25);
  // The pane's rectangle is asked for again because the first drag moved the grip.
  input_.Drag(pw::Injector::At(*grid, {50, grid->GetDescriptionRect().top + 2}), pw::Injector::At(*grid, {50, 199}));
  Pump();
  EXPECT_EQ(grid->GetDescriptionHeight(), 25);
}

// The points lie inside the two button rectangles: x = 40 in 29 to 52, x = 14 in 3 to 26. "b" is
// added before "a", so finding "a" first shows that the rows were really sorted.
TEST_F(ControlTest, ToolbarButtonsSwitchTheViewMode) {
  grid->ShowToolbar(true);
  GWCDeepIterator category = grid->AddCategory(-1, "General");
  AddText(category, 1, "b", nullptr);
  AddText(category, 2, "a", nullptr);
  Pump();
  Click(pw::Injector::At(*grid, {40, 12}));
  EXPECT_EQ(grid->GetViewMode(), GWCControl::kFlatSorted);
  EXPECT_EQ((*grid->GetFirstRow())->GetName(), "a");
  Click(pw::Injector::At(*grid, {14, 12}));
  EXPECT_EQ(grid->GetViewMode(), GWCControl::kCategorized);
  EXPECT_EQ(grid->log.back(), "mode 1");
}

TEST_F(ControlTest, UpDownStepsNumbersBooleansAndOptions) {
  GWCDeepIterator category = grid->AddCategory(-1, "General");
  // Static, so the strings outlive the grid's rows, which are still there when the test body ends.
  static std::string left = "Left", centre = "Center", right = "Right";
  struct Case {
    // A pointer, so the kind number is read when the row is made.
    int* kind;
    const char* start;
    bool options;
    int delta;
    const char* want;
  };
  int id = 1;
  // Besides plain steps the cases cover the top of the int range, a delta of 0, steps past either
  // end of the options, a text that is no option, and an integer row that has options.
  for (const Case& c : {Case{&kindInt, "5", false, 3, "8"}, Case{&kindInt, "2147483647", false, 1, "2147483647"},
                        Case{&kindDouble, "1.5", false, -1, "0.50"}, Case{&kindBool, "True", false, 1, "False"},
                        Case{&kindBool, "False", false, -1, "True"}, Case{&kindBool, "True", false, 0, "True"},
                        Case{&kindCString, "Left", true, 1, "Center"}, Case{&kindCString, "Center", true, 5, "Right"},
                        Case{&kindCString, "Center", true, -5, "Left"}, Case{&kindCString, "Middle", true, 1, "Middle"},
                        Case{&kindInt, "Center", true, -1, "Left"}}) {
    SCOPED_TRACE(std::string(c.start) + " " + std::to_string(c.delta));
    GWCDeepIterator row = grid->AddProperty(category, id++, "row", *c.kind);
    GWCPropertyValue* value = (*row)->GetValue();
    if (c.options) value->SetOptions(kindCString, {&left, &centre, &right});
    value->ParseText(c.start);
    // Calls the notification directly, so no key or spin button takes part in the result.
    grid->OnPropertyUpDown(row, c.delta);
    EXPECT_EQ(value->GetText(), c.want);
  }
}

TEST_F(ControlTest, SelectedNameCellShowsWhetherTheGridHasTheFocus) {
  auto painter = std::make_unique<CustomColorPainter>();
  // These numbers hold red in the lowest byte while the pixels below hold it above green and blue:
  // 0x81E7D3 here is read back as 0xFFD3E781.
  painter->colours = {0xFFFFFF, 0xC2F2E3, 0xD3FFF2, 0x81E7D3, 0xD3FFF2,
                      0x81E7D3, 0xD3FFF2, 0x81E7D3, 0xECFFF9, 0x81E7D3};
  grid->SetPainter(std::move(painter));
  GWCDeepIterator category = grid->AddCategory(-1, "General");
  GWCDeepIterator row = AddText(category, 1, "Name", nullptr);
  grid->SelectItem(row);
  List().SetFocus();
  Pump();
  const Rect r = grid->GetItemRect(row);
  const pw::Point inName = pw::Point{17, r.top + 2};
  EXPECT_EQ(PixelOf(top, inName), 0xFFD3E781u);          // the selected name's slot
  EXPECT_EQ(PixelOf(top, {17, 2}), 0xFFF2FFD3u);         // the category's
  EXPECT_EQ(PixelOf(top, {5, r.top + 2}), 0xFFE3F2C2u);  // the margin
  // Its text reads on that light green: the ink stands out by 4.5:1 or
  // more (white would by 1.35:1).
  const pw::Colour slot = pw::Colour::Rgb(0xD3, 0xE7, 0x81);
  // 1 is the ratio of a colour to itself, the lowest there is. The loop keeps the highest ratio in
  // the name cell, which is that of the text's ink.
  double ink = 1;
  const Rect name = (*row)->GetNameRect(r, row);
  for (int y = name.top; y < name.bottom; ++y) {
    for (int x = name.left; x < name.right; ++x) {
      const std::uint32_t p = PixelOf(top, {x, y});
      ink = std::max(ink, pw::ContrastRatio(pw::Colour::Rgb(p >> 16, p >> 8, p), slot));
    }
  }
  EXPECT_GE(ink, 4.5);

  // The default painter: the selection colour with the focus, the line
  // colour without.
  grid->SetPainter(std::make_unique<GWCDefaultPainter>());
  Pump();
  EXPECT_EQ(PixelOf(top, inName), grid->GetSelectionColor().ToArgb());
  // With no window focused HasFocusWithin answers false, and the painter has to change colour.
  system_.SetFocus(nullptr);
  Pump();
  EXPECT_EQ(PixelOf(top, inName), grid->GetLineColor().ToArgb());
}

TEST_F(ControlTest, DescriptionPaneShowsTheSelectedRow) {
  grid->ShowDescription(true);
  GWCDeepIterator category = grid->AddCategory(-1, "General");
  GWCDeepIterator row = AddText(category, 1, "Name", nullptr);
  (*row)->SetDescription("What the row is for.");
  Pump();
  const Rect pane = grid->GetDescriptionRect();
  const pw::Colour face = pw::SysColour(pw::SystemColour::ButtonFace);
  // The grip's lines, then the face.
  EXPECT_EQ(PixelOf(top, {2, pane.top}), 0xFFFFFFFFu);
  // The grip covers offsets 0 to 5, so 5 is its last line and 6 the first of the background.
  EXPECT_EQ(PixelOf(top, {2, pane.top + 5}), pw::SysColour(pw::SystemColour::DarkShadow3D).ToArgb());
  EXPECT_EQ(PixelOf(top, {2, pane.top + 6}), face.ToArgb());
  // Some text appears once a row is selected.
  auto inked = [&] {
    // Counts pixels that differ from the pane's face. The area matches the one given to
    // DrawDescription: 8 below the pane's top and 4 in from each side of 300.
    int n = 0;
    for (int y = pane.top + 8; y < pane.bottom; ++y) {
      for (int x = 4; x < 296; ++x) n += PixelOf(top, {x, y}) != face.ToArgb();
    }
    return n;
  };
  // Nothing is selected yet, so the pane has no text; this proves the later count comes from the
  // selection.
  EXPECT_EQ(inked(), 0);
  grid->SelectItem(row);
  Pump();
  EXPECT_GT(inked(), 0);
}

// Covers a check box tied to a bool, the effect of a disabled row on its children, and a hot link
// whose click arrives as a notification.
TEST_F(ControlTest, CheckBoxesBindTheEnabledStateAndHotLinksReportClicks) {
  GWCDeepIterator category = grid->AddCategory(-1, "General");
  GWCDeepIterator row = AddText(category, 1, "Optional", "edit", "x");
  bool enabled = true;
  (*row)->SetCheckBox(&enabled);
  Pump();
  const Rect box = (*row)->GetCheckBoxRect(grid->GetItemRect(row), row);
  EXPECT_EQ(List().HitTest(box.Centre()), GWCPropertyList::HitCheckBox);
  Click(At(box.Centre().x, box.Centre().y));
  // The click writes through the bound pointer as well as disabling the row.
  EXPECT_FALSE(enabled);
  EXPECT_FALSE((*row)->IsEnabled());
  EXPECT_EQ(List().GetInPlaceControl(), nullptr);  // a disabled row has no editor
  Key(vk::kSpace);
  EXPECT_TRUE(enabled);

  // A property under a disabled parent starts disabled.
  GWCDeepIterator child = AddText(row, 2, "Child", nullptr);
  EXPECT_TRUE((*child)->IsEnabled());
  // Disabling the parent reaches a child that already exists; the row added after it must start
  // out disabled.
  List().EnableItem(row, false);
  EXPECT_FALSE((*child)->IsEnabled());
  GWCDeepIterator late = AddText(row, 3, "Late", nullptr);
  EXPECT_FALSE((*late)->GetEnabledFlag());

  GWCDeepIterator link = grid->AddCategory(-5, "Links");
  // Made by hand and appended to the node list, past the grid's Add calls. That is why the test
  // sets the control, drops the counts and redoes the layout itself.
  auto* hot = new GWCHotLinkItem(6);
  hot->SetName("Visit");
  hot->SetControl(grid.get());
  GWCItemNode* node = link.ChildrenOf()->Append(hot);
  GWCDeepIterator hotRow(node, node->ParentList());
  List().InvalidateCounts();
  List().RecalcLayout();
  Pump();
  // Emptied so that the last entry can only come from the click.
  grid->log.clear();
  Click(AtRow(hotRow, 40));
  EXPECT_EQ(grid->log.back(), "hotlink 6");
  // A point just past the end of the name column, where a hot link row must offer nothing to grab.
  const int split = grid->GetNameColumnWidth() + grid->GetMarginWidth() + 1;
  EXPECT_EQ(List().HitTest({split, grid->GetItemRect(hotRow).top + 2}), GWCPropertyList::HitNone);
}

TEST_F(ControlTest, APasswordRowShowsOnlyItsMask) {
  GWCDeepIterator category = grid->AddCategory(-1, "Login");
  GWCDeepIterator secret = AddText(category, 1, "Password", "editpwd", "abc");
  // As many mask characters as "abc" has letters, so the two cells can match exactly.
  GWCDeepIterator masked = AddText(category, 2, "Shown", "edit", std::string(3, GWCFeel::MaskChar(grid.get())));
  GWCDeepIterator clear = AddText(category, 3, "Clear", "edit", "abc");
  Pump();
  // The value cells of the password and of its mask written out are alike
  // pixel for pixel, and unlike the text itself.
  auto cell = [&](const GWCDeepIterator& it) {
    // Collects the cell's pixels without its top and bottom lines, in the same order for each row,
    // so two cells compare as plain vectors.
    std::vector<std::uint32_t> pixels;
    const Rect v = (*it)->GetValueRect(grid->GetItemRect(it));
    for (int y = v.top + 1; y < v.bottom - 1; ++y) {
      for (int x = v.left; x < v.right; ++x) pixels.push_back(PixelOf(top, {x, y}));
    }
    return pixels;
  };
  EXPECT_EQ(cell(secret), cell(masked));
  // Guards the match above: it would also hold if the cells were blank or the text were not drawn.
  EXPECT_NE(cell(secret), cell(clear));
  // Its editor masks it too.
  grid->SelectItem(secret);
  Pump();
  auto* edit = dynamic_cast<pw::controls::EditControl*>(List().GetInPlaceControl());
  ASSERT_NE(edit, nullptr);
  EXPECT_NE(edit->PasswordChar(), 0);
}

TEST_F(ControlTest, ColourRowsShowASwatchAndTheirText) {
  // This type is not among the built-in ones, so the test registers it before it asks for a row of
  // its kind.
  PropertiesCtrl::RegisterValueType(HtmlColorValueType::Instance());
  {
    GWCDeepIterator category = grid->AddCategory(-1, "Visual");
    GWCDeepIterator row = grid->AddProperty(category, 9, "Text Color", kindHtmlColor);
    ASSERT_NE(dynamic_cast<HtmlColorValue*>((*row)->GetValue()), nullptr);
    (*row)->GetValue()->SetDisplayText("#0000FF");
    Pump();
    const Rect cell = (*row)->GetValueRect(grid->GetItemRect(row));
    // A point inside the swatch at the left of the value cell; #0000FF must come out as opaque
    // blue.
    EXPECT_EQ(PixelOf(top, {cell.left + TextIndent + 4, cell.top + 6}), 0xFF0000FFu);
    // The rows go before the type is unregistered, so no value of that type is left in the grid.
    grid->RemoveAll();
  }
  PropertiesCtrl::UnregisterValueType(HtmlColorValueType::Instance());
}

}  // namespace
}  // namespace gridtest
