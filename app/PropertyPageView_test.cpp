/*
 * Puts both option pages side by side in one top-level window and compares single pixels of its
 * surface with the colours they share. The fixture creates the windows first, then the handlers
 * that work on them, and pumps messages before a test looks at anything. The test runs the same
 * checks on each page, through their common base class.
 */
#include "app/PropertyPageView.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/ItemPropertiesHandler.h"
#include "app/ItemPropertiesView.h"
#include "app/MenuOptionsHandler.h"
#include "app/MenuOptionsView.h"
#include "app/PageTestSupport.h"
#include "document/MenuDocument.h"
#include "document/MenuViewState.h"
#include "propertygrid/GWCPropertyItem.h"
#include "propertygrid/GWCPropertyList.h"
#include "skins/SkinApplier.h"
#include "skins/SkinRepository.h"
#include "skins/SkinsTesting.h"

namespace pagetest {
namespace {

using pw::Rect;

class PagesTest : public PageTest {
 protected:
  PagesTest() {
    document.New();
    state.currentId = 2;
    const std::uint32_t style = pw::style::kChild | pw::style::kVisible | pw::style::kClipSiblings;
    EXPECT_TRUE(tree.Make(&top, {0, 500, 10, 510}, style, "tree"));
    EXPECT_TRUE(items.Create(style, {0, 0, 300, 400}, &top, 0));
    EXPECT_TRUE(options.Create(style, {300, 0, 600, 400}, &top, 0));
    itemHandler = std::make_unique<ItemPropertiesHandler>(items, document, state, tree, dialogs, Program().string());
    optionsHandler = std::make_unique<MenuOptionsHandler>(options, document, applier, dialogs, Program().string());
    itemHandler->Refresh();
    Pump();
  }
  ~PagesTest() override {
    // The handlers go before the views, document and state they were built on, in the reverse
    // order of their making.
    optionsHandler.reset();
    itemHandler.reset();
  }

  // The pixel at `p` of a page, in the page's client coordinates.
  std::uint32_t PixelOf(const PropertiesCtrl& page, pw::Point p) {
    // Pixels are read from the surface of the top-level window, so the point is mapped there
    // first; the two pages stand at different places in it.
    const pw::Point on = pw::Window::MapPoint(&page, &top, p);
    return pw::SurfacePixel(top.Surface(), on.x, on.y);
  }
  // A point of `row` of a page, in the page's client coordinates.
  pw::Point InRow(const PropertiesCtrl& page, const GWCDeepIterator& row, int x, int dy) {
    // The row's rectangle is in the coordinates of the list window, not of the page, hence the
    // mapping. The cast is there because GetItemRect is not a const method.
    const Rect r = const_cast<PropertiesCtrl&>(page).GetItemRect(row);
    return pw::Window::MapPoint(page.GetListWindow(), &page, {x, r.top + dy});
  }

  SkinRepository repository{(sandbox.path() / "skins").string(),
                            {skins::testing::EmptyCatalogue(sandbox.path() / "catalogue").string()}};
  Menu::Document document;
  // Declared after the document and the repository, because it is constructed from both.
  SkinApplier applier{document, repository};
  MenuViewState state;
  pw::testing::Probe tree;
  ItemPropertiesView items;
  MenuOptionsView options;
  std::unique_ptr<ItemPropertiesHandler> itemHandler;
  std::unique_ptr<MenuOptionsHandler> optionsHandler;
};

TEST_F(PagesTest, BothPagesPaintWithTheSameColours) {
  constexpr std::uint32_t kWhite = 0xFFFFFFFF;
  // The painter's colours are 0x00BBGGRR and the surface's pixels 0xAARRGGBB, so red and blue
  // change places: slot 1, 0xC2F2E3, is read back as 0xFFE3F2C2. Slots 2 and 4 hold the same
  // colour, as do slots 3 and 9.
  constexpr std::uint32_t kMargin = 0xFFE3F2C2;       // slot 1
  constexpr std::uint32_t kDescription = 0xFFF2FFD3;  // slot 2
  constexpr std::uint32_t kSplitter = 0xFFD3E781;     // slot 3
  constexpr std::uint32_t kCategory = 0xFFF2FFD3;     // slot 4
  constexpr std::uint32_t kName = 0xFFF9FFEC;         // slot 8
  constexpr std::uint32_t kSelectedName = 0xFFD3E781; // slot 9
  for (PropertiesCtrl* page : {static_cast<PropertiesCtrl*>(&items), static_cast<PropertiesCtrl*>(&options)}) {
    SCOPED_TRACE(page == &items ? "items" : "options");
    EXPECT_FALSE(page->IsToolbarShown());
    ASSERT_TRUE(page->IsDescriptionShown());
    EXPECT_EQ(page->GetDescriptionHeight(), 96);
    const Rect pane = page->GetDescriptionRect();
    // The pages are 400 high and the pane sits at the bottom, so it starts at 304.
    EXPECT_EQ(pane.top, 400 - 96);

    const GWCDeepIterator category = page->GetFirstRow();
    GWCDeepIterator row = category;
    while (*row && IsCategoryItem(*row)) ++row;
    // The loop above skips the category rows and ends on null if the page has no property row;
    // ASSERT then stops the test before the row is used.
    ASSERT_NE(*row, nullptr);
    // The x at which the name column ends. Two pixels to the left of it is still the name cell,
    // and three pixels in from `right` is the value cell.
    const int name = page->GetMarginWidth() + page->GetNameColumnWidth();
    const int right = page->GetListWindow()->ClientRect().right;
    // Away from every text and glyph: the row's second line of pixels, and
    // the bottom right of the pane.
    EXPECT_EQ(PixelOf(*page, InRow(*page, row, 1, 1)), kMargin);
    EXPECT_EQ(PixelOf(*page, InRow(*page, row, name - 2, 1)), kName);
    EXPECT_EQ(PixelOf(*page, InRow(*page, row, right - 3, 1)), kWhite);
    EXPECT_EQ(PixelOf(*page, InRow(*page, category, right - 3, 1)), kCategory);
    EXPECT_EQ(PixelOf(*page, {2, pane.top + 1}), kSplitter);
    EXPECT_EQ(PixelOf(*page, {pane.right - 3, pane.bottom - 3}), kDescription);

    // Selected only now, because the check of the name cell above expects the colour of an
    // unselected row.
    page->SelectItem(row);
    Pump();
    EXPECT_EQ(PixelOf(*page, InRow(*page, row, name - 2, 1)), kSelectedName);
  }
}

}  // namespace
}  // namespace pagetest
