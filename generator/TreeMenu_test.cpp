/*
 * Runs the tree menu writers against a throwaway program folder and checks the pages, copied
 * files, log lines and dialogs they produce. TreeRun builds that folder and a small sample menu;
 * the WriteTree helpers then prepare the settings, export the items and call WriteTreeMenu,
 * returning the page while script, pictures and folder pages land in the site folder. Tests that
 * need the whole run call GenerateTreeMenu instead. Settings live in the shared model and are
 * changed by validation, so tests set values before or after that step on purpose.
 */
#include "generator/TreeMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "generator/GeneratorTesting.h"
#include "generator/OutputCreator.h"

namespace {

using namespace generator_testing;

// Returns the new item's id, which is how TreeRun nests entries: the id of Products becomes the
// parent of Tools, and that of Tools the parent of Hammer.
ItemId AddWith(MenuModel& model, ItemId parent, const std::string& text, const PropertyMap& properties = {}) {
  MenuItemData data;
  data.text = text;
  data.properties = properties;
  return MenuTree::InsertItem(false, 0, std::move(data), parent, -1, model, nullptr);
}

// A three-level tree menu without frames, written into the folder "site" of
// a program folder that holds the optimiser, a tree script whose blocks show
// which features were kept, and the real tree pictures.
struct TreeRun {
  // The order of the members matters. `site` is built from `box`, and each scoped object takes the
  // log or ui declared just before it; destruction runs in reverse, so the scoped objects end
  // before what they were given.
  GeneratorSandbox box;
  RecordingGenerationLog log;
  ScopedGenerationLog scopedLog{log};
  platform::ui::ScriptedUi ui;
  platform::ui::ScopedUi scopedUi{ui};
  MenuModel model;
  fs::path site = box.path() / "site";

