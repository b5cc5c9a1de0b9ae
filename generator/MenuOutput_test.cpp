/*
 * Builds small menus in memory and checks what the generator makes of them, from the exported item
 * tree up to files on disk. The first tests export a menu model into an OutputMenu and walk it
 * with cursors, which hand out children in index order. The later ones call WriteMenuOutput or
 * Generate on a prepared site folder and look at the returned body, the written files, the log and
 * the questions put to the user. Fixtures such as GeneratorRun and DropDown bring the site,
 * settings and log, so the tests change settings on them and call again. Within one test the calls
 * share that state, and a file or setting left by one step is still there for the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "generator/GenerationLog.h"
#include "generator/GeneratorTesting.h"
#include "generator/OutputCreator.h"
#include "platform/ui/UiService.h"

namespace {

using namespace generator_testing;

// The items come out in the order they are added, which the expected indexes below rely on. An
// empty url adds no URL property at all, so the item counts as one without a link.
ItemId Add(MenuModel& model, ItemId parent, const std::string& text, const std::string& url = "") {
  MenuItemData data;
  data.text = text;
  if (!url.empty()) data.properties.emplace("URL", url);
  return MenuTree::InsertItem(false, 0, std::move(data), parent, -1, model, nullptr);
}

// A: leaf with a link; B: folder; C: leaf. Placeholders close levels.
struct SampleTree {
  MenuModel model;
  ItemId a, b, b1, b2, b21, c;
  SampleTree() {
    a = Add(model, kRootId, "A", "a.htm");
    MenuTree::InsertPlaceholder(false, 0, a, -1, model, nullptr);  // only a placeholder: still a leaf
    b = Add(model, kRootId, "B");
    // The quotes and backslashes in caption and link are there to show which exported texts are
    // quoted and which keep the original characters.
    b1 = Add(model, b, "Say \"hi\"\\", "x\\y.htm");
    b2 = Add(model, b, "B2");
    b21 = Add(model, b2, "B21");
    MenuTree::InsertPlaceholder(false, 0, b, -1, model, nullptr);
    // This placeholder stands between B and C, so C gets index 2 only if placeholders are passed
    // over in the numbering.
    MenuTree::InsertPlaceholder(false, 0, kRootId, -1, model, nullptr);
    c = Add(model, kRootId, "C");
    // The blanks and the tab around the frame name must be gone after the export, where the test
    // expects plain "_blank".
    MenuTree::GetItem(c, model.items)->data.SetProperty("Frame", "  _blank \t");
    MenuTree::GetItem(c, model.items)->data.SetProperty("StatusText", "status");
  }
};

// Walks one level with a cursor of its own and marks sub-menus with a trailing "/", so B reads
// "B/". The captions are copied at once, because a leaf's record lasts only as long as its cursor
// stays on it.
std::vector<std::string> CaptionsInOrder(const OutputMenu& menu) {
  std::vector<std::string> out;
  OutputMenuCursor cursor(&menu);
  bool isMenu = false;
  while (const OutputItem* item = cursor.Next(false, &isMenu)) out.push_back(item->caption + (isMenu ? "/" : ""));
  return out;
}

TEST(ExportItemsTest, ExportsTheTreeWithLinksQuotingAndIndexes) {
  SampleTree t;
  OutputMenu root;
  // A budget of -1 sets no limit. The flag starts as true so that the check below proves the
  // export cleared it.
  int budget = -1;
  bool truncated = true;
  ASSERT_TRUE(OutputCreator::ExportItems(t.model.items, kRootId, 0, budget, root, truncated));
  EXPECT_FALSE(truncated);
  EXPECT_EQ(CaptionsInOrder(root), (std::vector<std::string>{"A", "B/", "C"}));

  // The cursors make the leaves' records; each stays while its cursor is on it.
  OutputMenuCursor top(&root);
  const OutputItem* a = top.Next(false);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->link, "a.htm");
  // Without characters to quote, link and linkCopy are equal; the item with a backslash further
  // down shows the difference.
  EXPECT_EQ(a->linkCopy, "a.htm");
  EXPECT_EQ(a->index, 0);
  // A leaf on the top level has no sub-menu above it, so the answer is null rather than the root.
  EXPECT_EQ(OutputCreator::GetTopAncestor(*a), nullptr);
  const OutputMenu& b = *root.subMenus[0];
  // For a sub-menu the cursor gives the exported object itself, so the address can be compared; a
  // leaf's record is made by the cursor.
  EXPECT_EQ(top.Next(false), &b);
  EXPECT_EQ(b.index, 1);
  EXPECT_EQ(b.link, "");  // top level without a link
  const OutputItem* c = top.Next(false);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->index, 2);  // the skipped placeholder is not counted
  EXPECT_EQ(c->targetFrame, "_blank");
  EXPECT_EQ(c->statusText, "status");

  ASSERT_EQ(CaptionsInOrder(b), (std::vector<std::string>{"Say &quot;hi&quot;&#92;", "B2/"}));
  OutputMenuCursor inB(&b);
  const OutputItem* b1 = inB.Next(false);
  EXPECT_EQ(b1->link, "x&#92;y.htm");
  // linkCopy keeps the single backslash of the model, while link carries it as a character
  // reference.
  EXPECT_EQ(b1->linkCopy, "x\\y.htm");
  EXPECT_EQ(b1->level, 1);
  const OutputMenu& b2 = *b.subMenus[0];
  OutputMenuCursor inB2(&b2);
  const OutputItem* b21 = inB2.Next(false);
  ASSERT_NE(b21, nullptr);
  // Peeking past the last child gives null and must leave the current record alone: b21 is still
  // read in the lines that follow.
  EXPECT_EQ(inB2.Next(true), nullptr);
  EXPECT_EQ(b21->link, "#");  // below the top level an item without a link gets "#"
  EXPECT_EQ(b21->level, 2);
  EXPECT_EQ(b21->parent, &b2);
  // The search climbs from B21 over B2 and stops at B, the ancestor just below the root.
  EXPECT_EQ(OutputCreator::GetTopAncestor(*b21), &b);
  EXPECT_FALSE(OutputMenu::HasLeftIcons(&root));
  MenuTree::GetItem(t.b21, t.model.items)->data.SetProperty("LeftIcon", "i.gif");
  // The first export was made before the icon was set, so a new one is needed. The icon sits two
  // levels down, which shows that HasLeftIcons looks into nested sub-menus.
  OutputMenu again;
  OutputCreator::ExportItems(t.model.items, kRootId, 0, budget, again, truncated);
  EXPECT_TRUE(OutputMenu::HasLeftIcons(&again));
}

TEST(ExportItemsTest, BudgetLimitsTheItemsAndSetsTheTruncationFlag) {
  SampleTree t;
  OutputMenu root;
  // With a budget of 2 the export gives A, B and B's first child and then stops. B2 and C are left
  // out, the budget ends at 0 and the flag reports the cut.
  int budget = 2;
  bool truncated = false;
  OutputCreator::ExportItems(t.model.items, kRootId, 0, budget, root, truncated);
  EXPECT_TRUE(truncated);
  EXPECT_EQ(budget, 0);
  EXPECT_EQ(CaptionsInOrder(root), (std::vector<std::string>{"A", "B/"}));
  EXPECT_EQ(CaptionsInOrder(*root.subMenus[0]), (std::vector<std::string>{"Say &quot;hi&quot;&#92;"}));
}

TEST(OutputMenuCursorTest, SubMenuWinsATieAndPeekStays) {
  OutputMenu menu;
  // Built by hand to get what an export would not give: index 1 is missing, and a leaf and a
  // sub-menu both have index 2. The cursor must step over the gap and put the sub-menu first.
  menu.leaves.resize(2);
  menu.leaves[0].index = 0;
  menu.leaves[0].caption = "leaf0";
  menu.leaves[1].index = 2;
  menu.leaves[1].caption = "leaf2";
  menu.subMenus.push_back(std::make_unique<OutputMenu>());
  menu.subMenus[0]->index = 2;
  menu.subMenus[0]->caption = "menu2";
  OutputMenuCursor cursor(&menu);
  // A peek shows the first child without moving on. The caption walk in the next check uses a
  // separate cursor and starts from the beginning.
  EXPECT_EQ(cursor.Next(true)->caption, "leaf0");
  EXPECT_EQ(CaptionsInOrder(menu), (std::vector<std::string>{"leaf0", "menu2/", "leaf2"}));
  // A cursor on no menu behaves like one on an empty menu: it ends at once.
  EXPECT_EQ(OutputMenuCursor(nullptr).Next(false), nullptr);
}

// The writers walk a menu with nested cursors: each keeps the record of the
// exported leaf it is on, quoted texts too, and a peek gives the record of
// the next step.
TEST(OutputMenuCursorTest, NestedCursorsKeepTheirOwnRecords) {
  SampleTree t;
  OutputMenu root;
  int budget = -1;
  bool truncated = false;
  OutputCreator::ExportItems(t.model.items, kRootId, 0, budget, root, truncated);
  const OutputMenu& b = *root.subMenus[0];
  OutputMenuCursor outer(&b);
  // This pointer is kept while other cursors walk the same menu and its parent. If cursors shared
  // their leaf records, those walks would overwrite the one it points to.
  const OutputItem* peeked = outer.Next(true);
  ASSERT_NE(peeked, nullptr);
  EXPECT_EQ(CaptionsInOrder(b), (std::vector<std::string>{"Say &quot;hi&quot;&#92;", "B2/"}));
  EXPECT_EQ(CaptionsInOrder(root), (std::vector<std::string>{"A", "B/", "C"}));
  bool isMenu = true;
  // The step after a peek must return the very record the peek gave. isMenu starts as true, so the
  // next check proves that the call set it to false.
  EXPECT_EQ(outer.Next(false, &isMenu), peeked);
  EXPECT_FALSE(isMenu);
  EXPECT_EQ(peeked->caption, "Say &quot;hi&quot;&#92;");
  EXPECT_EQ(peeked->link, "x&#92;y.htm");
  EXPECT_EQ(outer.Next(false, &isMenu), b.subMenus[0].get());
  EXPECT_TRUE(isMenu);
  EXPECT_EQ(outer.Next(false), nullptr);

  // A walk for the sub-menus alone keeps the order of the children.
  OutputMenuCursor skipping(&root);
  std::vector<const OutputMenu*> menus;
  // Skip reports a leaf as a null menu and still returns true, so its result ends the loop and not
  // the pointer. A, B and C therefore give null, B, null.
  for (const OutputMenu* menu = nullptr; skipping.Skip(&menu);) menus.push_back(menu);
  EXPECT_EQ(menus, (std::vector<const OutputMenu*>{nullptr, &b, nullptr}));
}

TEST(MenuOutputTest, IncludeKindsGiveTheirStatementsAndFiles) {
  GeneratorRun run;
  std::string statements;
  // The six statements are collected in this order and compared with one golden file after the
  // loop, so a new kind or another order needs a new golden file.
  for (int kind = 1; kind <= 6; ++kind) {
    SCOPED_TRACE(kind);
    run.model.settings.includeKind = kind;
    std::string head;
    std::string body;
    ASSERT_TRUE(OutputCreator::WriteMenuOutput(false, true, true, run.model, head, body));
    EXPECT_EQ(head, "");
    statements += body;
    // Kind 4 writes a page of its own with the .html ending; the other five write the same bare
    // menu code to an .inc file.
    const std::string name = kind == 4 ? "body_sitemap.html" : "body_sitemap.inc";
    const std::string file = ReadBytes(run.site / name);
    if (kind == 4) {
      EXPECT_TRUE(MatchesGolden(file, "frontpage-include.html"));
    } else {
      EXPECT_EQ(file, "<script>menu</script>\r\n<table>bar</table>\r\n");
    }
  }
  EXPECT_TRUE(MatchesGolden(statements, "include-statements.txt"));

  // With a script URL the statement refers to it.
  run.model.settings.includeKind = kIncludePhp;
  run.model.settings.scriptFolderHtml = "/menus";
  std::string head;
  std::string body;
  ASSERT_TRUE(OutputCreator::WriteMenuOutput(false, true, true, run.model, head, body));
  EXPECT_EQ(body, "<?php include (\"/menus/body_sitemap.inc\") ?>\n");
}

TEST(MenuOutputTest, WithoutIncludeTheBodyIsTheMenuCode) {
  GeneratorRun run;
  // Both kinds put the menu code straight into the body, and the check after the loop makes sure
  // that no include file was left beside it.
  for (int kind : {kIncludeNone, kIncludeSubfolder}) {
    run.model.settings.includeKind = kind;
    std::string head;
    std::string body;
    ASSERT_TRUE(OutputCreator::WriteMenuOutput(false, true, true, run.model, head, body));
    EXPECT_EQ(body, FakeMenuCode());
  }
  EXPECT_FALSE(std::filesystem::exists(run.site / "body_sitemap.inc"));
  // The context the writers were given.
  EXPECT_EQ(run.backEnd.lastContext.outputFolder, (run.site).string());
  // The prefix has the form of base name, underscore and menu object name: "sitemap", "m1" and a
  // closing underscore.
  EXPECT_EQ(run.backEnd.lastContext.scriptPrefix, "sitemap_m1_");
  EXPECT_EQ(run.backEnd.lastContext.fileMap.prefix, "sitemap_m1_");

  // A tree menu goes to the tree writer alone.
  run.model.settings.orientation = 1;
  // Vertical orientation together with this setting makes the menu a tree. The exact comparison of
  // the body proves that no drop-down code was written next to the tree.
  run.model.settings.verticalNoPopups = 1;
  run.model.settings.treeFolderImageSet = 2;
  std::string head;
  std::string body;
  ASSERT_TRUE(OutputCreator::WriteMenuOutput(false, true, true, run.model, head, body));
  EXPECT_EQ(body, "<div>tree</div>\n");
  EXPECT_TRUE(run.backEnd.lastContext.scanFlag);
}

TEST(MenuOutputTest, FailuresAreReportedNotHidden) {
  GeneratorRun run;
  std::string head;
  std::string body;

  // An unknown kind writes the file but has no statement.
  run.model.settings.includeKind = 9;
  EXPECT_FALSE(OutputCreator::WriteMenuOutput(false, true, true, run.model, head, body));
  EXPECT_TRUE(run.log.Contains(
      "Internal Error has occured. Please contact us at support@quandor.example [OutputCreator/CreateInclude]"));

  // A folder standing where the include file must go.
  run.model.settings.includeKind = kIncludeVirtual;
  // The call before left a file under this name, and it must go before a folder can take its
  // place.
  std::filesystem::remove(run.site / "body_sitemap.inc");
  std::filesystem::create_directories(run.site / "body_sitemap.inc");
  EXPECT_FALSE(OutputCreator::WriteMenuOutput(false, true, true, run.model, head, body));
  EXPECT_TRUE(run.log.Contains("Error: Could not create include file: " +
                               (run.site / "body_sitemap.inc").string()));

  // A writer that could not write its file.
  run.model.settings.includeKind = kIncludeNone;
  run.backEnd.failWrite = true;
  EXPECT_FALSE(OutputCreator::WriteMenuOutput(false, true, true, run.model, head, body));
  // Reset so that the failures below come from their own cause and not from this writer.
  run.backEnd.failWrite = false;

  // No folder at all.
  run.model.settings.outputDir.clear();
  EXPECT_FALSE(OutputCreator::WriteMenuOutput(false, true, true, run.model, head, body));
  EXPECT_TRUE(run.log.Contains(
      "Error: Output directory for menu files not specified. You can set this directory in the Options window "
      "(Output / Output directory for menu files)."));

  // An output name that leads out of the folder.
  run.model.settings.outputDir = (run.site).string();
  run.model.settings.outputFileName = "../escape.html";
  EXPECT_FALSE(OutputCreator::WriteMenuOutput(false, true, true, run.model, head, body));
  EXPECT_TRUE(run.log.Contains("Error: Invalid output file name: ../escape.html"));
}

TEST(MenuOutputTest, ReplacingAnIncludeFileAsksUnlessQuiet) {
  GeneratorRun run;
  platform::ui::ScriptedUi& ui = run.ui;
  const auto include = run.site / "body_sitemap.inc";
  WriteBytes(include, "old");
  run.model.settings.includeKind = kIncludePhp;
  std::string head;
  std::string body;

  // A No must make the call fail and leave the old bytes in place.
  ui.QueueAnswer(platform::ui::Answer::No);
  EXPECT_FALSE(OutputCreator::WriteMenuOutput(false, true, true, run.model, head, body));
  EXPECT_EQ(ReadBytes(include), "old");
  ASSERT_EQ(ui.Shown().size(), 1u);
  EXPECT_EQ(ui.Shown()[0].text, "File " + include.string() +
                                    " already exists.\nDo you want to replace this file?\n(You may change the name "
                                    "of the site map file in Options/Output.)");
  EXPECT_EQ(ui.Shown()[0].caption, "Tarnwick Studio");
  EXPECT_EQ(ui.Shown()[0].buttons, platform::ui::Buttons::YesNo);

  // A quiet run does not ask.
  SetQuietMode(true);
  // No second answer is queued here. The count of shown questions staying at 1 proves that the
  // file was replaced without asking.
  EXPECT_TRUE(OutputCreator::WriteMenuOutput(false, true, true, run.model, head, body));
  EXPECT_EQ(ui.Shown().size(), 1u);
  EXPECT_EQ(ReadBytes(include), "<script>menu</script>\r\n<table>bar</table>\r\n");
}

// The files and their bytes below `folder`.
std::map<std::string, std::string> FolderListing(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    files[fs::relative(entry.path(), folder).string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "/";
  }
  return files;
}

// A run checks every icon and sound it would copy into the site before it
// writes any file: a file it copies when it is good refuses the run when it
// is not, and the site keeps what it held; one the menu does not show is
// neither copied nor checked.
TEST(MenuOutputTest, AFileTheRunWouldCopyIsCheckedBeforeAnythingIsWritten) {
  struct Menu {
    const char* name;
    std::function<void(MenuSettings&)> set;
  };
  // The layouts differ in which icons they show. The test does not list them but learns them from
  // the run with good files.
  const Menu menus[] = {
      {"horizontal bar", [](MenuSettings&) {}},
      {"vertical bar with an icon column", [](MenuSettings& s) { s.orientation = 1, s.iconColumnWidth = 20; }},
      {"vertical bar with arrows, no icon column",
       [](MenuSettings& s) { s.orientation = 1, s.iconColumnWidth = 0, s.topShowArrows = 1, s.topTextAlignment = 0; }},
      {"tree", [](MenuSettings& s) { s.verticalNoPopups = 1; }}};
  struct Slot {
    const char* item;  // empty: the menu's click sound
    const char* key;
  };
  const Slot slots[] = {{"Products", "LeftIcon"}, {"Products", "RightIcon"}, {"Home", "LeftIcon"},
                        {"Home", "RightIcon"},    {"Tools", "LeftIcon"},     {"Tools", "RightIcon"},
                        {"", ""}};
  constexpr int kSlots = 7;
  // Every slot's file is a good one of its own, told apart by its bytes.
  std::string good[kSlots];
  for (int k = 0; k < kSlots; ++k) {
    // The lengths 16 and 43 are given because the data holds zero bytes, at which a plain string
    // constructor would stop. The picture's literal is split before the "D", which would otherwise
    // be read as part of the hex escape.
    good[k] = *slots[k].item == '\0'
                  ? std::string("RIFF\x04\0\0\0WAVEfmt ", 16)
                  : std::string("GIF89a\x01\0\x01\0\x80\0\0\xFF\xFF\xFF\0\0\0!\xF9\x04\x01\0\0\0\0,\0\0\0\0"
                                "\x01\0\x01\0\0\x02\x02" "D\x01\0;",
                                43);
    // Index 13 lies inside both the 16-byte sound and the 43-byte picture. The first slot gets
    // 0x10 there and the last 0x16, so no two files have the same content.
    good[k][13] = static_cast<char>(0x10 + k);
  }
  for (const Menu& menu : menus) {
    SCOPED_TRACE(menu.name);
    bool copied[kSlots] = {};
    // The run with every file good, then a run for each slot whose file is
    // not what it says.
    for (int bad = -1; bad < kSlots; ++bad) {
      SCOPED_TRACE(bad < 0 ? std::string("all good") : std::string(slots[bad].item) + " " + slots[bad].key);
      // A new fixture for each pass, so that no file of an earlier run can appear in the listings.
      DropDown d(false);
      UseBuiltRuntimeFiles(d.box.program());
      menu.set(d.s);
      const ItemId products = Add(d.model, kRootId, "Products");
      // A braced list is evaluated from left to right, so Tools is added under Products before
      // Home follows on the top level.
      const std::map<std::string, ItemId> items = {{"Products", products},
                                                   {"Tools", Add(d.model, products, "Tools", "tools.htm")},
                                                   {"Home", Add(d.model, kRootId, "Home", "home.htm")}};
      for (int k = 0; k < kSlots; ++k) {
        const bool sound = *slots[k].item == '\0';
        const fs::path file = d.box.path() / ("file" + std::to_string(k) + (sound ? ".wav" : ".gif"));
        // The bad file keeps its .gif or .wav name, so only a look at its content can find it out.
        WriteBytes(file, k == bad ? std::string("my notes") : good[k]);
        if (sound) {
          d.s.clickSound = file.string();
        } else {
          SetProperty(d.model, items.at(slots[k].item), slots[k].key, file.string());
        }
      }
      WriteBytes(d.site / "keep.txt", "the user's own");
      // Taken after keep.txt is written and before the run, as the state a refused run must leave
      // behind.
      const std::map<std::string, std::string> before = FolderListing(d.site);
      SetQuietMode(true);
      const bool generated = OutputCreator::Generate(true, d.model);
      const std::vector<std::string> lines = d.log.Lines();
      if (bad < 0) {
        ASSERT_TRUE(generated) << ::testing::PrintToString(lines);
        int shown = 0;
        for (const auto& [name, content] : FolderListing(d.site)) {
          // Compared by content, since a copied file may get another name on the site. A slot once
          // found stays true while the remaining files are looked at.
          for (int k = 0; k < kSlots; ++k) copied[k] = copied[k] || content == good[k];
        }
        for (const bool c : copied) shown += c ? 1 : 0;
        // Were next to nothing copied, the passes for the bad files would hardly test a refusal,
        // so at least three slots must show up.
        EXPECT_GT(shown, 2);
        continue;
      }
      // Success is expected exactly when the bad file belongs to a slot this layout does not copy.
      EXPECT_EQ(generated, !copied[bad]) << ::testing::PrintToString(lines);
      if (!copied[bad]) continue;
      EXPECT_EQ(FolderListing(d.site), before);
      const std::string refusal =
          "Error: the " + std::string(*slots[bad].item == '\0' ? "sound" : "picture") + " of the option";
      // Only the start of the line is compared, as rfind from position 0 matches nowhere else; the
      // rest of the message is left open.
      EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.rfind(refusal, 0) == 0; }),
                lines.end())
          << ::testing::PrintToString(lines);
    }
  }
}

}  // namespace
