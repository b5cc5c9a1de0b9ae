/*
 * Checks the text and files that OutputCreator makes for a drop-down menu, from the inline script
 * down to single table cells, server-side calls and copied pictures. A test usually builds a
 * DropDown, changes its settings or the properties of its items, and runs it through Script, Bar
 * or Generate. Tests that call one writer directly on a DropDown run Export first, because the
 * writers work on the tree and context it leaves behind. Long outputs are compared with golden
 * files, while single rules are checked by searching for fragments. Failure tests read the
 * recorded log, the shown messages and the error flags in the context.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <locale>
#include <set>
#include <sstream>

#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "generator/DropDownMenu.h"
#include "generator/GenerationLog.h"
#include "generator/GeneratorTesting.h"
#include "generator/OutputCreator.h"
#include "platform/ui/UiService.h"
#include "platform/xml/HtmlPage.h"

namespace {

using namespace generator_testing;
namespace stdfs = std::filesystem;

// ---- the menu script ------------------------------------------------------------------

TEST(MenuScriptTest, ScriptObjectOfTheSampleMenu) {
  DropDown d;
  EXPECT_TRUE(MatchesGolden(d.Script(), "dropdown-script.js"));
}

// A leads down through a3 and a31 to a311, which gives nested arrays. B has a link but no children
// and stands between A and C, so a numbering by root position and one by submenu can differ.
TEST(MenuScriptTest, ItemArraysNumberTopLevelMenusBySubMenuAndDeeperOnesByPosition) {
  DropDown d(false);
  MenuModel& m = d.model;
  const ItemId a = Add(m, kRootId, "A");
  Add(m, a, "a1", "a1.htm");
  // The caption holds quotes and a backslash and the link holds a backslash. Each of these has to
  // be escaped to survive inside a script string.
  Add(m, a, "Say \"hi\" \\o/", "dir\\a2.htm");
  const ItemId a3 = Add(m, a, "a3");
  const ItemId a31 = Add(m, a3, "a31", "http://example.com/a31");
  Add(m, a31, "a311", "a311.htm");
  Add(m, kRootId, "B", "b.htm");
  const ItemId c = Add(m, kRootId, "C", "c.htm");
  const ItemId c1 = Add(m, c, "c1", "c1.htm");
  // The popup properties go on C, the parent, while the frame, style, status and colour below go
  // on its child c1, so the golden file covers both the per-menu and the per-item values.
  SetProperty(m, c, "PopupWidth", "150");
  SetProperty(m, c, "PopupBgColor", "#eeeeee");
  SetProperty(m, c1, "Frame", "_blank");
  SetProperty(m, c1, "TextStyle", "Bold Italic");
  SetProperty(m, c1, "StatusText", "to \"c1\"");
  SetProperty(m, c1, "BgColor", "yellow");
  d.Export();
  std::ostringstream out;
  int number = 1;
  // The number passed counts the entries of subMenus from 1, not the items under the root.
  for (const auto& sub : d.root.subMenus) OutputCreator::WriteItemArrays(out, d.s, d.context, *sub, "m1", number++, "");
  EXPECT_TRUE(MatchesGolden(out.str(), "dropdown-item-arrays.js"));
  // The deepest path is A, a3, a31, a311, so counting from 0 at the root gives 4.
  EXPECT_EQ(OutputCreator::GetTreeDepth(d.root, 0), 4);
}

// Each row changes the settings of a fresh menu and then lists script text that must appear and
// text that must not. To cover a new setting, add a row here.
TEST(MenuScriptTest, VariablesFollowTheSettings) {
  struct Case {
    const char* what;
    std::function<void(MenuSettings&)> set;
    std::vector<std::string> present;
    // Optional variables are left out of the script when their setting is off, so their absence is
    // checked as well as the values of those written.
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"defaults", [](MenuSettings&) {},
       {"m1.fadingSteps=8;\n", "m1.v60 = 0;\n", "m1.shs=0;\n", "m1.levelOffset=20;\n", "m1.vertSpace=3;\n",
        "m1.v21=\".\";\n", "m1.maxlev=3;\n"},
       {".popu=", ".boh=", ".adbg", ".menuPos=", "TrackPath_"}},
      {"limits",
       [](MenuSettings& s) {
         // Out-of-range values are raised to a minimum instead of being written as given: 0
         // transition steps become fadingSteps=2 and a padding of 0 becomes vertSpace=1. An empty
         // level offset is written as 0, since nothing after the equals sign would be a syntax
         // error.
         s.transitionSteps = 0;
         s.itemPadding = 0;
         s.popupOpacity = 40;
         s.treeLevelOffset = "";
         s.popupUnderlineLinks = 1;
         s.boldOnHover = 1;
       },
       {"m1.fadingSteps=2;\n", "m1.vertSpace=1;\n", "m1.v60 = 40;\n", "m1.levelOffset=0;\n", "m1.popu=1;\n",
        "m1.boh=1;\n"},
       {}},
      {"shadow wins over glow",
       [](MenuSettings& s) {
         // Both effects share the variables shs and shc, so one has to win. With both on, the
         // shadow's positive 4 is expected and a negative size is ruled out.
         s.shadowOn = 1;
         s.shadowSize = 4;
         s.shadowColor = "gray";
         s.glowOn = 1;
       },
       {"m1.shs=4;\nm1.shc='gray';\n"},
       {"m1.shs=-"}},
      {"glow",
       [](MenuSettings& s) {
         // The sign of shs tells the effects apart: a glow of size 3 is written as -3, where a
         // shadow of the same size would be 3.
         s.glowOn = 1;
         s.glowSize = 3;
         s.glowColor = "it's";  // a quote that would end the string is a CSS escape
       },
       {"m1.shs=-3;\nm1.shc='it\\\\27 s';\n"},
       {}},
      {"colour cycles",
       [](MenuSettings& s) {
         // Blank entries in the list are dropped and the array starts with an empty string, so
         // "red, ,blue" gives three elements: "", "red" and "blue". The second list holds nothing
         // but blanks, so adbg2 is not written at all.
         s.extraBgColors = "red, ,blue";
         s.extraHighlightColors = " , ,";
       },
       {"m1.adbg=new Array(\"\",\"red\",\"blue\");\n"},
       {"adbg2"}},
      {"frames",
       [](MenuSettings& s) {
         // The menu and its pop-ups are in different frames here, which gives v19 and both frame
         // names. The two rows after this one use the same frame for both or vary the target
         // frame.
         s.topFrame = "top";
         s.popupFrame = "main";
         s.treeSyncWithUrl = 1;
       },
       {"m1.v19=true;\n", "m1.cntFrame=\"main\";\n", "m1.menuFrame=\"top\";\n", "m1.v62=2;\n", "m1.menuPos=2;\n"},
       {}},
      {"pop-ups in the menu frame, links into the frame beside it",
       [](MenuSettings& s) {
         // With the target frame cleared and no separate pop-up frame to fall back on, the content
         // frame gets the fixed name contentFrame.
         s.topFrame = "menu";
         s.popupFrame = "menu";
         s.targetFrame.clear();
       },
       {"m1.v20=true;\n", "m1.cntFrame=\"contentFrame\";\n", "m1.v24=\"menu\";\n"},
       {}},
      {"a default target frame that is the menu's own",
       [](MenuSettings& s) {
         // MENU differs from the menu's own frame only in letter case. The content frame must
         // still be the pop-up frame main.
         s.topFrame = "menu";
         s.popupFrame = "main";
         s.targetFrame = "MENU";
       },
       {"m1.cntFrame=\"main\";\n"},
       {}},
      {"a default target frame beside the menu's",
       [](MenuSettings& s) {
         // This is the same layout as the contentFrame row, but the target frame is set, so its
         // name is used in place of the fixed one.
         s.topFrame = "menu";
         s.popupFrame = "menu";
         s.targetFrame = "_top";
       },
       {"m1.cntFrame=\"_top\";\n"},
       {}},
      {"path tracking",
       [](MenuSettings& s) { s.includeKind = kIncludeSubfolder; },
       {"var pth = document.getElementById('TrackPath_m1').src;\n", "m1.v21=pth;\n", "m1.v57=pth;\n",
        "m1.v56=\"<root>\";\n", "src='\"+window['m'+lastm].v21+\"/menu_dom.js'"},
       {"m1.v21=\"", "eval("}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new menu for every row keeps the settings of one case from leaking into the next.
    DropDown d;
    c.set(d.s);
    const std::string script = d.Script();
    for (const std::string& line : c.present) EXPECT_TRUE(Has(script, line)) << line;
    for (const std::string& part : c.absent) EXPECT_FALSE(Has(script, part)) << part;
  }
}

// An HTML parser ends a script element at the characters of its end tag, even inside a string
// literal. The slash is therefore escaped, which the script engine reads back as a plain slash.
// The line break becomes the escapes \r\n, because a raw one would end the literal. The b tag
// stays as it is, being mere data in the string.
TEST(MenuScriptTest, ItemTextsCannotBreakTheScript) {
  DropDown d(false);
  const ItemId a = Add(d.model, kRootId, "A");
  Add(d.model, a, "x</script><b>\r\nnext", "p.htm");
  const std::string script = d.Script();
  EXPECT_TRUE(Has(script, "\"x<\\/script><b>\\r\\nnext\",\"p.htm\",0,\"\",\"\"\n")) << script;
}

// A setting text holding "</script>" must not end the inline script element,
// in the static form, the dynamic form (templates and bar parts) and with
// the shadow's single-quoted colour.
TEST(MenuScriptTest, SettingTextsCannotEndTheScript) {
  // The value holds a quote to end a string or attribute, an end tag to close the script element,
  // and markup after it.
  const std::string hostile = "red\"</script><b>";
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    DropDown d;
    d.s.scriptLanguage = language;
    d.s.popupBorderColor = hostile;
    d.s.topFrame = hostile;
    // The extra character makes the two frame names differ, so the script is written for separate
    // frames and both names reach it.
    d.s.popupFrame = hostile + "2";
    d.s.shadowOn = 1;
    d.s.shadowColor = hostile;
    d.s.extraBgColors = hostile;
    d.s.extraHighlightColors = hostile;
    d.s.scriptFolderHtml = hostile;
    d.s.topBorderSize = 1;
    d.s.topBorderColor = hostile;
    d.Export();
    // The level colours are separate settings with their own flags. Both the background and the
    // three further colours of each entry are switched on, so that they are written too.
    for (std::size_t k : {MenuSettings::LevelEntry(0, 1), MenuSettings::LevelEntry(1, 1)}) {
      d.s.levelFlagE[k] = 1;
      d.s.bgColors[k] = hostile;
      for (std::size_t c = 0; c < 3; ++c) {
        d.s.levelStyle[k][c] = 1;
        d.s.colors[k][c] = hostile;
      }
    }
    std::ostringstream out;
    std::string fileList;
    OutputCreator::WriteMenuScript(out, d.s, d.model.siteTools, d.context, d.root, d.box.program().string(),
                                   fileList, false);
    std::string script = out.str();
    // HTML matches tag names without regard to case, so the text is lowered before the search. The
    // lambda takes an unsigned char because tolower is undefined for negative values.
    std::transform(script.begin(), script.end(), script.begin(), [](unsigned char c) { return std::tolower(c); });
    // The first and last match being the same means there is no second end tag. If there were none
    // at all, the substr call below would throw, so the pair of checks proves exactly one,
    // standing at the very end.
    EXPECT_EQ(script.find("</script"), script.rfind("</script")) << script;
    EXPECT_EQ(script.substr(script.find("</script")), "</script>\n\n");
    // The colour is one CSS value, as data in its string.
    EXPECT_TRUE(Has(script, "m1.bordercol=\"red\\\\22 \\\\3c \\\\2f script\\\\3e \\\\3c b\\\\3e \";\n")) << script;
  }
}

// The page keeps just an element that points at the script file. Menu 1 uses the plain file name
// and menu 3 has its number in the name, so several menus can share one site folder.
TEST(MenuScriptTest, SeparateScriptGoesThroughTheOptimiserUnderItsObjectName) {
  DropDown d;
  d.UseBuiltProgramFolder();
  d.s.separateScript = 1;
  d.s.multipleObjects = 1;
  for (int object : {1, 3}) {
    SCOPED_TRACE(object);
    d.s.objectNumber = object;
    const std::string page = d.Script();
    const std::string file = object == 1 ? "index_scr.js" : "index_m3_scr.js";
    EXPECT_EQ(page, "<script type=\"text/javascript\" src=\"./" + file + "\">\n</script>\n\n");
    const std::string script = ReadBytes(d.site / file);
    EXPECT_TRUE(Has(script, "var m" + std::to_string(object) + "=new Object;\r\n"));
    // The intermediate .tmp file must be gone once the final script stands in its place.
    EXPECT_FALSE(stdfs::exists(d.site / (file + ".tmp")));
  }
  EXPECT_FALSE(d.log.Contains("Error: Failed to optimize JavaScript file: " + (d.site / "index_scr.js").string()));
}

// ---- the top-level bar and its cells --------------------------------------------------

TEST(TopLevelMenuTest, HorizontalBarWithItsBorderTable) {
  DropDown d;
  // The sample menu's links for browsers without scripts are switched on so that the golden file
  // covers them too.
  d.s.noscriptLinks = 1;
  EXPECT_TRUE(MatchesGolden(d.Bar(), "dropdown-bar-horizontal.htm"));
}

TEST(TopLevelMenuTest, VerticalBarWithLayoutTablesIconsAndSounds) {
  DropDown d;
  d.s.orientation = 1;
  d.s.topBorderSize = 0;
  d.s.keepOnTopWhenScrolling = 1;
  // Both sounds name the same file, so the file map must hold two pairs in all: one for the icon
  // set below and one for the shared sound.
  d.s.hoverSound = "/sounds/hover.wav";
  d.s.clickSound = "/sounds/hover.wav";
  d.s.topTextAlignment = 2;
  const ItemId first = d.model.items.at(kRootId).children.front();
  SetProperty(d.model, first, "LeftIcon", "/icons/folder.gif");
  SetProperty(d.model, first, "StatusText", "Open 'it'");
  EXPECT_TRUE(MatchesGolden(d.Bar(), "dropdown-bar-vertical.htm"));
  // A sound used twice is registered once.
  ASSERT_EQ(d.context.fileMap.pairs.size(), 2u);
  EXPECT_EQ(d.context.fileMap.pairs[1].second, "index_m1_1.wav");
}

// A bare number gets px appended, a percentage is kept, and full width gives 100%. With a border
// of 1 the width is expected on the table that draws the border, whose cellpadding is the border
// size and whose background is the border colour.
TEST(TopLevelMenuTest, BarWidthsAndFullWidth) {
  struct Case {
    std::string width;
    bool full;
    int border;
    std::string want;
  };
  for (const Case& c : {Case{"600", false, 0, "style=\";width:600px\">"}, Case{"80%", false, 0, "style=\";width:80%\">"},
                        Case{"", true, 0, "style=\";width:100%\">"},
                        Case{"600", false, 1, "cellpadding=\"1\" style=\"background-color:Black;width:600px\">"}}) {
    SCOPED_TRACE(c.want);
    DropDown d;
    d.s.menuBarWidth = c.width;
    d.s.topFullWidth = c.full ? 1 : 0;
    d.s.topBorderSize = c.border;
    d.s.topBorderColor = "Black";
    EXPECT_TRUE(Has(d.Bar(), c.want));
  }
  // With opacity the border colour joins the bar's own style attribute.
  DropDown d;
  // The opacity is written twice: as the percentage 75 in the filter and as the fraction 0.75 in
  // the other property.
  d.s.topOpacity = 75;
  d.s.topBorderSize = 1;
  d.s.topBorderColor = "red";
  EXPECT_TRUE(Has(d.Bar(), "<table style=\"Filter:Alpha(Opacity=75);-moz-opacity:0.75;background-color:red\" "
                           "id=\"m1mainKVMenu1\" cellspacing=\"0\" cellpadding=\"1\"><tr><td>"));
}

// The rows show what each setting moves or removes. With openingEvent 1 the call of exM goes from
// onmouseover to onclick. A link adds a fourth argument to the chgBg call of onmouseout and brings
// the onmousedown handler. With highlightDummyItems 0, an item with neither link nor submenu gets
// no chgBg calls and an empty onmouseout.
TEST(TopLevelCellTest, EventCallsFollowTheOpeningEventAndDummies) {
  struct Case {
    int openingEvent;
    int highlightDummies;
    bool subMenu;
    std::string link;
    std::string want;
  };
  const Case cases[] = {
      {0, 1, true, "",
       "<td onmouseover=\"chgBg(m1,'m1tlm2',3);exM(m1,'m1mn2','m1tlm2',event)\" "
       "onmouseout=\"chgBg(m1,'m1tlm2',0);coM(m1,'m1mn2')\" id=\"m1tlm2\" "},
      {1, 1, true, "a.htm",
       "<td onmouseover=\"chgBg(m1,'m1tlm2',3)\" onclick=\"exM(m1,'m1mn2','m1tlm2',event)\" "
       "onmouseout=\"chgBg(m1,'m1tlm2',0,1);coM(m1,'m1mn2')\" id=\"m1tlm2\" onmousedown=\"f58('m1tlm2a')\" "},
      {0, 0, false, "",
       "<td onmouseover=\";exM(m1,'none','',event);f55('sndMnu1')\" onmouseout=\"\" id=\"m1tlm2\" "},
      {0, 1, false, "b.htm",
       "<td onmouseover=\"chgBg(m1,'m1tlm2',3);exM(m1,'none','',event);f55('sndMnu1')\" "
       "onmouseout=\"chgBg(m1,'m1tlm2',0,1)\" id=\"m1tlm2\" onmousedown=\"f58('m1tlm2a')\" "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    DropDown d;
    d.s.openingEvent = c.openingEvent;
    d.s.highlightDummyItems = c.highlightDummies;
    // A hover sound is set for every row, yet the expected f55 call appears just in the rows
    // without a submenu.
    d.s.hoverSound = "h.wav";
    d.Export();
    // The item is filled by hand, so the cell writers are tested apart from the export of a model.
    OutputItem item;
    item.link = c.link;
    item.caption = "X";
    std::ostringstream cell;
    OutputCreator::WriteTopLevelCellStart(cell, d.s, d.context, "m1", 2, 2, c.subMenu, item);
    OutputCreator::WriteTopLevelCellContent(cell, d.s, d.context, "m1", 2, 2, c.subMenu, item);
    EXPECT_TRUE(Has(cell.str(), c.want)) << cell.str();
    // When a click opens the submenu, the anchor must not lead away from the page, so its href
    // does nothing even though this item has the link a.htm.
    if (c.openingEvent != 0) {
      EXPECT_TRUE(Has(cell.str(), "href=\"javascript:void(0);\" >X"));
    }
  }
}

// The status text is escaped twice, for the script string first and for the attribute second. The
// browser undoes them in reverse: it decodes &quot; while reading the attribute, and the script
// engine then sees the apostrophe still behind its backslash.
TEST(TopLevelCellTest, TopLevelLinkAndStatusCannotBreakTheMarkup) {
  DropDown d;
  d.Export();
  OutputItem item;
  item.link = "a\"b.htm";
  item.caption = "X";
  item.statusText = "it's \"x\"";
  std::ostringstream cell;
  OutputCreator::WriteTopLevelCellContent(cell, d.s, d.context, "m1", 0, 1, false, item);
  EXPECT_EQ(cell.str(),
            "<a id=\"m1tlm0a\" onmouseover=\"window.status='it\\'s &quot;x&quot;';return true\" "
            "onmouseout=\"window.status='';return true\" class=\"m1CL0\" href=\"a&quot;b.htm\" >X</a>");
}

// ---- templates, creation calls and server code -----------------------------------------

TEST(ItemTemplateTest, TemplatesAreOneLineStringsWithTokens) {
  for (int orientation : {0, 1}) {
    SCOPED_TRACE(orientation);
    DropDown d;
    d.s.orientation = orientation;
    // The fixed width is an easily spotted number. It must not appear in either template, and the
    // horizontal folder template has a width built from a token instead.
    d.s.topFixedWidthOn = 1;
    d.s.topFixedWidth = 1002;
    d.Export();
    const std::string fold = OutputCreator::BuildItemTemplate(OutputCreator::kTemplateFolder, d.s, d.context, "m1");
    const std::string file = OutputCreator::BuildItemTemplate(OutputCreator::kTemplateFile, d.s, d.context, "m1");
    // A search backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(fold.rfind("window.m1templFold = \"", 0), 0u);
    EXPECT_EQ(file.rfind("window.m1templFile = \"", 0), 0u);
    // A horizontal bar's items are cells of one row, so the template ends with the cell. In a
    // vertical bar each item is a row of its own and the template has to close that too.
    const std::string end = orientation == 0 ? "</td>\\n\";\n" : "</td>\\n</tr>\";\n";
    EXPECT_EQ(fold.substr(fold.size() - end.size()), end);
    // A script string may not run over a line end, so inner breaks are written as escapes and the
    // one real newline is the last character.
    EXPECT_EQ(std::count(fold.begin(), fold.end(), '\n'), 1);
    EXPECT_TRUE(Has(fold, "exM(m1,'m1mn(foldind)','m1tlm(menuind)',event)"));
    EXPECT_TRUE(Has(fold, "id=\\\"m1tlm(menuind)a\\\" (status)"));
    EXPECT_TRUE(Has(fold, "background-color:(bgcol);"));
    // The sample menu has no icons, so no icon token may appear. The block after the loop gives
    // one item an icon and expects the token in a cell of its own.
    EXPECT_FALSE(Has(fold + file, "(icon)"));
    EXPECT_FALSE(Has(fold + file, "1002"));
    if (orientation == 0) {
      EXPECT_TRUE(Has(fold, "width:(menuind)px;"));
    }
  }
  DropDown icons;
  icons.s.orientation = 1;
  const ItemId first = icons.model.items.at(kRootId).children.front();
  SetProperty(icons.model, first, "LeftIcon", "/icons/i.gif");
  icons.Export();
  EXPECT_TRUE(Has(OutputCreator::BuildItemTemplate(OutputCreator::kTemplateFile, icons.s, icons.context, "m1"),
                  "<td style='width:20px'>(icon)</td>"));
}

// Every language's server code for the sample menu, with stand-in libraries.
TEST(CreationCallsTest, EveryLanguageForm) {
  DropDown d;
  for (const char* library : {"php", "asp", "jsp", "aspx", "cfm"}) {
    WriteBytes(d.box.program() / "scripts" / (std::string("dynmenu.") + library),
               std::string("[library ") + library + "]\n");
  }
  const ItemId first = d.model.items.at(kRootId).children.front();
  SetProperty(d.model, first, "BgColor", "#ffcc00");
  // The dollar sign starts a variable in a PHP string and the number sign starts an expression in
  // ColdFusion, so this text shows whether each language's strings are escaped for that language.
  SetProperty(d.model, first, "StatusText", "$5 #1");
  std::string all;
  for (int language = 1; language <= 6; ++language) {
    // The second object matters because the library text is not repeated for later menus in every
    // language.
    for (int object : {1, 2}) {
      // The generation switches the language off; the writers are run directly.
      d.Export();
      d.s.scriptLanguage = language;
      d.s.objectNumber = object;
      std::ostringstream out;
      OutputCreator::WriteTopLevelMenu(out, d.s, d.model.siteTools, d.context, d.root, d.box.program().string());
      all += "==== language " + std::to_string(language) + ", m" + std::to_string(object) + "\n" + out.str();
    }
  }
  EXPECT_TRUE(MatchesGolden(all, "dropdown-creation-calls.txt"));
}

// Starting at level 1 writes no calls for the top level, yet its variables e_1 and e_2 are still
// named as parents, so their numbering must not shift. In the second call the existing top-level
// menus are fetched by number into such variables and no item is created.
TEST(CreationCallsTest, SkippedLevelsStillGiveTheirVariablesAndFetchingMakesNoItems) {
  DropDown d;
  d.Export();
  d.s.scriptLanguage = 1;
  std::ostringstream deeper;
  OutputCreator::WriteMenuCreationCalls(deeper, d.s, d.context, d.root, "m1", 1, -1, "e", false);
  EXPECT_EQ(deeper.str(),
            "addMenuItem (\"Item\",\"http://www.gnu.org/\",\"\",e_1,\"\");\n"
            "var e_1_1=addSubMenu(\"Subfolder\",\"http://www.debian.org/\",\"\",e_1,\"\");\n"
            "addMenuItem (\"Item opened in a new window\",\"http://www.kernel.org/\",\"_blank\",e_1_1,\"\");\n"
            "addMenuItem (\"Item\",\"http://www.wikipedia.org/\",\"\",e_2,\"\");\n");
  std::ostringstream fetched;
  OutputCreator::WriteMenuCreationCalls(fetched, d.s, d.context, d.root, "m2", 0, 1, "e", true);
  EXPECT_EQ(fetched.str(), "var e_1=getTopLevelMenu(1,\"m2\");\nvar e_2=getTopLevelMenu(2,\"m2\");\n");
}

TEST(ServerScriptTest, LibraryOnlyWithTheFirstMenuExceptColdFusion) {
  // The header writer gets no folder argument, and the text it is expected to include is what this
  // sandbox's program folder holds. The sandbox must therefore live until the last call.
  GeneratorSandbox box;
  for (const char* library : {"php", "cfm"}) {
    WriteBytes(box.program() / "scripts" / (std::string("dynmenu.") + library), "LIB\n");
  }
  MenuSettings s;
  // The settings are captured by reference and changed by each call, so every call has to give
  // both the language and the object number.
  const auto header = [&s](int language, int object) {
    s.scriptLanguage = language;
    s.objectNumber = object;
    std::ostringstream out;
    OutputCreator::WriteServerScriptHeader(s, out);
    OutputCreator::WriteServerScriptFooter(s, out);
    return out.str();
  };
  EXPECT_TRUE(Has(header(2, 1), "<?php\n\nLIB\n// -----"));
  // A second menu in language 2 gets the opening and closing code but not the library, which the
  // first menu has already brought in.
  EXPECT_EQ(header(2, 2), "<script type=\"text/javascript\">\n<!--\n<?php\n\n?>\n\n//-->\n</script>\n\n");
  // Language 6 includes the library for the second menu as well.
  EXPECT_TRUE(Has(header(6, 2), "<cfscript>\n\nLIB\n// -----------------------------\n// Add items to the sitemap here\n"));
  // A language number outside the six that are handled gives an empty script element without
  // server code.
  EXPECT_EQ(header(9, 1), "<script type=\"text/javascript\">\n<!--\n//-->\n</script>\n\n");
}

// ---- copying ----------------------------------------------------------------------------------

std::set<std::string> FilesIn(const stdfs::path& folder) {
  // Directory iteration has no fixed order. The set sorts the relative names, so the listing can
  // be compared with a golden file.
  std::set<std::string> names;
  for (const auto& entry : stdfs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) names.insert(stdfs::relative(entry.path(), folder).string());
  }
  return names;
}

// The three variants are a horizontal bar, a vertical one kept on top, and a second menu on the
// page. Each generates into its own site folder, and one golden file holds the three listings, so
// a runtime file that is added or dropped for one variant shows up there.
TEST(ScriptCopyingTest, GenerationCopiesTheRuntimeAndTheMenusButtonImages) {
  std::string listing;
  for (int variant = 0; variant < 3; ++variant) {
    DropDown d;
    d.UseBuiltProgramFolder();
    d.s.separateScript = 1;
    d.s.orientation = variant == 1 ? 1 : 0;
    d.s.forceKeepOnTop = variant == 1 ? 1 : 0;
    if (variant == 2) {
      d.s.multipleObjects = 1;
      d.s.objectNumber = 2;
    }
    ASSERT_TRUE(OutputCreator::Generate(true, d.model));
    listing += "==== " + std::string(variant == 0 ? "horizontal" : variant == 1 ? "vertical, keep on top" : "menu 2") + "\n";
    for (const std::string& name : FilesIn(d.site)) listing += name + "\n";
    // A run that succeeds must not raise a message.
    EXPECT_TRUE(d.ui.Shown().empty());
    EXPECT_TRUE(d.log.Contains("Saving image: " + (d.site / ("index_m" + std::to_string(d.s.objectNumber) + "sdown.gif")).string()));
  }
  EXPECT_TRUE(MatchesGolden(listing, "dropdown-copied-files.txt"));
}

// A skin's scheme file names its background pictures relative to the
// graphics folder; the skin may come from a stranger, so a name that leaves
// that folder, or a file there that is no picture, is not put on the site.
TEST(ScriptCopyingTest, ASkinsBackgroundGoesOntoTheSiteOnlyAsAPictureOfTheGraphicsFolder) {
  DropDown d;
  WriteSampleBitmapScheme(d.box.program());
  UseBuiltRuntimeFiles(d.box.program());
  const fs::path graphics = d.box.program() / "Graphics";
  // This file has the extension of a picture but the content of a text, so the refusal has to come
  // from looking at the content.
  WriteBytes(graphics / "notes.png", "my private notes\n");
  // This is a real picture outside the graphics folder. Its content gives no cause for refusal, so
  // what is tested is the path alone.
  WriteBytes(d.box.path() / "secret.png", ReadBytes(graphics / "open.png"));
  struct Case {
    const char* name;
    const char* reason;  // nullptr: copied
  };
  for (const Case& c : {Case{"open.png", nullptr}, Case{"notes.png", "is not a picture"},
                        Case{"../../secret.png", "invalid image name \"../../secret.png\""},
                        Case{"/etc/passwd", "invalid image name \"/etc/passwd\""}}) {
    SCOPED_TRACE(c.name);
    // The scheme file is rewritten for every case so that it names this case's picture as the open
    // background.
    WriteBytes(d.box.program() / "Schemes" / "Sample.sbs",
               std::string("[BitmapPaths]\r\nTopLevelOpen=") + c.name + "\r\n");
    d.s.hasBitmapScheme = 1;
    d.s.skinName = "Sample";
    d.s.topGenerationMethod = 0;
    // The first case leaves a real copy behind. Without clearing the folder, the later checks that
    // no copy exists would fail on that leftover.
    fs::remove_all(d.site);
    // The log keeps growing over the cases, so its length is noted and only lines added after this
    // point are examined.
    const std::size_t before = d.log.Lines().size();
    d.Script();
    const fs::path copy = d.site / "index_m1bg0.gif";
    EXPECT_EQ(d.context.writeError, c.reason != nullptr);
    if (c.reason == nullptr) {
      // The bytes must match the source exactly: the picture is copied and not converted, although
      // the name on the site ends in .gif.
      EXPECT_EQ(ReadBytes(copy), ReadBytes(graphics / "open.png"));
      continue;
    }
    EXPECT_FALSE(fs::exists(copy));
    const std::vector<std::string> lines = d.log.Lines();
    int refused = 0;
    for (std::size_t i = before; i < lines.size(); ++i) {
      if (lines[i].rfind("Error: Could not copy image from ", 0) != 0 || !Has(lines[i], "bg0.gif")) continue;
      ++refused;
      EXPECT_NE(lines[i].find(c.reason), std::string::npos) << lines[i];
    }
    // One refusal has to give one error line, neither silence nor a repeated report.
    EXPECT_EQ(refused, 1);
  }
}

TEST(ScriptCopyingTest, MissingPicturesAndScriptAreReported) {
  DropDown d;
  d.Export();
  // The flag is set after Export so that the copying steps report through the user interface. The
  // second half of the test leaves it alone and expects the log instead.
  d.context.noMessage = false;
  OutputCreator::CopyButtonImages(d.s, d.context);
  OutputCreator::CopyMenuRuntime(d.box.program().string(), false, d.s, d.context);
  // With messages on, the failure is recorded in copyError. In the quiet half below, copyError
  // stays false and writeError is set in its place.
  EXPECT_TRUE(d.context.copyError);
  const auto shown = d.ui.Shown();
  // The count is asserted before the entries are indexed. The order follows the calls: one message
  // gathers all missing images, and the next names the script.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text,
            "Error: could not copy button images\nexp2sm.gif\nexp2dsm.gif\nscrollup.gif\nscrolldown.gif");
  EXPECT_EQ(shown[0].caption, "Corvanel");
  EXPECT_EQ(shown[1].text, "Error: could not copy script file(s): menu_dom.js");
  EXPECT_TRUE(d.log.Contains("Error: Failed to optimize JavaScript file: menu_dom.js"));

  // Without messages the log tells, with the reason, and the output fails.
  DropDown quiet;
  quiet.Export();
  OutputCreator::CopyButtonImages(quiet.s, quiet.context);
  EXPECT_FALSE(quiet.context.copyError);
  EXPECT_TRUE(quiet.context.writeError);
  EXPECT_TRUE(quiet.ui.Shown().empty());
  const std::string source = (quiet.box.program() / "Graphics" / "scrollup.gif").string();
  EXPECT_TRUE(quiet.log.Contains("Error: Could not copy image from " + source + " to " +
                                 (quiet.site / "index_m1sup.gif").string() + ": cannot read \"" + source + "\""));
}

}  // namespace

namespace {

// Whether an error line of the log holds every one of `parts`.
bool LogHasError(const RecordingGenerationLog& log, const std::vector<std::string>& parts) {
  for (const std::string& line : log.Lines()) {
    if (line.rfind("Error:", 0) != 0) continue;
    // The parts must all be on the same line, so that a file named in one error and a reason given
    // in another do not count as a match. With no parts given, any error line is enough.
    bool all = true;
    for (const std::string& part : parts) all = all && Has(line, part);
    if (all) return true;
  }
  return false;
}

// Each row spoils one output or input in an otherwise complete setup. The run must return false,
// log the file together with the reason, and end the log with the line about errors.
TEST(ScriptCopyingTest, FilesThatCannotBeWrittenFailTheRunNamingTheFileAndTheReason) {
  // The picture's header claims huge dimensions, so it has to be refused for its stated size. The
  // error is expected to name the file and the limit.
  const stdfs::path bomb = stdfs::path(VELLIARD_SOURCE_DIR) / "testdata" / "pictures" / "bomb-65535.png";
  struct Case {
    const char* what;
    std::function<void(DropDown&, const stdfs::path& blocked)> set;
    std::vector<std::string> named;  // parts of the error line
  };
  const Case cases[] = {
      {"script folder", [](DropDown& d, const stdfs::path& blocked) { d.s.scriptFolderUpload = blocked.string(); },
       {"menu_dom.js", "Not a directory"}},
      {"button image", [](DropDown& d, const stdfs::path&) { stdfs::create_directories(d.site / "index_m1sup.gif"); },
       {"index_m1sup.gif", "not a regular file"}},
      {"missing icon",
       [](DropDown& d, const stdfs::path&) {
         SetProperty(d.model, d.model.items.at(kRootId).children.front(), "LeftIcon", "/nowhere/icon.gif");
       },
       {"/nowhere/icon.gif", "cannot read"}},
      {"icon claiming 65535 x 65535 pixels",
       [&bomb](DropDown& d, const stdfs::path&) {
         SetProperty(d.model, d.model.items.at(kRootId).children.front(), "LeftIcon", bomb.string());
       },
       {bomb.string(), "above the limit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropDown d;
    d.UseBuiltProgramFolder();
    // Quiet mode is set because failures are provoked on purpose and the log is where they are
    // looked for.
    SetQuietMode(true);
    // A file stands where a folder of the menu must be made.
    WriteBytes(d.box.path() / "blocker", "x");
    // The folder lies beneath a regular file and so cannot be created, which is what the first row
    // expects as "Not a directory". The other rows ignore this path.
    c.set(d, d.box.path() / "blocker" / "files");
    EXPECT_FALSE(OutputCreator::Generate(true, d.model));
    EXPECT_TRUE(LogHasError(d.log, c.named)) << ::testing::PrintToString(d.log.Lines());
    EXPECT_EQ(d.log.Lines().back(), "Errors encountered");
  }
}

}  // namespace

namespace {

// ---- values from documents and structure files in attributes --------------------------

TEST(TopLevelCellTest, HostileItemValuesStayInsideTheirAttributesInEveryForm) {
  // What a sitemap or a menu file may carry: a frame name and colours that
  // try to end their attribute, and a status text that tries to end its
  // script string.
  const std::string target = "_self\" onmouseover=\"xss(1)";
  // This value tries to leave the style attribute and open a script element, while the background
  // below tries to add a handler to the same tag.
  const std::string colour = "\"><script>xss(2)</script>";
  const std::string background = "red\" onclick=\"xss(3)";
  // The apostrophe would end the script string and the double quote the attribute around it, so
  // both layers of escaping are tried.
  const std::string status = "'\"><script>xss(4)</script>";
  struct Case {
    const char* form;
    std::function<void(MenuSettings&)> set;
    bool coloursInPage;  // the bitmap bars draw the colours into their pictures
  };
  const Case cases[] = {
      {"HTML bar", [](MenuSettings&) {}, true},
      {"HTML bar, vertical, with the layout table", [](MenuSettings& s) { s.orientation = 1; }, true},
      {"bitmap bar, pictures",
       [](MenuSettings& s) {
         s.hasBitmapScheme = 1;
         s.skinName = "Sample";
         s.topGenerationMethod = 1;
       },
       false},
      {"bitmap bar, image map",
       [](MenuSettings& s) {
         s.hasBitmapScheme = 1;
         s.skinName = "Sample";
         s.topGenerationMethod = 2;
       },
       false},
      {"tree", [](MenuSettings& s) {
         s.orientation = 1;
         s.verticalNoPopups = 1;
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    DropDown d;
    WriteSampleBitmapScheme(d.box.program());
    UseBuiltProgramParts(d.box.program());
    SetQuietMode(true);
    c.set(d.s);
    d.s.levelFlagE[MenuSettings::LevelEntry(0, 1)] = 1;  // the top level's background is written
    d.s.bgColors[MenuSettings::LevelEntry(0, 1)] = "white";
    for (ItemId id : d.model.items.at(kRootId).children) {
      // Placeholder items are passed over, and the remaining top-level items all get the same
      // values.
      if (MenuTree::GetItem(id, d.model.items)->IsPlaceholder()) continue;
      SetProperty(d.model, id, "URL", "page.htm");
      SetProperty(d.model, id, "Frame", target);
      SetProperty(d.model, id, "TextColor", colour);
      SetProperty(d.model, id, "BgColor", background);
      SetProperty(d.model, id, "StatusText", status);
    }
    ASSERT_TRUE(OutputCreator::Generate(true, d.model)) << ::testing::PrintToString(d.log.Lines());
    const std::string html = ReadBytes(d.site / "index.html");
    // The page is parsed and then queried, since the escaped values rightly contain the text xss(
    // and a plain text search would find it. What counts is whether the parser sees a handler or a
    // script element.
    const platform::xml::HtmlPage page = platform::xml::HtmlPage::Parse(html, "index.html");
    // No handler or script element of the values' own (the status text is
    // written inside the handler's own script string).
    EXPECT_TRUE(page.Select("//*[@*[starts-with(name(), 'on') and starts-with(normalize-space(.), 'xss(')]]").empty())
        << html;
    EXPECT_TRUE(page.Select("//script[starts-with(normalize-space(.), 'xss(')]").empty()) << html;
    // The values themselves reach the page whole, as data.
    bool targetSeen = false;
    bool colourSeen = false;
    for (const platform::xml::HtmlPage::Node* element : page.Select("//*")) {
      // The parser has decoded the attribute, so equality with the raw text shows that the value
      // was escaped and neither cut short nor stripped.
      targetSeen = targetSeen || page.Attribute(element, "target") == target;
      const std::optional<std::string> style = page.Attribute(element, "style");
      // As one CSS value: nothing in it ends the declaration.
      colourSeen = colourSeen || (style && Has(*style, "color:" + OutputCreator::CssValue(colour) + ";"));
    }
    EXPECT_TRUE(targetSeen) << html;
    // The comparison works both ways: the colour has to be in the page for the HTML forms and must
    // be missing from it for the two bitmap forms.
    EXPECT_EQ(colourSeen, c.coloursInPage) << html;
  }
}

}  // namespace

namespace {

// Characters that could end a quoted string, a tag or a CSS url() are percent-encoded, so it's
// becomes it%27s, and backslashes become slashes. Characters with a meaning in an address stay,
// and so does an existing escape such as %41, whose percent sign must not be encoded again.
TEST(MenuFolderTest, TypedFolderAddressesCannotEndTheQuotesTheyStandIn) {
  struct Case {
    const char* typed;
    const char* url;
  };
  for (const Case& c : {Case{"js", "js"}, Case{"../shared js/", "../shared%20js/"},
                        Case{"it's", "it%27s"}, Case{"a\"b<c>d`e", "a%22b%3Cc%3Ed%60e"},
                        Case{"url(x)", "url%28x%29"}, Case{"..\\scripts", "../scripts"},
                        Case{"http://host/%41?a=1&b=2#top", "http://host/%41?a=1&b=2#top"}}) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(OutputCreator::SafeFolderUrl(c.typed), c.url);
  }
  // The runtime script's element, written by a script string, and the
  // path tracker's picture, both single-quoted.
  DropDown d;
  d.s.scriptFolderHtml = "js'/";  // the pictures' folder too
  const std::string script = d.Script();
  // The end tag is split over two joined strings, so the HTML parser does not take it for the end
  // of the script that writes it. The typed folder already ends in a slash, and no second one is
  // added.
  EXPECT_TRUE(Has(script, "document.write(\"<script type='text/javascript' src='js%27/menu_dom.js'></\"+\"script>\");"))
      << script;
  // Path tracking is switched on for a second run of the same menu, which adds a picture whose
  // address is built from the same folder.
  d.s.trackPath = 1;
  const std::string tracked = d.Script();
  EXPECT_TRUE(Has(tracked, "<img id='TrackPath_m1' src='js%27/empty.gif'")) << tracked;
}

}  // namespace
