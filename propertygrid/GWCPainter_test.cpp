/*
 * Draws bands, rows, glyphs and cell renderers onto a 300 x 120 canvas and compares single pixels
 * with the expected colours. The fixture links a test control, a default painter and an item list:
 * an item's Draw asks the control for its painter, and the painter does the filling. The canvas
 * starts in one marker colour, so a pixel that still has it shows that nothing was drawn there.
 * Edges are checked this way from both sides, with the last pixel inside and the first one
 * outside.
 */
#include "propertygrid/GWCPainter.h"

#include <gtest/gtest.h>

#include "platform/window/Canvas.h"
#include "platform/window/HeadlessBackend.h"
#include "platform/window/Theme.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/SystemMetrics.h"
#include "propertygrid/ColorSwatchRenderer.h"
#include "propertygrid/CustomColorPainter.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyValue.h"
#include "propertygrid/GWCValueType.h"
#include "propertygrid/HtmlColorValue.h"
#include "propertygrid/ImageFileRenderer.h"
#include "propertygrid/TestControl.h"

namespace {

using platform::window::Canvas;
using platform::window::Colour;
using platform::window::Rect;
using platform::window::SysColour;
using platform::window::SystemColour;

constexpr std::uint32_t kWhite = 0xFFFFFFFF;
std::uint32_t Argb(Colour c) { return c.ToArgb(); }

class PainterTest : public ::testing::Test {
 protected:
  // The value type registry and TextIndent are global, so TearDown has to undo what is set here,
  // or later tests in the same process would inherit it.
  void SetUp() override {
    GWCValueTypes::Register(GWCBasicValueType::Instance());
    GWCValueTypes::Register(HtmlColorValueType::Instance());
    savedIndent = TextIndent;
    TextIndent = 3;
    painter.SetOwner(&control);
    painter.Theme().SetManifest(false);
    control.painter = &painter;
    // The marker for "untouched": it reads back as 0xFF010203.
    canvas.FillSolidRect(Rect::OfSize({300, 120}), Colour::Rgb(1, 2, 3));
  }
  void TearDown() override {
    TextIndent = savedIndent;
    GWCValueTypes::Unregister(HtmlColorValueType::Instance());
    GWCValueTypes::Unregister(GWCBasicValueType::Instance());
  }

  // Level and control are set by hand because the geometry reads them from the item, not from its
  // place in the list. The item comes from new and is kept alive by the list node that holds it.
  GWCDeepIterator Add(GWCItemList& list, GWCPropertyItem* item, int level) {
    item->SetControl(&control);
    item->SetLevel(level);
    return GWCDeepIterator(list.Append(item), &list);
  }
  std::uint32_t At(int x, int y) const { return canvas.PixelAt({x, y}); }

  // Declared before `root` and therefore destroyed after it, since the items in the list keep raw
  // pointers to the control.
  TestControl control;
  GWCDefaultPainter painter;
  Canvas canvas{platform::window::Size{300, 120}};
  GWCItemList root;
  int savedIndent = 0;
};

TEST_F(PainterTest, BandsAreDrawnWithExactLines) {
  // The arguments are left, top and right, with the right edge exclusive: column 99 is painted and
  // column 100 is not. The six lines fill y = 20 to 25, so y = 26 keeps the marker.
  painter.DrawSplitter(canvas, 10, 20, 100);
  const Colour lines[6] = {
      Colour::Rgb(255, 255, 255),       SysColour(SystemColour::Light3D),      Colour::Rgb(255, 255, 255),
      SysColour(SystemColour::Light3D), SysColour(SystemColour::ButtonShadow), SysColour(SystemColour::DarkShadow3D)};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(At(10, 20 + i), Argb(lines[i]));
    EXPECT_EQ(At(99, 20 + i), Argb(lines[i]));
    EXPECT_EQ(At(100, 20 + i), Argb(Colour::Rgb(1, 2, 3)));
  }
  EXPECT_EQ(At(50, 26), Argb(Colour::Rgb(1, 2, 3)));

  painter.DrawToolbarEdge(canvas, 0, 0, 300, 28);
  EXPECT_EQ(At(5, 25), kWhite);
  EXPECT_EQ(At(5, 26), Argb(SysColour(SystemColour::Light3D)));
  EXPECT_EQ(At(5, 27), Argb(SysColour(SystemColour::ButtonShadow)));
  EXPECT_EQ(At(5, 24), Argb(Colour::Rgb(1, 2, 3)));

