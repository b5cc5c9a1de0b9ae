/*
 * Tests the skin grid on a headless window, without a real screen. `Make` sets the sizes, creates
 * the window and starts recording the grid's signals in `announced` and `events`; `Images` then
 * fills the cells, and the tests resize, click or query the grid and compare. The page is checked
 * as exact text and through its live elements, the pictures through load requests and painted
 * pixels. `Make` has to come first in a test, because there is no window before it.
 */
#include "app/SkinGrid.h"

#include <gtest/gtest.h>

#include "platform/window/WindowTestSupport.h"

namespace html = platform::html;
namespace win = platform::window;

namespace {

// The device context is given back before the image is returned, so that nothing still draws on it
// when a test hands it to the grid.
gfx::Image Solid(int width, int height, std::uint32_t argb) {
  gfx::Image image(width, height);
  gfx::Image::DeviceContext dc = image.GetDC();
  dc->FillRect(0, 0, width, height, argb);
  image.ReleaseDC(dc);
  return image;
}

// A grid set up as the skin browser sets it: 96 x 64 pictures, a pitch of
// 128 x 96.
class SkinGridTest : public win::testing::HeadlessTest {
 protected:
  // A picture of 96 x 64 with 4 padding and 8 border on both sides and one margin of 8 gives 96 +
  // 2 * 12 + 8 = 128 across and 64 + 24 + 8 = 96 down. The tests' window sizes are chosen around
  // these steps.
  void Make(int width, int height, std::uint32_t style = win::style::kVisible) {
    grid.SetImageSize(96, 64);
    grid.SetCellMargin(8);
    grid.SetCellPadding(4);
    grid.SetCellBorderWidth(8);
    grid.SetPreviewPopups(true);
    grid.SetPopupCaptions(true);
    grid.SetFavoriteIcons(true);
    // A failed assertion here leaves only `Make`, not the test that called it. The rectangle is
    // given by its edges, hence 100 is added to the width and height.
    ASSERT_TRUE(grid.Create(style, {100, 100, 100 + width, 100 + height}, nullptr, 0));
    // Connected after the window is made, so a page size announced during creation is not in the
    // list.
    grid.PageSizeChanged.connect([this](int n) { announced.push_back(n); });
    grid.Selected.connect([this](int i) { events.push_back("selected " + std::to_string(i)); });
    grid.IconClicked.connect([this](SkinGrid::Icon icon, int i) {
      events.push_back("icon " + std::to_string(static_cast<int>(icon)) + " " + std::to_string(i));
    });
  }
  void Images(int count) {
    std::vector<gfx::Image> images;
    // Twice as wide as high, unlike the 3:2 cell, and larger than it: a scaled cell picture can be
    // told from an untouched preview by its size alone. The index goes into the lowest colour
    // bits, so each snapshot differs.
    for (int i = 0; i < count; ++i) images.push_back(Solid(200, 100, 0xFF000000u | static_cast<std::uint32_t>(i)));
    grid.SetImages(std::move(images));
  }
  // False also when the cell is not on the page, so an expected false does not prove that the cell
  // exists.
  bool Has(int cell, const char* attribute) {
    const html::ElementPtr e = grid.GetElementById("image" + std::to_string(cell));
    return e && e->HasAttribute(attribute);
  }
  // Presses and releases at the centre of the element's border box. The element must be on the
  // page, as its pointer is used unchecked.
  void Click(const std::string& id) {
    const html::Rect b = grid.GetElementById(id)->BorderBox();
    const html::Point at{b.x + b.width / 2, b.y + b.height / 2};
    grid.GetPage().MouseDown(at, html::kMainButton, 0);
    grid.GetPage().MouseUp(at, html::kMainButton, 0);
  }

