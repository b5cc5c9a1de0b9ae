/*
 * Drives the skin browser as a person would, with injected clicks and keys on a real window, page,
 * grid and pager, and then checks the handler, the repository and the document behind them. The
 * fixture fills a skin database in a sandbox folder and joins window and handler. A test calls
 * Show, acts, pumps the messages and compares what the widgets show with what the handler holds.
 * The expected numbers rest on the fixture's 25 skins and its grid of 16 cells.
 */
#include "app/SkinBrowserWindowHandler.h"

#include <gtest/gtest.h>

#include "app/ControlValue.h"
#include "document/MenuDocument.h"
#include "platform/sqlite/Sqlite3x.h"
#include "platform/testing/Sandbox.h"
#include "platform/ui/UiService.h"
#include "platform/window/Keys.h"
#include "platform/window/WindowTestSupport.h"
#include "skins/SkinApplier.h"
#include "skins/SkinRepository.h"
#include "skins/SkinsTesting.h"

namespace html = platform::html;
namespace win = platform::window;
using namespace skins::testing;

namespace {

// The program's own page from the source tree, so the element ids and the layout tested are those
// that ship. The macro must be a string literal, since it is joined to the path by placing them
// side by side.
const std::string kPage = VELLIARD_SOURCE_DIR "/runtime/Resource/SkinBrowserWindow/skin_browser_window.html";

// 25 skins "Skin 00" to "Skin 24": the even ones tagged "blue", every third
// "shiny"; each with its own fade time, so that applying one shows.
class SkinBrowserWindowHandlerTest : public win::testing::HeadlessTest {
 protected:
  SkinBrowserWindowHandlerTest() {
    for (int i = 0; i < 25; ++i) {
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      Skin skin = MakeSkin("GUID" + n, "Skin " + n,
                           {{"Skin" + n + ".kvs", KvsBytes({false, "", 0, 0, 100 + i}), "application/x-kvs", 1}});
      // Blue falls on 13 skins (0, 2, up to 24) and shiny on 9 (0, 3, up to 24). Both fall on the
      // multiples of six: 0, 6, 12, 18 and 24. The search tests count on these numbers.
      if (i % 2 == 0) skin.tags.insert("blue");
      if (i % 3 == 0) skin.tags.insert("shiny");
      skin.snapshot = gfx::Image(30, 20);
      repository.PutSkin(skin);
    }
    document.New();
    // Connected after New, so that changes counts only what a test does to the document.
    document.changed.connect([this] { ++changes; });
    EXPECT_TRUE(main.Make(nullptr, {0, 0, 1000, 700}, win::style::kVisible, "main"));
    // A grid of 890 x 450: four columns of four rows.
    EXPECT_TRUE(window.Create(win::style::kPopup, {0, 0, 926, 598}, &main, 0));
    // As the designer makes them: the handler first, the page later.
    handler = std::make_unique<SkinBrowserWindowHandler>(window, &main, repository, applier, document);
    // The handler asked for the style sheets before there was a page, so they are read once this
    // load completes. Sizes the grid announces meanwhile only set the page size, because no query
    // runs before the first Show.
    EXPECT_TRUE(window.LoadPage(kPage));
    Pump();
  }