  // The margin's line is its last column, 17 - 1 = 16, and runs from y = 40 to 59, because right
  // and bottom are exclusive.
  painter.DrawMargin(canvas, {0, 40, 17, 60});
  EXPECT_EQ(At(16, 40), Argb(control.line));
  EXPECT_EQ(At(16, 59), Argb(control.line));
  EXPECT_EQ(At(15, 50), Argb(Colour::Rgb(1, 2, 3)));
  EXPECT_EQ(At(16, 60), Argb(Colour::Rgb(1, 2, 3)));
}

TEST_F(PainterTest, SelectedNameCellShowsTheFocusInItsFill) {
  // Level 0 without children gives no indent. With a margin of 16 and a name column of 150, the
  // name cell runs from x = 17 to 166 and the value cell starts at 168.
  GWCDeepIterator it = Add(root, new GWCPropertyItem(1), 0);
  (*it)->SetName("Caption");
  const Rect row{0, 17, 300, 34};
  (*it)->SetSelected(true);
  control.focus = true;
  (*it)->Draw(canvas, row, it);
  // The name cell starts after the margin; the text only after the indent.
  EXPECT_EQ(At(17, 20), Argb(control.selection));
  // The item's Draw leaves the margin alone; DrawMargin is a separate call.
  EXPECT_EQ(At(16, 20), Argb(Colour::Rgb(1, 2, 3)));
  // Grid lines: the name column's right edge and the row's last line.
  EXPECT_EQ(At(166, 20), Argb(control.line));
  EXPECT_EQ(At(17, 33), Argb(control.line));
  EXPECT_EQ(At(299, 33), Argb(control.line));
  EXPECT_EQ(At(16, 33), Argb(Colour::Rgb(1, 2, 3)));
  // The value cell gets the background.
  EXPECT_EQ(At(168, 20), kWhite);
  EXPECT_EQ(At(167, 20), Argb(Colour::Rgb(1, 2, 3)));  // the splitter band is the list's

  // A selected row without focus is filled with the line colour instead of the selection colour,
  // so the selection stays visible.
  control.focus = false;
  (*it)->Draw(canvas, row, it);
  EXPECT_EQ(At(17, 20), Argb(control.line));
  (*it)->SetSelected(false);
  (*it)->Draw(canvas, row, it);
  EXPECT_EQ(At(17, 20), kWhite);
}

TEST_F(PainterTest, ClassicGlyphIsAFramedPlusOrMinus) {
  GWCDeepIterator parent = Add(root, new GWCPropertyItem(1), 1);
  // The child is needed because a row draws its glyph only when it has a visible child.
  Add(*parent.ChildrenOf(), new GWCPropertyItem(2), 2);
  const Rect row{0, 0, 300, 17};
  const Rect g = (*parent)->GetGlyphRect(row, parent);
  // Level 1: x = 16 + 0 + 3 + 1 = 20, and y = (0 + 17) / 2 - 4 = 4. The centre of the 9 x 9 square
  // is then (24, 8).
  ASSERT_EQ(g, (Rect{20, 4, 29, 13}));
  const int cx = 24, cy = 8;
  const std::uint32_t ink = Argb((*parent)->GetTextColor());
  (*parent)->Draw(canvas, row, parent);
  EXPECT_EQ(At(g.left, g.top), ink);
  EXPECT_EQ(At(g.right - 1, g.bottom - 1), ink);
  EXPECT_EQ(At(cx - 2, cy), ink);
  EXPECT_EQ(At(cx + 2, cy), ink);
  // The strokes reach two pixels from the centre. The third is a gap, and the frame follows at the
  // fourth, x = 28.
  EXPECT_NE(At(cx + 3, cy), ink);
  EXPECT_NE(At(cx, cy - 2), ink);  // expanded: no vertical stroke
  (*parent)->SetExpanded(false);
  (*parent)->Draw(canvas, row, parent);
  // Collapsing adds the vertical stroke. The glyph is still drawn, because the child's own visible
  // flag hasn't changed.
  EXPECT_EQ(At(cx, cy - 2), ink);
  EXPECT_EQ(At(cx, cy + 2), ink);
  EXPECT_NE(At(cx, cy + 3), ink);
}