  TreeRun() {
    fs::create_directories(box.program() / "Extensions");
    // The link is created even when its target does not exist, so a build without the optimiser
    // shows up later, when a test runs it, and not here.
    fs::create_symlink(fs::path(VELLIARD_BIN_DIR) / "extensions" / "Quellix", box.program() / "Extensions" / "quellix");
    WriteBytes(box.program() / "scripts" / "tree_dom.js",
               "tree\n"
               "//#ifdef TREE_SYNCHRONIZATION\nsync\n//#endif\n"
               "//#ifdef TREE_DYNAMIC_UPDATE\ndynamic\n//#endif\n"
               "//#ifdef TREE_NO_DYNAMIC_UPDATE\nstatic\n//#endif\n"
               "//#ifdef TREE_SINGLE_FOLDER\nsingle folder\n//#endif\n"
               "//#ifdef TREE_COOKIES\ncookies\n//#endif\n"
               "//#ifdef PLAY_SOUNDS\nsounds\n//#endif\n"
               "//#ifdef MENU_KEEP_VISIBLE\nkeep visible\n//#endif\n");
    // Without the recursive option this copies only the files directly in Graphics, not what lies
    // in subfolders.
    fs::copy(fs::path(VELLIARD_SOURCE_DIR) / "runtime" / "Graphics", box.program() / "Graphics");

    MenuSettings& s = model.settings;
    s.outputFileName = "tree.html";
    s.topFrame.clear();
    s.popupFrame.clear();
    s.treeHideAboveLevel = 2;  // the top-level folders start open
    s.treeCollapseSiblings = 1;
    s.treeVisitedLinkColor = "#808080";
    s.topUnderlineLinks = 1;

    // The entries are chosen for what they put into the markup: quotes in a status text and in a
    // name, a target frame, colours, and an entry without a link. Their order counts too: the
    // dynamic update test expects Products as number 2 and Tools as number 3 in the division ids.
    AddWith(model, kRootId, "Home", {{"URL", "index.htm"}, {"StatusText", "Start 'here'"}});
    const ItemId products = AddWith(model, kRootId, "Products", {{"URL", "products.htm"}, {"BgColor", "#EEEEFF"}});
    const ItemId tools = AddWith(model, products, "Tools");
    AddWith(model, tools, "Hammer", {{"URL", "tools/hammer.htm"}, {"TextStyle", "Bold"}});
    AddWith(model, tools, "-");
    AddWith(model, tools, "Saw \"new\"", {{"URL", "tools/saw.htm"}, {"Frame", "_blank"}});
    AddWith(model, products, "Catalogue", {{"URL", "cat.pdf"}, {"TextColor", "red"}});
    AddWith(model, kRootId, "Contact");
    MenuTree::EnsurePlaceholders(kRootId, model, nullptr);
  }
};

// Goes through the public entry point and leaves orientation and verticalNoPopups alone, which
// WriteTree sets by hand for the other tests.
TEST(TreeMenuTest, GeneratesThePageScriptAndPictures) {
  TreeRun run;
  ASSERT_TRUE(GenerateTreeMenu(run.model, run.site.string()));
  // The golden files hold the output for the sample tree, so a change to TreeRun's items, settings
  // or script blocks needs matching golden files.
  EXPECT_TRUE(MatchesGolden(ReadBytes(run.site / "tree.html"), "tree-page.htm"));
  EXPECT_TRUE(MatchesGolden(ReadBytes(run.site / "tree_dom.js"), "tree-script.js"));
  // The default folder picture set is the fourteenth; the page refers to its
  // pictures by the output's title.
  const fs::path graphics = run.box.program() / "Graphics";
  // Entry 0 of the picture list is the expand picture and entry 1 the collapse picture; the copy
  // is called title, "i", index, so "tree" and 0 give treei0.gif.
  EXPECT_EQ(ReadBytes(run.site / "treei0.gif"), ReadBytes(graphics / "exp14.gif"));
  EXPECT_EQ(ReadBytes(run.site / "treei1.gif"), ReadBytes(graphics / "col14.gif"));
  EXPECT_EQ(ReadBytes(run.site / "empty.gif"), ReadBytes(graphics / "empty.gif"));
  EXPECT_FALSE(fs::exists(run.site / "treei4.gif"));  // no document picture named, none referred to
  EXPECT_TRUE(run.ui.Shown().empty());
  EXPECT_TRUE(run.log.Contains("Generation completed. "));
}

// Prepares the model and writes the tree without GenerateTreeMenu. Validation has to come after
// the orientation settings and before the writer, because it fills in the toggle picture names.
// The caller owns the context, so it can preset noMessage and read the error flags afterwards.
std::string WriteTree(TreeRun& run, const TreeMenuOptions& options, OutputContext& context) {
  run.model.settings.verticalNoPopups = 1;
  run.model.settings.orientation = 1;
  run.model.settings.outputDir = run.site.string();
  run.model.ValidateSettings();
  OutputMenu root;
  int budget = -1;
  bool truncated = false;
  OutputCreator::ExportItems(run.model.items, kRootId, 0, budget, root, truncated);
  context.outputFolder = run.site.string();
  std::ostringstream out;
  std::string files;
  OutputCreator::WriteTreeMenu(out, root, run.box.program().string(), context, run.model.settings, files, options);
  // WriteTreeMenu appends to the list, so this exact match holds only because `files` starts empty
  // on each call.
  EXPECT_EQ(files, "tree_dom.js\r\n");
  return out.str();
}

// For tests that look only at the page: the context, and with it the error flags, is dropped.
std::string WriteTree(TreeRun& run, const TreeMenuOptions& options = {}) {
  OutputContext context;
  return WriteTree(run, options, context);
}

TEST(TreeMenuTest, ScriptVariablesFollowTheSettings) {
  struct Case {
    int sync;
    bool frames;
    int hideAbove;
    int remember;
    std::vector<std::string> want;
  };
  // The start level is written one lower than the setting: 1 gives n04 = 0 and 3 gives 2.
  // Remembering folders gives 30 cookie days, otherwise 0. Sync value 1 becomes autoSync 1 without
  // frames and 2 with them; value 2 keeps autoSync at 0 and writes a link for synchronising by
  // hand.
  for (const Case& c : {
           Case{1, false, 1, 0, {"var autoSync = 1;\n", "var n04 = 0 ;\n", "var nDays = 0 ;\n", "synchronize(document.location)"}},
           Case{1, true, 3, 1,
                {"var autoSync = 2;\n", "var n04 = 2 ;\n", "var nDays = 30 ;\n",
                 "synchronize(parent.frames['content'].location)"}},
           Case{0, false, 1, 0, {"var autoSync = 0;\n"}},
           Case{2, false, 1, 0,
                {"var autoSync = 0;\n",
                 "<a href=\"javascript:void(0);\" onclick=\"synchronize(document.location); return false\">\n"
                 "<span class=\"KVLR\">Synchronize</span></a>\n"}},
       }) {
    // The first expected string labels a failure; the last two cases share it, so there the
    // missing part printed below tells them apart.
    SCOPED_TRACE(c.want.front());
    TreeRun run;
    MenuSettings& s = run.model.settings;
    s.treeSyncWithUrl = c.sync;
    // TreeRun clears both frame names. Once they are set, synchronisation follows the location of
    // the frame in popupFrame, here 'content', and no longer the document's own.
    if (c.frames) {
      s.topFrame = "menu";
      s.popupFrame = "content";
    }
    s.treeHideAboveLevel = c.hideAbove;
    s.treeRememberExpanded = c.remember;
    const std::string page = WriteTree(run);
    for (const std::string& part : c.want) EXPECT_TRUE(Has(page, part)) << part << "\n" << page;
  }
}

TEST(TreeMenuTest, PicturesComeFromTheGraphicsFolderOrTheirOwnPathAndAMissingOneIsReported) {
  TreeRun run;
  MenuSettings& s = run.model.settings;
  WriteBytes(run.box.path() / "own" / "open.gif", "GIF89aOPEN");
  run.model.ValidateSettings();
  s.verticalNoPopups = 1;
  s.orientation = 1;
  // ValidateSettings names the toggle pictures; the folder and document ones
  // are set afterwards here, as a scheme could not.
  OutputContext context;
  // This run validates the settings and leaves a first set of files in the site folder. The later
  // runs call WriteTreeMenu directly, so no validation comes between the picture names set below
  // and the writer.
  WriteTree(run, {}, context);
  // Entries 2 and 3 are the folder pictures and entry 4 the document picture. A full path is
  // copied from where it points, while a bare name such as "open3.gif" is looked up in the
  // program's Graphics folder.
  s.field2596[2] = (run.box.path() / "own" / "open.gif").string();
  s.field2596[3] = "open3.gif";
  s.field2596[4] = "file4.gif";
  std::ostringstream out;
  std::string files;
  OutputMenu root;
  int budget = -1;
  bool truncated = false;
  OutputCreator::ExportItems(run.model.items, kRootId, 0, budget, root, truncated);
  // Each run gets a context of its own, so an error flag seen after it can only come from that
  // run.
  OutputContext second;
  second.outputFolder = run.site.string();
  OutputCreator::WriteTreeMenu(out, root, run.box.program().string(), second, s, files);
  // A second run into the same folder replaces the pictures without complaint.
  EXPECT_FALSE(second.copyError);
  EXPECT_EQ(ReadBytes(run.site / "treei2.gif"), "GIF89aOPEN");
  EXPECT_EQ(ReadBytes(run.site / "treei3.gif"), ReadBytes(run.box.program() / "Graphics" / "open3.gif"));
  EXPECT_EQ(ReadBytes(run.site / "treei4.gif"), ReadBytes(run.box.program() / "Graphics" / "file4.gif"));
  EXPECT_TRUE(Has(out.str(), "var n02 = true ;\n"));
  EXPECT_TRUE(Has(out.str(), "<img src=\"./treei4.gif\" alt=\"\" style=\"vertical-align:bottom\" class=\"im\" />"));
  EXPECT_TRUE(run.ui.Shown().empty());

  s.field2596[4] = "missing.gif";
  OutputContext third;
  third.outputFolder = run.site.string();
  OutputCreator::WriteTreeMenu(out, root, run.box.program().string(), third, s, files);
  const std::string missing = (run.box.program() / "Graphics" / "missing.gif").string();
  EXPECT_TRUE(third.copyError);
  EXPECT_TRUE(third.writeError);  // the page would show a broken picture
  EXPECT_TRUE(run.log.Contains("Error: could not copy bimap file(s): " + missing));
  // Neither quiet mode nor noMessage is set for this run, so the logged error also appears as one
  // dialog.
  ASSERT_EQ(run.ui.Shown().size(), 1u);
  EXPECT_EQ(run.ui.Shown()[0].text, "Error: could not copy bimap file(s): " + missing);
  EXPECT_EQ(run.ui.Shown()[0].icon, platform::ui::Icon::Error);

  // Quiet runs and runs without messages show nothing, but still report.
  SetQuietMode(true);
  OutputContext quiet;
  quiet.outputFolder = run.site.string();
  OutputCreator::WriteTreeMenu(out, root, run.box.program().string(), quiet, s, files);
  EXPECT_TRUE(quiet.copyError);
  // Still the single dialog of the third run; the quiet run added none although its copy error is
  // set.
  EXPECT_EQ(run.ui.Shown().size(), 1u);
}

// A picture the document names by its path goes onto the site only when it
// is a picture: the page's visitors would load any file put in its place.
TEST(TreeMenuTest, APictureNamedByItsPathIsCopiedOnlyWhenItIsAPicture) {
  TreeRun run;
  const fs::path own = run.box.path() / "own";
  WriteBytes(own / "open.gif", "GIF89aOPEN");
  WriteBytes(own / "notes.gif", "my private notes\n");
  fs::create_symlink(own / "open.gif", own / "link.gif");
  struct Case {
    std::string path;
    const char* reason;  // nullptr: copied
  };
  // Each refused path fails for a different reason: notes.gif has a picture's name but plain text
  // inside, link.gif leads to a real picture but is a link, and /etc/passwd lacks a picture's
  // name. The first path passes on its GIF signature although no image data follows.
  for (const Case& c : {Case{(own / "open.gif").string(), nullptr},
                        Case{(own / "notes.gif").string(), "is not a picture"},
                        Case{(own / "link.gif").string(), "a symbolic link, not followed"},
                        Case{"/etc/passwd", "is not named as a picture file"}}) {
    SCOPED_TRACE(c.path);
    // The first case leaves a treei0.gif behind, which would make the check that a refused picture
    // is absent fail in the second.
    fs::remove_all(run.site);
    // All cases share one log, so only lines from this index on belong to the current one.
    const std::size_t before = run.log.Lines().size();
    OutputContext context;
    context.noMessage = true;
    // A set beyond the known ones keeps the expand picture the settings hold.
    run.model.settings.treeFolderImageSet = 99;
    run.model.settings.field2596[0] = c.path;
    WriteTree(run, {}, context);
    EXPECT_EQ(context.writeError, c.reason != nullptr);
    if (c.reason == nullptr) {
      EXPECT_EQ(ReadBytes(run.site / "treei0.gif"), "GIF89aOPEN");
      continue;
    }
    EXPECT_FALSE(fs::exists(run.site / "treei0.gif"));
    const std::string says = "Error: the picture of the option \"'Expand/collapse folder' images\" is not copied "
                             "into the site: ";
    int refused = 0;
    const std::vector<std::string> lines = run.log.Lines();
    for (std::size_t i = before; i < lines.size(); ++i) {
      const std::string& line = lines[i];
      // Searching backwards from position 0 can match only at the start of the line, so this is a
      // prefix test.
      if (line.rfind(says, 0) != 0) continue;
      ++refused;
      EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    }
    // Exactly one line: the refusal must be reported, and not repeated for the same picture.
    EXPECT_EQ(refused, 1);
  }
}

TEST(TreeMenuTest, AMissingTreeScriptFailsTheMenu) {
  TreeRun run;
  fs::remove(run.box.program() / "scripts" / "tree_dom.js");
  OutputContext context;
  context.noMessage = true;
  const std::string page = WriteTree(run, {}, context);
  EXPECT_TRUE(context.copyError);
  EXPECT_TRUE(context.writeError);
  EXPECT_TRUE(run.log.Contains("Error: could not copy script file(s): tree_dom.js"));
  // This has to be checked before the GenerateTreeMenu call below, which does not run with the
  // context whose noMessage is set.
  EXPECT_TRUE(run.ui.Shown().empty());
  EXPECT_TRUE(Has(page, "<div id=\"KVR1\">"));  // the tree is written all the same

  // The same missing script makes the whole run count as failed, even though WriteTreeMenu still
  // produced a tree.
  EXPECT_FALSE(GenerateTreeMenu(run.model, run.site.string()));
}

TEST(TreeMenuTest, DynamicUpdatesPutDeeperFoldersIntoPagesOfTheirOwn) {
  TreeRun run;
  TreeMenuOptions options;
  options.dynamicUpdate = true;
  options.alternativeTexts = true;
  const std::string page = WriteTree(run, options);
  // Products (folder 2 at level 0) stays in the page; Tools (folder 3 at
  // level 1) is loaded from its own page.
  EXPECT_TRUE(Has(page, "<div style=\"display:none;margin-left:16px\" id=\"I0KVE2KVCPH\">\n<div id=\"I1KVE3KVP\" "));
  // Only the placeholder text stands in the page for Tools; its items, Hammer among them, must
  // appear in the folder's own page alone.
  EXPECT_TRUE(Has(page, "<div style=\"display:none;margin-left:36px\" id=\"I1KVE3KVCPH\">\nLoading...\n</div>\n\n"));
  EXPECT_TRUE(Has(page, "alt=\"Click to expand or collapse folder\" "));
  EXPECT_FALSE(Has(page, "Hammer"));
  EXPECT_TRUE(Has(page, "var n03=1;\n"));
  EXPECT_TRUE(Has(page, "<iframe name='dyntree_frame' frameborder='0' src='treeI1KVE3KVC.htm' "
                        "style='width:1;height:1;visibility:hidden'></iframe>\n\n"));
  // The page name joins the output title, the container id and the extension: "tree", "I1KVE3KVC"
  // and ".htm".
  const std::string sub = ReadBytes(run.site / "treeI1KVE3KVC.htm");
  // The page must begin with exactly this text, with CRLF line ends unlike the main page. Its
  // onload handler adds an element called docLoaded, which therefore exists only once the page has
  // loaded.
  EXPECT_EQ(sub.rfind("<html>\r\n<body onload='done();'>\r\n<script type=\"text/javascript\">\r\n<!--\r\n"
                      "function done()\r\n{\r\nvar el=document.createElement('div');\r\nel.id='docLoaded';\r\n"
                      "document.body.appendChild(el);\r\n}\r\n-->\r\n</script>\r\n<div id=\"I1KVE3KVC\">\r\n",
                      0),
            0u)
      << sub;
  EXPECT_TRUE(Has(sub, ">Hammer</a>"));
  EXPECT_TRUE(Has(sub, "</div>\r\n</body>\r\n</html>\r\n"));

  options.suppressOffset = true;
  EXPECT_TRUE(Has(WriteTree(run, options), "<div style=\"display:none;\" id=\"I0KVE2KVCPH\">"));
}

TEST(TreeMenuTest, FeatureDefines) {
  MenuSettings s;
  TreeMenuOptions options;
  // With default settings only the static variant is chosen. The strings are compared whole, so
  // the order of the defines is checked as well.
  EXPECT_EQ(OutputCreator::WriteTreeDefines(s, options, false), "#define MENU\n#define TREE_NO_DYNAMIC_UPDATE\n");
  // Asking for everything yields both the dynamic and the static define, which otherwise exclude
  // each other. Sounds and keep-visible are not tree features and still follow the settings.
  EXPECT_EQ(OutputCreator::WriteTreeDefines(s, options, true),
            "#define MENU\n#define TREE_SYNCHRONIZATION\n#define TREE_DYNAMIC_UPDATE\n#define TREE_NO_DYNAMIC_UPDATE\n"
            "#define TREE_SINGLE_FOLDER\n#define TREE_COOKIES\n");
  s.keepOnTopWhenScrolling = 1;
  s.popupOpenSound = "open.wav";
  // Value 2, synchronising by hand, needs the feature as much as 1 does, because the link it
  // writes calls synchronize().
  s.treeSyncWithUrl = 2;
  s.treeCollapseSiblings = 1;
  s.treeRememberExpanded = 1;
  options.dynamicUpdate = true;
  EXPECT_EQ(OutputCreator::WriteTreeDefines(s, options, false),
            "#define MENU\n#define MENU_KEEP_VISIBLE\n#define PLAY_SOUNDS\n#define TREE_SYNCHRONIZATION\n"
            "#define TREE_DYNAMIC_UPDATE\n#define TREE_SINGLE_FOLDER\n#define TREE_COOKIES\n");
}

// The runtime files beside the program: the script, as the build minified
// it, passes the optimiser with any set of features, and every picture a
// tree can name is there.
TEST(TreeMenuTest, RuntimeScriptAndPicturesAreComplete) {
  GeneratorSandbox box;
  fs::create_directories(box.program() / "Extensions");
  fs::create_symlink(fs::path(VELLIARD_BIN_DIR) / "extensions" / "Quellix", box.program() / "Extensions" / "quellix");
  const fs::path runtime = fs::path(VELLIARD_SOURCE_DIR) / "runtime";
  const fs::path script = fs::path(VELLIARD_BIN_DIR) / "scripts" / "tree_dom.js";
  for (const char* defines : {"#alldef\n", "#define MENU\n#define TREE_NO_DYNAMIC_UPDATE\n"}) {
    SCOPED_TRACE(defines);
    WriteBytes(box.path() / "defines.txt", defines);
    const fs::path out = box.path() / "tree_dom.js";
    ASSERT_TRUE(OutputCreator::RunScriptOptimizer(script.string(), (box.path() / "defines.txt").string(), out.string()));
    const std::string text = ReadBytes(out);
    // The functions the tree's markup calls, given to the page.
    for (const char* function : {"window.p06=", "window.itemHL=", "window.synchronize=", "window.f55="}) {
      EXPECT_TRUE(Has(text, function)) << function;
    }
  }

  MenuModel model;
  MenuSettings& s = model.settings;
  StringList names(s.treeImages.begin(), s.treeImages.end());
  s.orientation = 1;
  s.verticalNoPopups = 1;
  // Each validation turns the set number into an expand and a collapse picture name, so the eleven
  // sets add 22 names to those of treeImages.
  for (int set = 1; set <= 11; ++set) {
    s.treeFolderImageSet = set;
    model.ValidateSettings();
    names.push_back(s.field2596[0]);
    names.push_back(s.field2596[1]);
  }
  for (const std::string& name : names) {
    EXPECT_TRUE(fs::is_regular_file(runtime / "Graphics" / name)) << name;
  }
}

}  // namespace