  // Clicks the middle of the element's border box, so the element must exist and have a size. The
  // time that passes afterwards keeps two calls on the same spot two single clicks instead of a
  // double click.
  void Click(CHTMLayoutCtrl& host, const std::string& id) {
    const html::Rect box = host.GetElementById(id)->BorderBox();
    input_.Click(win::Injector::At(host, {box.x + box.width / 2, box.y + box.height / 2}));
    Pump();
    Advance(1000);
  }
  // Searches through the button, as typing would. The "example" attribute has to go first: while
  // it is set, the box counts as showing its placeholder and the search text reads as empty.
  void Search(const std::string& utf8) {
    const html::ElementPtr box = window.GetElementById("search_query");
    box->RemoveAttribute("example");
    ControlValue::Set(box, ControlValue(utf8));
    Click(window, "button_search");
  }
  std::string Shown() {
    Pager& pager = window.GetPager();
    return std::to_string(pager.GetPage()) + " of " + std::to_string(pager.GetPageCount());
  }
  int Cells() {
    // Cells are numbered from 0 without gaps, so the first missing id is the count.
    int n = 0;
    while (window.GetGrid().GetElementById("image" + std::to_string(n))) ++n;
    return n;
  }
  // These names come from the handler's current page, not from the captions in the grid.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const Skin& s : handler->GetSkins()) out.push_back(s.name);
    return out;
  }
  // Also false when the cell does not exist, so an expected false alone does not prove that the
  // cell is there.
  bool Marked(int cell, const char* attribute) {
    const html::ElementPtr e = window.GetGrid().GetElementById("image" + std::to_string(cell));
    return e && e->HasAttribute(attribute);
  }

  // Members are built in this order and destroyed in reverse. The database path needs the sandbox,
  // the repository needs the path, and the handler, which refers to nearly all of them, comes last
  // so that it goes first.
  platform::testing::Sandbox sandbox;
  const std::string databasePath = (sandbox.path() / "skins").string();
  SkinRepository repository{databasePath, {EmptyCatalogue(sandbox.path() / "program").string()}};
  Menu::Document document;
  SkinApplier applier{document, repository};
  int changes = 0;
  win::testing::Probe main;
  SkinBrowserWindow window;
  std::unique_ptr<SkinBrowserWindowHandler> handler;
};

TEST_F(SkinBrowserWindowHandlerTest, GalleryIsShownPageByPage) {
  EXPECT_FALSE(window.IsVisible());
  handler->Show();
  Pump();
  EXPECT_TRUE(window.IsVisible());
  EXPECT_FALSE(main.IsEnabled());
  EXPECT_EQ(handler->GetPageSize(), 16);
  EXPECT_EQ(handler->GetTotal(), 25);
  // 25 skins at 16 a page round up to (25 + 15) / 16 = 2 pages.
  EXPECT_EQ(Shown(), "1 of 2");
  EXPECT_EQ(Cells(), 16);
  EXPECT_EQ(Names().front(), "Skin 00");

  Click(window.GetPager(), "next");
  EXPECT_EQ(Shown(), "2 of 2");
  EXPECT_EQ(handler->GetOffset(), 16);
  EXPECT_EQ(Cells(), 9);
  EXPECT_EQ(Names().front(), "Skin 16");
  EXPECT_EQ(Names().back(), "Skin 24");
  EXPECT_FALSE(window.GetElementById("wait")->IsVisible());

  // A later show keeps the page.
  Click(window, "button_close");
  EXPECT_FALSE(window.IsVisible());
  EXPECT_TRUE(main.IsEnabled());
  handler->Show();
  // Only the first Show queries, so page, offset and skins are still those left at closing.
  EXPECT_EQ(Shown(), "2 of 2");
  EXPECT_EQ(Names().front(), "Skin 16");
}

TEST_F(SkinBrowserWindowHandlerTest, ChosenSkinStaysChosenAcrossPages) {
  handler->Show();
  Click(window.GetGrid(), "image2");
  EXPECT_EQ(handler->GetSelectedGuid(), "GUID02");
  EXPECT_TRUE(Marked(2, "selected"));
  Click(window.GetPager(), "next");
  EXPECT_EQ(handler->GetSelectedGuid(), "GUID02");
  // The handler keeps the guid, but no skin on this page has it, so the grid is told to select -1.
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(Marked(i, "selected")) << i;
  Click(window.GetPager(), "previous");
  EXPECT_TRUE(Marked(2, "selected"));
  EXPECT_EQ(window.GetGrid().GetSelected(), 2);
}