// A theme that tells what it was asked to draw.
class RecordingTheme : public platform::window::Theme {
 public:
  // Records the call and paints nothing, so pixels changed during a themed call could only come
  // from the classic drawing.
  void Draw(Canvas&, const Rect& r, platform::window::ThemePart part, unsigned state) override {
    drawn.push_back({r, part, state});
  }
  struct Call {
    Rect rect;
    platform::window::ThemePart part;
    unsigned state;
  };
  std::vector<Call> drawn;
};

TEST_F(PainterTest, TheDesktopsThemeDrawsThePartsWhenTheProgramCarriesItsManifest) {
  namespace ts = platform::window::theme_state;
  using platform::window::ThemePart;
  // Without a display that offers a theme: the classic look.
  painter.Theme().SetManifest(true);
  // The theme calls return false when they drew nothing, which tells the caller to draw the
  // classic look itself.
  EXPECT_FALSE(painter.Theme().DrawCheckBox(canvas, {0, 0, 13, 13}, true, true));

  auto backend = std::make_unique<platform::window::HeadlessBackend>();
  // Declared before the window system so that it outlives it: the backend is handed a plain
  // pointer to this object.
  RecordingTheme theme;
  backend->SetTheme(&theme);
  platform::window::WindowSystem system(std::move(backend));
  // A theme is available now, but without the manifest it must not be asked, hence the empty
  // record below.
  painter.Theme().SetManifest(false);
  EXPECT_EQ(painter.GetPasswordChar(), '*');
  EXPECT_FALSE(painter.Theme().DrawRadioButton(canvas, {0, 0, 13, 13}, true, true));
  EXPECT_TRUE(theme.drawn.empty());

  painter.Theme().SetManifest(true);
  EXPECT_EQ(painter.GetPasswordChar(), '\x95');
  // The last two flags are checked and enabled: true, false is recorded as kChecked | kDisabled.
  EXPECT_TRUE(painter.Theme().DrawRadioButton(canvas, {0, 0, 13, 13}, true, false));
  // The flag means collapsed, so false yields the expanded state.
  EXPECT_TRUE(painter.Theme().DrawTreeGlyph(canvas, {1, 1, 10, 10}, false));
  painter.DrawDropDownButton(canvas, {20, 0, 37, 17}, true);
  ASSERT_EQ(theme.drawn.size(), 3u);
  EXPECT_EQ(theme.drawn[0].part, ThemePart::RadioButton);
  EXPECT_EQ(theme.drawn[0].state, ts::kChecked | ts::kDisabled);
  EXPECT_EQ(theme.drawn[1].part, ThemePart::TreeGlyph);
  EXPECT_EQ(theme.drawn[1].state, ts::kExpanded);
  EXPECT_EQ(theme.drawn[2].part, ThemePart::DropDownButton);
  EXPECT_EQ(theme.drawn[2].rect, (Rect{20, 0, 37, 17}));
  EXPECT_EQ(theme.drawn[2].state, ts::kPressed);
  EXPECT_EQ(At(25, 5), 0xFF010203u);  // nothing classic drawn beneath
}

TEST_F(PainterTest, CustomColoursFillTheirSlots) {
  CustomColorPainter custom;
  custom.SetOwner(&control);
  // The colours are written with blue in the high byte and red in the low one. Slot 9, 0x81E7D3,
  // therefore reads back as 0xFFD3E781.
  custom.colours = {0xFFFFFF, 0xC2F2E3, 0xD3FFF2, 0x81E7D3, 0xD3FFF2, 0x81E7D3, 0xD3FFF2, 0x81E7D3, 0xECFFF9, 0x81E7D3};
  // Items look up their painter through the control on each draw, so replacing it here is enough
  // to switch the colours.
  control.painter = &custom;
  GWCDeepIterator category = Add(root, new GWCCategoryItem(1, "Visual", -1), 0);
  GWCDeepIterator it = Add(*category.ChildrenOf(), new GWCPropertyItem(2), 1);
  (*it)->SetSelected(true);
  (*it)->Draw(canvas, {0, 17, 300, 34}, it);
  (*category)->Draw(canvas, {0, 0, 300, 17}, category);
  custom.DrawMargin(canvas, {0, 40, 17, 60});
  EXPECT_EQ(At(20, 20), 0xFFD3E781u);  // slot 9, red in the low byte
  EXPECT_EQ(At(100, 5), 0xFFF2FFD3u);  // slot 4
  EXPECT_EQ(At(0, 50), 0xFFE3F2C2u);   // slot 1
  EXPECT_EQ(At(170, 20), kWhite);      // slot 0
}

