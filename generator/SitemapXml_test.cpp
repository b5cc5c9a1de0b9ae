/*
 * Checks the XML writer and importer through the text they produce and the menus they build.
 * Expected menus are compared as plain text: a helper walks a model and prints its items with
 * indentation, link and target, so one string covers order, nesting and content. Files are written
 * to a sandbox folder, and a scripted user interface records the message boxes that a failed load
 * shows. The tests cover fixed output, a round trip, hand-written input, merging and sorting,
 * parse errors and failed saves.
 */
#include "generator/SitemapXml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "document/MenuDocument.h"
#include "document/MenuTree.h"
#include "generator/GeneratorTesting.h"
#include "platform/xml/XmlDocument.h"

namespace {

using namespace generator_testing;

// Adds an item below the parent and returns its id, which later calls use as a parent. Empty
// arguments set no property, so the item has no link at all rather than an empty one.
ItemId Add(MenuModel& model, ItemId parent, const std::string& text, const std::string& url = "",
           const std::string& frame = "", const std::string& status = "") {
  MenuItemData data;
  data.text = text;
  if (!url.empty()) data.SetProperty("URL", url);
  if (!frame.empty()) data.SetProperty("Frame", frame);
  if (!status.empty()) data.SetProperty("StatusText", status);
  return MenuTree::InsertItem(false, 0, std::move(data), parent, -1, model, nullptr);
}

// One line per real item: indentation by depth, the text, then the link and
// the target frame.
void Describe(const MenuModel& model, ItemId id, int depth, std::string& out) {
  for (ItemId child : model.items.at(id).children) {
    const MenuItem& item = model.items.at(child);
    // Placeholders are skipped so that a model that has them and one that does not can give the
    // same text.
    if (item.IsPlaceholder()) continue;
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + item.data.text;
    std::string value;
    // The property is printed only when it exists; an item without a link shows just its text.
    if (item.data.GetProperty("URL", value)) out += " -> " + value;
    if (item.data.GetProperty("Frame", value)) out += " @" + value;
    out += "\n";
    Describe(model, child, depth + 1, out);
  }
}

std::string Describe(const MenuModel& model) {
  std::string out;
  Describe(model, kRootId, 0, out);
  return out;
}

// Connects the XML reader and writer to the document for one test and disconnects them at the end,
// even when an assertion returns early. Declared before the documents in a test, it is also
// destroyed after them.
struct InstalledSitemapXml {
  InstalledSitemapXml() { InstallStructureFileIo(&SitemapXmlIo()); }
  ~InstalledSitemapXml() { InstallStructureFileIo(nullptr); }
};

class SitemapXmlTest : public ::testing::Test {
 protected:
  std::string WriteFile(const std::string& name, const std::string& text) {
    const fs::path path = box.path() / name;
    WriteBytes(path, text);
    return path.string();
  }