TEST_F(SkinBrowserWindowHandlerTest, SearchTextGoesToTheGalleryAsTags) {
  handler->Show();
  Click(window.GetPager(), "last");
  EXPECT_EQ(Shown(), "2 of 2");

  // Another text starts at its first page.
  Search("blue shiny");
  EXPECT_EQ(handler->GetQueryText(), "blue shiny");
  EXPECT_EQ(Shown(), "1 of 1");
  // The offset was 16 on the last page. Had it been kept, the five matches would all have been
  // skipped.
  EXPECT_EQ(handler->GetOffset(), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Skin 00", "Skin 06", "Skin 12", "Skin 18", "Skin 24"}));

  Search("blue");
  EXPECT_EQ(handler->GetTotal(), 13);
  EXPECT_EQ(Shown(), "1 of 1");
  EXPECT_EQ(Cells(), 13);

  // Text that looks like SQL is only a tag nobody has.
  Search("x' OR '1'='1 \"; DROP TABLE Skins; --\"");
  EXPECT_EQ(handler->GetTotal(), 0);
  // With no matches the page count is 0, and the pager's page is clamped to 0 as well.
  EXPECT_EQ(Shown(), "0 of 0");
  EXPECT_EQ(Cells(), 0);
  EXPECT_EQ(repository.Count(), 25);
  for (const char* id : {"first", "previous", "next", "last"}) {
    EXPECT_TRUE(window.GetPager().GetElementById(id)->HasAttribute("disabled")) << id;
  }

  // A search with the box showing its example lists everything.
  window.GetElementById("search_query")->SetAttribute("example", "");
  ControlValue::Set(window.GetElementById("search_query"), ControlValue(SkinBrowserWindow::kPlaceholder));
  Click(window, "button_search");
  EXPECT_EQ(handler->GetTotal(), 25);
  EXPECT_EQ(Shown(), "1 of 2");
}

TEST_F(SkinBrowserWindowHandlerTest, FavouriteIconTogglesTheTag) {
  // Gives the icon a known size, so that its middle is a spot that can be clicked.
  window.GetGrid().SetStyle(".icon_favorite { width: 16px; height: 16px; }");
  handler->Show();
  Click(window.GetGrid(), "icon_favorite1");
  EXPECT_TRUE(repository.HasTag("GUID01", "favorite"));
  EXPECT_TRUE(Marked(1, "favorite"));
  Click(window.GetGrid(), "icon_favorite3");
  Click(window.GetGrid(), "icon_favorite3");
  EXPECT_FALSE(repository.HasTag("GUID03", "favorite"));
  EXPECT_FALSE(Marked(3, "favorite"));
  // Skin 03 is odd and a multiple of three, so shiny is its only tag once the favourite is taken
  // off again.
  EXPECT_EQ(repository.Get("GUID03").tags, (std::set<std::string>{"shiny"}));
  EXPECT_EQ(handler->GetSelectedGuid(), "");  // the icon does not choose the skin

  Click(window, "button_favorites");
  EXPECT_EQ(Names(), std::vector<std::string>{"Skin 01"});
  // The mark follows the skin, which was in cell 1 of the full list and is in cell 0 here.
  EXPECT_TRUE(Marked(0, "favorite"));
  Click(window, "button_browse_all");
  EXPECT_EQ(handler->GetTotal(), 25);
  EXPECT_TRUE(Marked(1, "favorite"));
}

TEST_F(SkinBrowserWindowHandlerTest, UseAppliesTheChosenSkinAndCloses) {
  handler->Show();
  Click(window, "button_use");  // nothing chosen
  EXPECT_TRUE(window.IsVisible());
  EXPECT_FALSE(document.modified);
  EXPECT_EQ(changes, 0);

  Click(window.GetGrid(), "image4");
  Click(window, "button_use");
  EXPECT_EQ(document.GetModel().settings.fadeTime, 104);
  EXPECT_TRUE(document.modified);
  // Applying the skin and marking the document modified add up to a single change signal.
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(window.IsVisible());
  EXPECT_TRUE(main.IsEnabled());
}

TEST_F(SkinBrowserWindowHandlerTest, LargerGridShowsTheOnePageThatRemains) {
  handler->Show();
  Click(window.GetPager(), "next");
  EXPECT_EQ(Cells(), 9);
  // Seven columns of four rows hold every skin.
  window.Move({0, 0, 926 + 3 * 220, 598});
  Pump();
  EXPECT_EQ(handler->GetPageSize(), 28);
  // The resize first reads at the old offset 16, which gives 9 skins. The page count is now (25 +
  // 27) / 28 = 1, so the page falls back to 1 and the offset to 0, and the handler reads again to
  // get all 25.
  EXPECT_EQ(Shown(), "1 of 1");
  EXPECT_EQ(handler->GetOffset(), 0);
  EXPECT_EQ(Cells(), 25);
}

TEST_F(SkinBrowserWindowHandlerTest, TheBrowserSaysHowManySkinsMatch) {
  handler->Show();
  EXPECT_EQ(window.GetMatchText(), "25 skins");
  Search("blue");
  EXPECT_EQ(window.GetMatchText(), "13 skins match");
  Search("blue shiny gold");
  EXPECT_EQ(window.GetMatchText(), "No skins match");
  // The empty grid says so too.
  const html::ElementPtr empty = window.GetGrid().GetElementById("empty");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->InnerText(), "No skins match");
  EXPECT_TRUE(empty->IsVisible());

  // All skins and Favorites leave no search text behind.
  for (const char* button : {"button_browse_all", "button_favorites"}) {
    SCOPED_TRACE(button);
    Search("blue");
    Click(window, button);
    EXPECT_EQ(window.GetSearchText(), "");
    // The click takes the focus from the box, so clearing it brings the placeholder back.
    EXPECT_TRUE(window.GetElementById("search_query")->HasAttribute("example"));
  }
  EXPECT_EQ(window.GetMatchText(), "No skins match");  // no favourites yet
  Click(window, "button_browse_all");
  EXPECT_EQ(window.GetMatchText(), "25 skins");
  // Once skins match, the grid's empty text is set to an empty string and the element is gone.
  EXPECT_FALSE(window.GetGrid().GetElementById("empty"));
}