TEST_F(PainterTest, SwatchIsThreeHalvesOfItsHeightAndFollowsTheColour) {
  GWCDeepIterator it = Add(root, new GWCPropertyItem(1), 0);
  (*it)->SetValue(GWCValueTypes::Create(1, kindHtmlColor, nullptr));
  GWCPropertyValue* value = (*it)->GetValue();
  value->SetRenderer(std::make_unique<ColorSwatchRenderer>());
  const Rect cell{100, 0, 300, 17};
  // The swatch is 17 - 5 = 12 high and 12 * 3 / 2 = 18 wide. It starts TextIndent to the right of
  // the cell and 2 below its top.
  EXPECT_EQ(ColorSwatchRenderer::SwatchRect(cell), (Rect{103, 2, 121, 14}));

  value->GetRenderer()->Draw(canvas, cell, &it, false);  // no colour: nothing
  EXPECT_EQ(At(110, 8), Argb(Colour::Rgb(1, 2, 3)));
  value->ParseText("#FF8000");
  EXPECT_EQ(value->GetDisplayText(), "#FF8000");
  value->GetRenderer()->Draw(canvas, cell, &it, false);
  EXPECT_EQ(At(110, 8), 0xFFFF8000u);
  // The black frame lies inside the rectangle: its corners are (103, 2) and (120, 13), and column
  // 121 is already outside.
  EXPECT_EQ(At(103, 2), 0xFF000000u);
  EXPECT_EQ(At(120, 13), 0xFF000000u);
  EXPECT_EQ(At(121, 8), Argb(Colour::Rgb(1, 2, 3)));
  value->ParseText("Red");
  EXPECT_EQ(value->GetDisplayText(), "Red");

  // The value's own drawing: a full-width swatch.
  value->Draw(canvas, {0, 40, 50, 57}, &it, true);
  // Here the swatch ignores the three-halves rule: its frame runs from x = 3 to x = 47, two pixels
  // short of the cell's right edge at 50.
  EXPECT_EQ(At(3, 42), 0xFF000000u);
  EXPECT_EQ(At(46, 50), 0xFFFF0000u);
  EXPECT_EQ(At(47, 50), 0xFF000000u);
  EXPECT_EQ(At(48, 50), Argb(Colour::Rgb(1, 2, 3)));
}

TEST_F(PainterTest, ImageCellLoadsOnceAndHighlightsTheSelectedRow) {
  int loads = 0;
  GWCDeepIterator it = Add(root, new GWCPropertyItem(1), 0);
  (*it)->SetValue(GWCValueTypes::Create(1, kindCString, nullptr));
  GWCPropertyValue* value = (*it)->GetValue();
  // The loader counts its calls and knows a single path. An empty optional stands for a file that
  // can't be loaded.
  value->SetRenderer(std::make_unique<ImageFileRenderer>([&loads](const std::string& path) {
    ++loads;
    return path == "a.gif" ? std::optional(platform::graphics::Surface(4, 4, 0xFF00FF00)) : std::nullopt;
  }));
  value->ParseText("a.gif");
  const Rect cell{100, 0, 200, 34};
  value->GetRenderer()->Draw(canvas, cell, &it, true);
  value->GetRenderer()->Draw(canvas, cell, &it, true);
  // The second draw reuses the first picture, as the path has not changed.
  EXPECT_EQ(loads, 1);
  // The left offset also comes from the height: the picture is centred in a 34 x 34 square at the
  // cell's left, not across its width of 100.
  EXPECT_EQ(At(115, 15), 0xFF00FF00u);  // (34 - 4) / 2 = 15 from the top and the left
  EXPECT_EQ(At(114, 15), Argb(Colour::Rgb(1, 2, 3)));

  (*it)->SetSelected(true);
  value->ParseText("missing.gif");
  value->GetRenderer()->Draw(canvas, cell, &it, true);
  // A new path loads again even though the result is empty, and the selected row still gets its
  // highlight.
  EXPECT_EQ(loads, 2);
  EXPECT_EQ(At(120, 15), Argb(SysColour(SystemColour::Highlight)));
  // The highlight and its frame are inset by one pixel, so the cell's corner keeps the marker.
  EXPECT_EQ(At(100, 0), Argb(Colour::Rgb(1, 2, 3)));
  EXPECT_EQ(At(101, 1), Argb(SysColour(SystemColour::DarkShadow3D)));  // the dotted frame starts on a dot
}

}  // namespace