  GeneratorSandbox box;
  platform::ui::ScriptedUi ui;
  // Declared after the scripted interface it is given, so it is created later and destroyed first.
  platform::ui::ScopedUi scopedUi{ui};
};

// Builds the exported tree by hand, without a model, so the result depends on the writer alone.
// The three top-level entries differ in what they fill in, which shows that attributes without a
// value are left out.
TEST_F(SitemapXmlTest, WriterPutsAttributesInOrderEscapedAndNumbersNodesParentsFirst) {
  OutputMenu root;
  OutputItem a;
  a.index = 0;
  a.link = "a.htm";
  // Holds each character that has a special meaning in XML, and the writer has to escape it as
  // text.
  a.caption = "Fish & <Chips> \"q\" 'a'";
  a.targetFrame = "_blank";
  // Seven tenths, so the priority is 0.7; the last item's 10 tests the upper end, 1.0.
  a.number = 7;
  a.lastModified = "2024-01-02";
  a.changeFrequency = 3;
  a.extraText1 = "i.gif";
  root.leaves.push_back(a);
  auto b = std::make_unique<OutputMenu>();
  // The submenu has index 1 and sits between leaves 0 and 2, although leaves and submenus are kept
  // in separate lists. The walk has to bring them back into one order.
  b->index = 1;
  // The image is in the caption, so its source becomes the second icon on the right; B1 has one in
  // the text before its caption and gets it on the left.
  b->caption = "B<img name='kvimg' src='pics/b.gif'>";
  OutputItem b1;
  b1.level = 1;
  b1.link = "#";
  b1.caption = "B1";
  b1.extraText2 = "<img name='kvimg' src='pre.gif'>x";
  b1.changeFrequency = 9;  // not a frequency: no attribute
  b->leaves.push_back(b1);
  root.subMenus.push_back(std::move(b));
  OutputItem c;
  c.index = 2;
  c.caption = "Caf\xC3\xA9";
  c.number = 10;
  root.leaves.push_back(c);

  std::ostringstream text;
  ASSERT_TRUE(WriteSitemapXml(text, root));
  EXPECT_TRUE(MatchesGolden(text.str(), "sitemap.xml"));
}

// Takes a menu through a file and back by way of the document's own export and import, which is
// why the structure file object must be installed first.
TEST_F(SitemapXmlTest, ExportThenImportGivesTheSameItems) {
  InstalledSitemapXml installed;
  Menu::Document source;
  MenuModel& m = source.GetModel();
  // The status text is there to be lost: the file has no place for it, and the end of the test
  // checks that it is gone.
  const ItemId home = Add(m, kRootId, "Home & <Start>", "index.htm", "", "Back home");
  const ItemId products = Add(m, kRootId, "Products \"new\"", "http://example.com/products/", "_blank", "All");
  const ItemId tools = Add(m, products, "Tools\\Caf\xC3\xA9", "tools.htm?a=1&b=2", "content", "Tools 'n more");
  Add(m, tools, "Hammer", "tools/hammer.htm", "_top");
  // Two siblings without a link, so that merging them by mistake would drop a line from the
  // result.
  Add(m, tools, "Without link");
  Add(m, tools, "Also without link");
  Add(m, products, "Back\\slash  twice", "x\\y.htm");
  Add(m, home, "Only child", "child.htm");
  // Every script, in texts and in links.
  const ItemId world = Add(m, kRootId, "\xC3\x9C" "ber uns", "\xC3\xBC" "ber.htm");
  Add(m, world, "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "/\xD0\x9C.htm");
  Add(m, world, "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "ja/\xE6\x97\xA5.htm");
  // The literals are split because a hex escape takes every hex digit that follows; without the
  // break, the "d" would become part of the last byte.
  Add(m, world, "Caf\xC3\xA9 \xE2\x80\x9CS\xC3\xBC" "d\xE2\x80\x9D", "cafe.htm");
  Add(m, world, "\xF0\x9F\x8D\x95 Pizza", "pizza.htm");
  MenuTree::EnsurePlaceholders(kRootId, m, nullptr);
  const std::string path = (box.path() / "menu.xml").string();
  ASSERT_TRUE(source.ExportXml(path));

  Menu::Document target;
  // Merging duplicates must not merge the items that have no link.
  target.GetModel().siteTools.importKeepDuplicates = 0;
  target.ImportXml(path);
  // The first comparison shows that nothing changed on the way. The second pins the text itself,
  // so two equally wrong or empty menus cannot pass.
  EXPECT_EQ(Describe(target.GetModel()), Describe(m));
  EXPECT_EQ(Describe(m),
            "Home & <Start> -> index.htm\n"
            "  Only child -> child.htm\n"
            "Products \"new\" -> http://example.com/products/ @_blank\n"
            "  Tools\\Caf\xC3\xA9 -> tools.htm?a=1&b=2 @content\n"
            "    Hammer -> tools/hammer.htm @_top\n"
            "    Without link\n"
            "    Also without link\n"
            "  Back\\slash  twice -> x\\y.htm\n"
            "\xC3\x9C" "ber uns -> \xC3\xBC" "ber.htm\n"
            "  \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0 -> /\xD0\x9C.htm\n"
            "  \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E -> ja/\xE6\x97\xA5.htm\n"
            "  Caf\xC3\xA9 \xE2\x80\x9CS\xC3\xBC" "d\xE2\x80\x9D -> cafe.htm\n"
            "  \xF0\x9F\x8D\x95 Pizza -> pizza.htm\n");
  // The file carries texts, links and targets; status texts are not part of it.
  std::string status;
  EXPECT_FALSE(MenuTree::GetItemProperty(target.GetModel().items.at(kRootId).children[0], "StatusText",
                                         target.GetModel().items, status));
  EXPECT_EQ(target.GetModel().siteTools.sitemapXmlFile, path);
}

// Feeds the importer what the writer does not produce: another encoding, an entity, white space
// around values, a wrapper element, unknown elements and upper-case names.
TEST_F(SitemapXmlTest, HandWrittenFileImportsByTheRules) {
  // The node with a blank text and the one without any both end up with a single space as text.
  // For e.htm at depth 1 that gives two spaces of indentation, the space itself and the one before
  // the arrow, four in all.
  const std::string path = WriteFile("hand.xml",
                                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                     "<!DOCTYPE site [ <!ENTITY co \"Fish &amp; Co\"> ]>\n"
                                     "<site>\n"
                                     "  <sitemap>\n"
                                     "    <node href=\"  \n first.htm\t\" target=\" _blank \"><text>\n\n   &co; \xE9t\xE9\n"
                                     "      </text>\n"
                                     "      <node><text>No link</text></node>\n"
                                     "      <node href=\"a.htm\"/>\n"
                                     "      <unknown><node href=\"skipped.htm\"><text>Skipped</text></node></unknown>\n"
                                     "      <sitemap><node href=\"nested.htm\"><text>Nested</text></node></sitemap>\n"
                                     "      <node href=\"e.htm\"><text>  </text></node>\n"
                                     "    </node>\n"
                                     "  </sitemap>\n"
                                     "  <other><node href=\"other.htm\"><text>Not in a sitemap</text></node></other>\n"
                                     "  <SITEMAP><NODE HREF=\"ignored-case.htm\"><TEXT>Second</TEXT></NODE></SITEMAP>\n"
                                     "</site>\n");
  MenuModel model;
  std::vector<std::string> created;
  platform::xml::Element root = platform::xml::LoadFile(path);
  // Calls the importer directly, since loading by path offers no way to pass a callback.
  ImportSitemapDocument(root, model, [&created](const std::string& link) { created.push_back(link); });
  // Attribute names are read as written: HREF is not href.
  EXPECT_EQ(Describe(model),
            "Fish & Co \xC3\xA9t\xC3\xA9 -> first.htm @_blank\n"
            "  No link\n"
            "    -> a.htm\n"
            "  Nested -> nested.htm\n"
            "    -> e.htm\n"
            "Second\n");
  // Links arrive in document order, parents before children. Items without a link are not
  // reported, which includes the one whose HREF was not read.
  EXPECT_EQ(created, (std::vector<std::string>{"first.htm", "a.htm", "nested.htm", "e.htm"}));
}

TEST_F(SitemapXmlTest, DuplicateLinksMergeUnlessKeptAndLevelsSortWhenAsked) {
  const std::string path = WriteFile("dup.xml",
                                     "<sitemap>\n"
                                     "<node href=\"http://www.example.com:80/docs/\"><text>Docs</text>\n"
                                     "  <node href=\"b.htm\"><text>b</text></node></node>\n"
                                     "<node href=\"example.com/DOCS/index.html\"><text>Docs again</text>\n"
                                     "  <node href=\"a.htm\"><text>a</text></node></node>\n"
                                     "<node href=\"old.htm\"><text>Old</text></node>\n"
                                     "<node href=\"#\"><text>Z no link</text></node>\n"
                                     "<node href=\"#\"><text>Y no link</text></node>\n"
                                     "</sitemap>\n");
  // The settings to use and the menu expected from them; the expected text also serves as the
  // trace label.
  struct Case {
    int keepDuplicates;
    int sort;
    const char* want;
  };
  for (const Case& c : {
           // The duplicate's text and children go to the item it matches.
           Case{0, 0,
                "Old -> moved.htm\n"
                "Docs again -> http://www.example.com:80/docs/\n"
                "  b -> b.htm\n"
                "  a -> a.htm\n"
                "Z no link\n"
                "Y no link\n"},
           Case{0, 1,
                "Docs again -> http://www.example.com:80/docs/\n"
                "  a -> a.htm\n"
                "  b -> b.htm\n"
                "Old -> moved.htm\n"
                "Y no link\n"
                "Z no link\n"},
           Case{1, 0,
                "Moved -> moved.htm\n"
                "Docs -> http://www.example.com:80/docs/\n"
                "  b -> b.htm\n"
                "Docs again -> example.com/DOCS/index.html\n"
                "  a -> a.htm\n"
                "Old -> old.htm\n"
                "Z no link\n"
                "Y no link\n"},
       }) {
    SCOPED_TRACE(c.want);
    // Import adds to what the model holds, so each case starts with a new one.
    MenuModel model;
    // An item already in the menu matches by its original link too.
    const ItemId moved = Add(model, kRootId, "Moved", "moved.htm");
    // The file's old.htm finds this item through its original link. When merging, the item is
    // renamed to "Old" but keeps moved.htm and its place at the top; with duplicates kept, a
    // separate item appears.
    MenuTree::GetItem(moved, model.items)->data.SetProperty("_KV_OrigURL", "old.htm");
    model.siteTools.importKeepDuplicates = c.keepDuplicates;
    model.siteTools.importSortItems = c.sort;
    LoadSitemapXml(path, model);
    EXPECT_EQ(Describe(model), c.want);
  }
}

// Loads files that fail at different stages and checks that the box and the exception agree, while
// the model stays without items.
TEST_F(SitemapXmlTest, UnreadableFilesShowTheErrorAndImportNothing) {
  const std::string bad = WriteFile("bad.xml", "<sitemap>\n<node>\n</sitemap>\n");
  std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE sitemap [\n <!ENTITY a0 \"ha\">\n";
  // Each entity repeats the one before it ten times, so the twelfth would grow to 2 x 10^12
  // characters. The parser has to stop with an error instead of expanding it.
  for (int i = 1; i <= 12; ++i) {
    bomb += " <!ENTITY a" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) bomb += "&a" + std::to_string(i - 1) + ";";
    bomb += "\">\n";
  }
  const std::string laughs = WriteFile("laughs.xml", bomb + "]>\n<sitemap><node><text>&a12;</text></node></sitemap>\n");
  const std::string good = WriteFile("good.xml", "<sitemap><node href=\"a.htm\"><text>A</text></node></sitemap>");
  const std::string notXslt = WriteFile("t.xsl", "<notxslt/>");
  // The expected text is only a beginning, because position, code and reason come from the parser.
  struct Case {
    std::string file;
    std::string stylesheet;
    std::string caption;
    std::string textStart;
  };
  for (const Case& c : {
           Case{bad, "", "XML Error", "Error processing " + bad + "\nXML Error in line 3, position "},
           Case{laughs, "", "XML Error", "Error processing " + laughs + "\nXML Error in line "},
           Case{good, (box.path() / "missing.xsl").string(), "XSLT file error",
                "Error opening " + (box.path() / "missing.xsl").string()},
           Case{good, notXslt, "XSL transformation error", "Error opening " + notXslt},
       }) {
    SCOPED_TRACE(c.file + " " + c.stylesheet);
    MenuModel model;
    model.siteTools.sitemapXsltFile = c.stylesheet;
    // The scripted interface is shared by all cases, so new boxes are counted from here.
    const std::size_t boxes = ui.Shown().size();
    const auto start = std::chrono::steady_clock::now();
    try {
      LoadSitemapXml(c.file, model);
      // Reached only when loading returns normally; it records the failure and lets the remaining
      // checks run.
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix.
      EXPECT_EQ(std::string(e.what()).rfind(c.textStart, 0), 0u) << e.what();
    }
    // A generous limit that expanding the nested entities in full would exceed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ASSERT_EQ(ui.Shown().size(), boxes + 1);
    const platform::ui::MessageBox shown = ui.Shown().back();
    EXPECT_EQ(shown.caption, c.caption);
    EXPECT_EQ(shown.icon, platform::ui::Icon::Error);
    EXPECT_EQ(shown.text.rfind(c.textStart, 0), 0u) << shown.text;
    EXPECT_EQ(Describe(model), "");
    // The path is stored before parsing and therefore remains after the failure.
    EXPECT_EQ(model.siteTools.sitemapXmlFile, c.file);
  }
}

// The parent folders do not exist, so the first save must return false rather than throw. The same
// model then saves to a valid path, which shows that the location was the cause.
TEST_F(SitemapXmlTest, SaveReportsAFileThatCannotBeWritten) {
  MenuModel model;
  Add(model, kRootId, "A", "a.htm");
  EXPECT_FALSE(SaveSitemapXml((box.path() / "no" / "such" / "folder" / "m.xml").string(), model));
  const std::string path = (box.path() / "m.xml").string();
  ASSERT_TRUE(SaveSitemapXml(path, model));
  // Written as the Windows program's text files are: CR LF line ends.
  EXPECT_EQ(ReadBytes(path),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<sitemap>\r\n\t<node href=\"a.htm\" nodeid=\"1\">\r\n"
            "\t\t<text>\r\n\t\t\tA\r\n\t\t</text>\r\n\t</node>\r\n</sitemap>\r\n");
}

}  // namespace