  SkinGrid grid;
  std::vector<int> announced;
  std::vector<std::string> events;
};

TEST_F(SkinGridTest, CellsThatFitFollowTheWindowSize) {
  Make(10, 10);
  struct Case {
    int width, height, columns, rows;
  };
  // One margin and 2 pixels come off first: 522 - 10 = 512 holds exactly 4 steps of 128, and 521
  // leaves 511, which holds 3. Likewise 394 - 10 = 384 is 4 steps of 96. The pairs 138 / 137 and
  // 106 / 105 test the same edge for a single cell, and 0 x 0 must not give a negative count.
  for (const Case& c : {Case{522, 394, 4, 4}, Case{521, 393, 3, 3}, Case{138, 106, 1, 1}, Case{137, 105, 0, 0},
                        Case{0, 0, 0, 0}, Case{1034, 202, 8, 2}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    grid.Move({0, 0, c.width, c.height});
    EXPECT_EQ(grid.GetColumns(), c.columns);
    EXPECT_EQ(grid.GetRows(), c.rows);
    EXPECT_EQ(grid.GetPageSize(), c.columns * c.rows);
  }
  // Announced once per change: 16 (522 x 394), 9, 1, 0 (twice the same), 16.
  EXPECT_EQ(announced, (std::vector<int>{16, 9, 1, 0, 16}));
}

TEST_F(SkinGridTest, PageIsWrittenExactly) {
  // 266 - 10 = 256 gives two columns and 106 - 10 = 96 one row.
  Make(266, 106);  // two cells
  grid.SetStyle("body { color: red; }\n");
  EXPECT_EQ(grid.BuildStyle(),
            "body { color: red; }\n* { margin: 0px; padding: 0px; }"
            ".grid { flow: h-flow; width: 100%; border: 1px solid transparent; }"
            ".image, .image:hover, .image[selected], .image[selected]:hover { width: 96px; height: 64px; margin: 8px; "
            "padding: 4px; border-width: 8px; behavior: command; cursor: pointer; }");
  const std::string head = "<html><head><title>ImageGrid</title><style type='text/css'>" + grid.BuildStyle() +
                           "</style></head><body>";
  const std::string tail = "<div id='wait' style='display: none'><div id='info'></div></div></body></html>";
  // With no snapshots even the grid element is left out; only the hidden waiting element remains
  // in the body.
  EXPECT_EQ(grid.BuildPage(), head + tail);

  // Three snapshots, two cells: the third is not written. Names are text.
  Images(3);
  // The second name holds the single byte FC, which is not valid UTF-8; the page must carry it as
  // the two bytes C3 BC. The first name's markup has to come out escaped.
  grid.SetCaptions({"Blue & <b>Bold</b>", "Gr\xfcn"});
  EXPECT_EQ(grid.BuildPage(),
            head +
                "<div class='grid'>"
                "<div id='image0' class='image' style='background: url(image0.png) center center no-repeat;' "
                "titleid='preview0'><div id='icon_favorite0' class='icon_favorite' style='behavior: command; cursor: "
                "pointer;'></div></div><popup id='preview0' class='preview' style='flow: vertical;'><div "
                "class='caption'>Blue &amp; &lt;b&gt;Bold&lt;/b&gt;</div><div class='image'><img src='preview0.png' "
                "/></div></popup>"
                "<div id='image1' class='image' style='background: url(image1.png) center center no-repeat;' "
                "titleid='preview1'><div id='icon_favorite1' class='icon_favorite' style='behavior: command; cursor: "
                "pointer;'></div></div><popup id='preview1' class='preview' style='flow: vertical;'><div "
                "class='caption'>Gr\xc3\xbcn</div><div class='image'><img src='preview1.png' /></div></popup>"
                "</div>" +
                tail);

  // Without the switches a cell is only its picture.
  grid.SetFavoriteIcons(false);
  // The switches only store a value, and `BuildPage` reads them when called, so no refresh is
  // needed. The cell keeps its `titleid` even though no popup is written for it.
  grid.SetPreviewPopups(false);
  grid.Move({0, 0, 138, 106});
  EXPECT_EQ(grid.BuildPage(), head +
                                  "<div class='grid'><div id='image0' class='image' style='background: url(image0.png) "
                                  "center center no-repeat;' titleid='preview0'></div></div>" +
                                  tail);
  // Captions without previews, and a window too small for a cell.
  grid.SetPreviewPopups(true);
  grid.SetPopupCaptions(false);
  EXPECT_NE(grid.BuildPage().find("<popup id='preview0' class='preview' style='flow: vertical;'><div "
                                  "class='image'><img src='preview0.png' /></div></popup>"),
            std::string::npos);
  // 100 - 10 = 90 is less than either step, so no cell fits. As there are snapshots, the grid
  // element is still written, but empty.
  grid.Move({0, 0, 100, 100});
  EXPECT_EQ(grid.BuildPage(), head + "<div class='grid'></div>" + tail);
}

TEST_F(SkinGridTest, ImageRequestsAreAnsweredFromMemory) {
  Make(522, 394);
  Images(5);
  struct Case {
    const char* uri;
    int width;  // of the picture handed over; 0: not answered
    int height;
  };
  // A 200 x 100 snapshot fits 96 x 64 at the factor 0.48, the smaller of 0.48 and 0.64, which
  // gives 96 x 48; the preview keeps its size. Folders and a query are ignored and a leading zero
  // is accepted. With five snapshots index 5 is the first one refused, and the number of twenty
  // nines is too large for 64 bits, so it must be refused rather than wrap to a valid index.
  for (const Case& c : {Case{"/res/base/image0.png", 96, 48}, Case{"image4.png", 96, 48},
                        Case{"file:///res/base/preview1.png?x=1", 200, 100}, Case{"image01.png", 96, 48},
                        Case{"image7.png", 0, 0}, Case{"image5.png", 0, 0}, Case{"image-1.png", 0, 0},
                        Case{"image.png", 0, 0}, Case{"Image0.png", 0, 0}, Case{"image0.gif", 0, 0},
                        Case{"image0.png/", 0, 0}, Case{"preview 1.png", 0, 0},
                        Case{"image99999999999999999999.png", 0, 0}, Case{"/res/base/grid.css", 0, 0}}) {
    SCOPED_TRACE(c.uri);
    html::Notification n;
    n.code = html::kLoadData;
    n.uri = c.uri;
    // Sent through the host interface, so the way from the notification's code to the grid's
    // answer is tested too.
    static_cast<HtmlHost&>(grid).OnNotify(n);
    ASSERT_EQ(n.data.has_value(), c.width != 0);
    if (!n.data) continue;
    gfx::Image decoded(1, 1);
    decoded.Load(*n.data);
    EXPECT_EQ(decoded.GetWidth(), c.width);
    EXPECT_EQ(decoded.GetHeight(), c.height);
  }
}

// Both pages ask for the same address, image0.png. A picture kept by address from the first page
// would still show red after the second `SetImages`.
TEST_F(SkinGridTest, EveryPageShowsItsOwnSnapshotsUnderTheSameNames) {
  Make(522, 394);
  grid.SetBaseFolder("/nowhere/base/");
  grid.SetImages({Solid(96, 64, 0xFFFF0000u)});
  Pump();
  const html::Rect box = grid.GetElementById("image0")->ContentBox();
  EXPECT_EQ(box.width, 96);
  // The point is kept as plain numbers, because the element belongs to the first page; the second
  // has the same layout, so the point still lies in its cell 0.
  const win::Point cell0{box.x + box.width / 2, box.y + box.height / 2};
  EXPECT_EQ(win::SurfacePixel(grid.Surface(), cell0.x, cell0.y), 0xFFFF0000u);
  grid.SetImages({Solid(96, 64, 0xFF0000FFu)});
  Pump();
  EXPECT_EQ(win::SurfacePixel(grid.Surface(), cell0.x, cell0.y), 0xFF0000FFu);
}

TEST_F(SkinGridTest, MarksSurviveRefreshesAndClicksReportCells) {
  Make(522, 394);
  // The icon element is empty, so it gets a size to be hit by a click. At 16 x 16 in the cell's
  // corner it stays clear of the cell's centre, where `Click` aims. The style is set before
  // `Images`, whose refresh puts it on the page.
  grid.SetStyle(".icon_favorite { width: 16px; height: 16px; }");
  Images(5);
  grid.Select(2);
  grid.SetFavorite(1, true);
  grid.SetFavorite(9, true);  // no such cell
  EXPECT_TRUE(Has(2, "selected"));
  EXPECT_TRUE(Has(1, "favorite"));
  // 384 / 128 = 3 columns, so the page size drops from 16 to 12 and the page is made again; the
  // marks must be put back on the new elements.
  grid.Move({0, 0, 394, 394});  // 3 x 4: another page size, a new page
  EXPECT_EQ(grid.GetPageSize(), 12);
  EXPECT_TRUE(Has(2, "selected"));
  EXPECT_TRUE(Has(1, "favorite"));
  grid.Select(1);
  EXPECT_FALSE(Has(2, "selected"));
  EXPECT_TRUE(Has(1, "selected"));
  // No cell: nothing marked, and nothing marked again after a refresh.
  grid.Select(5);
  EXPECT_EQ(grid.GetSelected(), -1);
  grid.Refresh();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(Has(i, "selected")) << i;
  grid.SetFavorite(1, false);
  EXPECT_FALSE(Has(1, "favorite"));
  // New snapshots start without favourites.
  grid.SetFavorite(3, true);
  Images(5);
  EXPECT_FALSE(Has(3, "favorite"));

  Click("image3");
  Click("icon_favorite4");
  // The exact list also shows that a click on the icon does not select its cell as well.
  EXPECT_EQ(events, (std::vector<std::string>{"selected 3", "icon 0 4"}));
  events.clear();
  // Each lacks a known prefix or a purely decimal number after it, so the grid must leave the
  // command unhandled and send no signal.
  for (const char* id : {"image", "imagex", "icon_favorite", "other", "image3x"}) {
    HostNotification record;
    record.code = HostNotification::kCommand;
    record.text = id;
    EXPECT_FALSE(grid.OnHostMessage(record)) << id;
  }
  EXPECT_TRUE(events.empty());
}

// A reader hears each cell by its skin, whether it is a favourite and
// where it stands; the favourite mark is no child of its own, which a
// reader would read in place of the skin.
TEST_F(SkinGridTest, ReadersHearEachCellBySkinFavouriteAndPlace) {
  Make(522, 394);
  Images(3);
  grid.SetCaptions({"Aqua", "Brick", "Cedar"});
  grid.SetFavorite(1, true);
  grid.Select(2);
  win::AccessibleSource& source = *grid.Accessibility();
  EXPECT_EQ(source.AccessibleSelf().name, "");
  const std::vector<win::AccessibleNode> nodes = source.AccessibleNodes();
  ASSERT_FALSE(nodes.empty());
  const win::AccessibleNode& table = nodes[0];
  EXPECT_EQ(table.role, win::AccessibleRole::Table);
  EXPECT_EQ(table.name, "Skins");
  EXPECT_EQ(table.value, "3 skins");
  // The columns that fit the window, not the three cells in use.
  EXPECT_EQ(table.columns, 4);
  std::vector<std::string> cells;
  for (std::size_t i = 1; i < nodes.size(); ++i) {
    const win::AccessibleNode& n = nodes[i];
    // Every cell hangs directly under the table, node 0; a node for a favourite icon would show up
    // as an extra entry in the list.
    EXPECT_EQ(n.parent, 0) << n.name;
    const bool checked = (n.states & win::accessible_state::kChecked) != 0;
    const bool focused = (n.states & win::accessible_state::kFocused) != 0;
    cells.push_back(n.name + ": " + n.value + (checked ? " (checked)" : "") + (focused ? " (focused)" : ""));
  }
  EXPECT_EQ(cells, (std::vector<std::string>{"Aqua: 1 of 3", "Brick: Favorite, 2 of 3 (checked)",
                                             "Cedar: 3 of 3 (focused)"}));
}

}  // namespace