TEST_F(SkinBrowserWindowHandlerTest, TheKeyboardGoesRoundAndChoosesAndEscapeCloses) {
  handler->Show();
  Pump();
  // Tab from the search box round every control, and Shift+Tab back.
  window.FocusStop(window.GetElementById("search_query"));
  Pump();
  std::vector<std::string> visited;
  // There are eight stops, so the eighth Tab is back at the search box.
  for (int i = 0; i < 8; ++i) {
    input_.Key(win::vk::kTab);
    Pump();
    const html::ElementPtr stop = window.FocusedStop();
    visited.push_back(stop ? stop->GetAttribute("id") : "none");
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"button_search", "button_browse_all", "button_favorites",
                                               "skin_browser_grid", "skin_browser_pager", "button_use",
                                               "button_close", "search_query"}));
  input_.KeyDown(win::vk::kShift);
  input_.Key(win::vk::kTab);
  input_.KeyUp(win::vk::kShift);
  Pump();
  EXPECT_EQ(window.FocusedStop()->GetAttribute("id"), "button_close");
  // The grid's frame shows that it has the keyboard.
  window.FocusStop(window.GetElementById("skin_browser_grid"));
  Pump();
  EXPECT_TRUE(window.GetGrid().HasFocus());
  EXPECT_TRUE(window.GetElementById("skin_browser_grid")->State() & html::kStateFocus);

  // The arrows choose a cell, Page Down turns the page, Enter uses.
  input_.Key(win::vk::kRight);
  input_.Key(win::vk::kRight);
  input_.Key(win::vk::kDown);
  Pump();
  // The first Right chooses cell 0 and the second cell 1; Down adds a row of four, which gives
  // cell 5.
  EXPECT_EQ(handler->GetSelectedGuid(), "GUID05");
  input_.Key(win::vk::kPageDown);
  Pump();
  EXPECT_EQ(Shown(), "2 of 2");
  input_.Key(win::vk::kPageUp);
  Pump();
  EXPECT_EQ(Shown(), "1 of 2");
  // Turning the page leaves the chosen guid alone, so its cell is marked again on return.
  EXPECT_TRUE(Marked(5, "selected"));
  input_.Key(win::vk::kReturn);
  Pump();
  EXPECT_FALSE(window.IsVisible());
  EXPECT_EQ(document.GetModel().settings.fadeTime, 105);
  EXPECT_EQ(changes, 1);

  // Escape closes without using anything, and the keyboard goes back
  // where it was.
  win::testing::Probe field;
  ASSERT_TRUE(field.Make(&main, {10, 10, 100, 30}, win::style::kChild | win::style::kVisible, "field"));
  // The focus must be set before Show, which notes the window that has it.
  field.SetFocus();
  handler->Show();
  Pump();
  window.FocusStop(window.GetElementById("skin_browser_grid"));
  input_.Key(win::vk::kLeft);
  input_.Key(win::vk::kEscape);
  Pump();
  EXPECT_FALSE(window.IsVisible());
  EXPECT_TRUE(main.IsEnabled());
  EXPECT_EQ(changes, 1);
  // Close enables the main window before it hides the browser, so the main window can be activated
  // again.
  EXPECT_EQ(system_.ActiveWindow(), &main);
  EXPECT_EQ(system_.Focus(), &field);
}