namespace {

// Settings that a file brings unchecked (the writers must hold them anyway):
// each rule of the tree's style sheet stays one rule, and the bar's style
// attribute one attribute.
TEST(TreeMenuTest, HostileSettingValuesStayOneCssValue) {
  // Holds what could end each enclosing layer: a brace for the rule, a closing style tag for the
  // sheet, and a double quote for the script string or attribute.
  const std::string hostile = "red;}body{display:none}</style><script>x()</script>\"";
  TreeRun run;
  MenuSettings& s = run.model.settings;
  s.treeVisitedLinkColor = hostile;
  s.popupBorderColor = hostile;
  s.popupItemSeparators = 1;
  s.menuBarWidth = "100%\" onmouseover=\"x()";
  // Fills every level entry, so whichever level a rule takes its value from, it meets this text.
  for (std::size_t k = 0; k < MenuSettings::kLevelEntries; ++k) {
    s.bgColors[k] = hostile;
    s.fontSizes[k] = hostile;
    s.fontFaceLists[k] = {"Arial", hostile};
    s.colors[k] = {hostile, hostile, hostile};
  }
  const std::string page = WriteTree(run);
  // The bar's table: one style attribute, ended by its own quote.
  const std::size_t table = page.find("<table id=\"m1mainKVMenu2\"");
  ASSERT_NE(table, std::string::npos) << page;
  // The width set above contains no ">", so the first one found really ends the table tag.
  const std::string tag = page.substr(table, page.find('>', table) - table);
  // Four attributes with two quotes each make 8; a quote let through from the width would raise
  // the count.
  EXPECT_EQ(std::count(tag.begin(), tag.end(), '"'), 8) << tag;  // id, cellspacing, cellpadding, style
  // The search includes the opening quote because the bare word may remain as text within the
  // style value, where it starts no attribute.
  EXPECT_FALSE(Has(tag, "onmouseover=\"")) << tag;

  const std::size_t first = page.find("document.write(\"<\"+\"style type='text/css'>\");\n");
  // The end marker is split as "</" and "style>" in the written script, so the plain "</style>" in
  // the test value cannot be mistaken for it.
  const std::size_t last = page.find("document.write(\"</\"+\"style>\");\n");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(last, std::string::npos);
  std::istringstream lines(page.substr(first, last - first));
  std::string line;
  // Drops the line that opens the style element, which is not a rule and is written without the
  // space that `head` expects.
  std::getline(lines, line);
  int rules = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    const std::string head = "document.write (\"";
    // The text before a rule is 17 characters and the text after it 3, so a line of 30 characters
    // holds a rule of 10. Checking the prefix first also guarantees that the line is long enough
    // for the subtractions.
    ASSERT_EQ(line.rfind(head, 0), 0u);
    ASSERT_EQ(line.substr(line.size() - 3), "\");");
    const std::string rule = line.substr(head.size(), line.size() - head.size() - 3);
    EXPECT_EQ(rule.find_first_of("<>\""), std::string::npos);
    EXPECT_EQ(std::count(rule.begin(), rule.end(), '{'), 1);
    EXPECT_EQ(std::count(rule.begin(), rule.end(), '}'), 1);
    EXPECT_EQ(rule.back(), '}');
    ++rules;
  }
  // Keeps the loop from passing on an empty style sheet: at least five rules must have been
  // checked.
  EXPECT_GT(rules, 4);
}

}  // namespace