TEST_F(SkinBrowserWindowHandlerTest, ADoubleClickUsesTheSkin) {
  handler->Show();
  const html::Rect box = window.GetGrid().GetElementById("image7")->BorderBox();
  const win::Point at = win::Injector::At(window.GetGrid(), {box.x + box.width / 2, box.y + box.height / 2});
  // Clicks directly, without the pause in Click, so that the pair counts as a double click. The
  // first chooses the skin and the second uses it.
  input_.Click(at);
  input_.Click(at);
  Pump();
  EXPECT_FALSE(window.IsVisible());
  EXPECT_EQ(document.GetModel().settings.fadeTime, 107);
  EXPECT_EQ(changes, 1);
  // The favourite icon is no place to use a skin from.
  handler->Show();
  const html::Rect icon = window.GetGrid().GetElementById("icon_favorite2")->BorderBox();
  const win::Point star = win::Injector::At(window.GetGrid(), {icon.x + icon.width / 2, icon.y + icon.height / 2});
  // Keeps the clicks on the icon apart from the earlier pair.
  Advance(1000);
  input_.Click(star);
  input_.Click(star);
  Pump();
  EXPECT_TRUE(window.IsVisible());
  EXPECT_EQ(changes, 1);
}

TEST_F(SkinBrowserWindowHandlerTest, FailedQueryIsShownAndTheBusyIndicatorGoesOff) {
  platform::ui::ScriptedUi ui;
  platform::ui::ScopedUi installed(ui);
  handler->Show();
  // Drops the tag table through a second connection, after Show has listed the skins, so that only
  // the search by tag fails.
  sqlite3x::sqlite3_connection(databasePath).execute("DROP TABLE SkinsTags");
  Search("blue");
  // Stops the test here if there is no message, since the next checks index the first one.
  ASSERT_EQ(ui.Shown().size(), 1u);
  EXPECT_EQ(ui.Shown()[0].caption, "Error");
  // Compares only the start of the text; what follows the prefix is left open.
  EXPECT_EQ(ui.Shown()[0].text.rfind("SkinDatabaseMapper: error while performing search", 0), 0u)
      << ui.Shown()[0].text;
  // The indicator is switched off by a destructor as the exception leaves the query, before the
  // message is shown.
  EXPECT_FALSE(window.GetElementById("wait")->IsVisible());
  EXPECT_TRUE(window.IsVisible());
}

}  // namespace
