/*
 * Builds gallery pages in a sandboxed program folder and compares page text, log and scheme loads
 * with fixed expectations. GalleryRun lays down tiny templates, and a test adds its gallery files
 * before it calls the builder. The loader stamps the scheme's name into the model, and the fake
 * back end prints the settings it is handed where a menu would stand, so a page shows what the
 * gallery code set up. The last test checks the reading and listing of gallery files alone.
 */
#include "generator/SchemeGallery.h"

#include <gtest/gtest.h>

#include <sstream>

#include "document/MenuModel.h"
#include "generator/GeneratorTesting.h"

namespace {

using namespace generator_testing;

// Writes, for each sample menu, what the gallery set up for it.
class SampleBackEnd : public FakeBackEnd {
 public:
  // The text ends in a literal (item-name) that must reach the page unchanged: placeholders are
  // filled in the template, not in the menu code put into it.
  void WriteMenuScript(std::ostream& out, MenuSettings& s, const SiteToolsSettings& siteTools, OutputContext& context,
                       const OutputMenu&, const std::string&, std::string&, bool fullScript) override {
    // " wrong folder" appears as soon as one of the four folders differs from `folder`, so a page
    // comparison covers them too.
    out << "{" << s.outputFileName << " m" << s.objectNumber << (fullScript ? " full" : "") << " skin=" << s.skinName
        << " include=" << s.includeKind << " separate=" << s.separateScript << " optimize=" << s.optimizeScript
        << " multiple=" << s.multipleObjects << " scroll=" << s.popupScrollbar
        << (context.outputFolder == folder && siteTools.siteOutputDir == folder && s.imageFolderUpload == folder &&
                    s.scriptFolderUpload == folder
                ? ""
                : " wrong folder")
        << " (item-name)}";
  }
  void WriteTopLevelMenu(std::ostream&, MenuSettings&, const SiteToolsSettings&, OutputContext&, const OutputMenu&,
                         const std::string&) override {}

  std::string folder;
};

// Member order matters: the paths are computed from `box`, and a scoped object follows the one it
// installs, so it is destroyed first.
struct GalleryRun {
  GeneratorSandbox box;
  SampleBackEnd backEnd;
  ScopedMenuBackEnd scopedBackEnd{backEnd};
  RecordingGenerationLog log;
  ScopedGenerationLog scopedLog{log};
  platform::ui::ScriptedUi ui;
  platform::ui::ScopedUi scopedUi{ui};
  fs::path schemes = box.program() / "Schemes";
  fs::path gallery = box.program() / "Gallery";
  std::vector<std::string> loaded;
  // A scheme loader that names the skin after the scheme; "Broken" fails.
  SchemeLoader loader = [this](const std::string& name, MenuModel& model) {
    // Noted before the result is known, so a scheme that fails is listed too.
    loaded.push_back(name);
    model.settings.skinName = name + "Skin";
    return name != "Broken";
  };

  GalleryRun() {
    backEnd.folder = gallery.string();
    WriteBytes(box.program() / "Assistant" / "gallery.htm",
               "<title>(gallery-name)</title>\n<head>(head-code)</head>\n<ul>(navigation-list)</ul>\n"
               "<table>\n(item-table)</table>\n");
    WriteBytes(box.program() / "Assistant" / "gallery-item.htm",
               "<a onclick=\"(item-link)\">(item-name)</a>(item-code)");
    WriteBytes(box.program() / "Assistant" / "gallery-nav.htm", "<li>(gallery-link) (gallery-name)</li>");
  }
  std::string Page(const std::string& name) const { return ReadBytes(gallery / name); }
};

// "Others" holds no schemes and has no page: the navigation leaves it out.
constexpr char kNavigation[] =
    "<ul><li><a href='0.htm'>A</a> A</li><li><a href='1.htm'>B</a> B</li>"
    "<li><a href='3.htm'>My Gallery</a> My Gallery</li></ul>\r\n";

// The galleries are numbered A 0, B 1, Others 2 and My Gallery 3. Number 2 stays taken though its
// page is not written.
TEST(SchemeGalleryTest, OnePagePerGalleryWithOneSampleMenuPerScheme) {
  GalleryRun run;
  WriteBytes(run.schemes / "A.gal", "Broken\r\nBlue\r\n\r\n  Bob's Red.kvs \r\n");
  WriteBytes(run.schemes / "B.gal", "Green\n");
  WriteBytes(run.schemes / "My Gallery.gal", "Blue\n");
  // Every page is written with the schemes that can be loaded; one that
  // cannot is left out of its page and named, and fails the run.
  EXPECT_FALSE(BuildSchemeGallery("", run.loader));
  // Blue is loaded twice because two galleries name it; the first sample is not reused.
  EXPECT_EQ(run.loaded, (std::vector<std::string>{"Broken", "Blue", "Bob's Red", "Green", "Blue"}));
  EXPECT_TRUE(run.log.Contains("Error: could not load scheme Broken"));
  // "Others" holds no schemes, so it gets no page of its own.
  EXPECT_FALSE(fs::exists(run.gallery / "2.htm"));
  // The first sample written brings the shared script, though it is not the
  // list's first.
  EXPECT_EQ(run.Page("0.htm"),
            "<title>Gallery '<b>A</b>'</title>\r\n<head>\r\n\r\n</head>\r\n" + std::string(kNavigation) +
                "<table>\r\n"
                "<tr><td><a onclick=\"OnSchemeSelected ('Blue')\">Blue</a>{Blue.htm m2 full skin=BlueSkin include=0 "
                "separate=0 optimize=0 multiple=1 scroll=0 (item-name)}</td></tr>\r\n"
                "<tr style=\"height:20px\"><td colspan=\"1\">&nbsp;</td></tr>\r\n"
                "<tr><td><a onclick=\"OnSchemeSelected ('Bob\\'s Red')\">Bob's Red</a>{Bob's Red.htm m3 "
                "skin=Bob's RedSkin include=0 separate=0 optimize=0 multiple=1 scroll=0 (item-name)}</td></tr>\r\n"
                "<tr style=\"height:20px\"><td colspan=\"1\">&nbsp;</td></tr>\r\n"
                "</table>\r\n");
  EXPECT_EQ(run.Page("0.htm").find("Broken"), std::string::npos);
  EXPECT_FALSE(fs::exists(run.gallery / "Broken.htm"));
  // Numbers start again at m1 on this page, but " full" is missing: the shared script came with
  // the first sample of the whole run, on page 0.
  EXPECT_NE(run.Page("1.htm").find("{Green.htm m1 skin=GreenSkin"), std::string::npos);
  EXPECT_NE(run.Page("3.htm").find("<title>Gallery '<b>My Gallery</b>'</title>"), std::string::npos);
}

TEST(SchemeGalleryTest, AFilterByFileNameBuildsOnePageAndAMissingPersonalGalleryUsesItsTemplate) {
  GalleryRun run;
  WriteBytes(run.schemes / "A.gal", "Blue\n");
  WriteBytes(run.schemes / "B.gal", "Green\n");
  WriteBytes(run.schemes / "MyGalleryTemplate.htm", "<tr><td>Add schemes to your gallery</td></tr>\n");
  fs::create_directories(run.gallery);
  StringList pages;
  // The filter ignores case, so b.GAL finds B.gal, and the page keeps its number from a full
  // build, 1 rather than 0.
  ASSERT_TRUE(WriteGalleryPages((run.box.program() / "Assistant" / "gallery").string(), run.gallery.string(), 1, 20,
                                "", pages, {}, "b.GAL", run.loader));
  EXPECT_EQ(pages, (StringList{"1.htm"}));
  EXPECT_EQ(run.loaded, (std::vector<std::string>{"Green"}));
  // Only the page of this run exists to be linked.
  EXPECT_NE(run.Page("1.htm").find("<ul><li>A A</li><li><a href='1.htm'>B</a> B</li><li>My Gallery My Gallery</li></ul>"),
            std::string::npos)
      << run.Page("1.htm");

  pages.clear();
  // This filter is a full path to a file that does not exist. The personal gallery still gets its
  // page, with the rows of MyGalleryTemplate.htm in place of the item table.
  ASSERT_TRUE(WriteGalleryPages((run.box.program() / "Assistant" / "gallery").string(), run.gallery.string(), 1, 20,
                                "", pages, {}, (run.schemes / "My Gallery.gal").string(), run.loader));
  EXPECT_EQ(pages, (StringList{"3.htm"}));
  EXPECT_NE(run.Page("3.htm").find("<table>\r\n<tr><td>Add schemes to your gallery</td></tr>\r\n</table>"),
            std::string::npos);
  // A gallery asked for that has no page to get is told.
  for (const char* name : {"None.gal", "Empty.gal"}) {
    WriteBytes(run.schemes / "Empty.gal", "\r\n");
    EXPECT_FALSE(WriteGalleryPages((run.box.program() / "Assistant" / "gallery").string(), run.gallery.string(), 1,
                                   20, "", pages, {}, name, run.loader));
  }
  EXPECT_TRUE(run.log.Contains("Error: there is no gallery \"None.gal\""));
  EXPECT_TRUE(run.log.Contains("Error: the gallery \"Empty.gal\" names no scheme"));
  // The page an earlier run wrote is linked now.
  EXPECT_NE(run.Page("3.htm").find("<li><a href='1.htm'>B</a> B</li>"), std::string::npos) << run.Page("3.htm");
}

TEST(SchemeGalleryTest, RowsFollowTheColumnsAndAPageThatCannotBeWrittenFails) {
  GalleryRun run;
  WriteBytes(run.schemes / "A.gal", "One\nTwo\nThree\n");
  WriteBytes(run.schemes / "B.gal", "Four\n");
  WriteBytes(run.box.program() / "Assistant" / "gallery-item.htm", "(item-name)");
  fs::create_directories(run.gallery / "1.htm");  // a folder where the page should go
  StringList pages;
  int calls = 0;
  // `done` runs 0, 1, 2, 3, so the last report stays one below the total: three schemes in A and
  // one in B.
  const GalleryProgress progress = [&calls](int done, int total) {
    EXPECT_EQ(done, calls++);
    EXPECT_EQ(total, 4);
  };
  EXPECT_FALSE(WriteGalleryPages((run.box.program() / "Assistant" / "gallery").string(), run.gallery.string(), 2, 8,
                                 "", pages, progress, "", run.loader));
  EXPECT_EQ(calls, 4);
  // The failure of page 1 does not stop the run. Page 3 is written although neither My Gallery.gal
  // nor its template exists here.
  EXPECT_EQ(pages, (StringList{"0.htm", "3.htm"}));
  EXPECT_TRUE(run.log.Contains("Error: could not create " + (run.gallery / "1.htm").string()));
  // Three schemes in two columns leave the second row half full; it is closed without a filler
  // cell, and no spacer follows.
  EXPECT_NE(run.Page("0.htm").find("<table>\r\n"
                                   "<tr><td>One</td><td>Two</td></tr>\r\n"
                                   "<tr style=\"height:8px\"><td colspan=\"2\">&nbsp;</td></tr>\r\n"
                                   "<tr><td>Three</td></tr>\r\n"
                                   "</table>"),
            std::string::npos)
      << run.Page("0.htm");
}

TEST(SchemeGalleryTest, GalleryListsTrimSkipAndRefuseNamesOutsideTheSchemesFolder) {
  GalleryRun run;
  WriteBytes(run.schemes / "List.gal", " Blue \r\n\t\r\nRed.KVS\n../Secret\nsub/Scheme\nsub\\Scheme\n..\nLast");
  StringList list{"stale"};
  ASSERT_TRUE(ReadGalleryList("List.gal", list));
  // The old entry is gone, .KVS is dropped in capitals too, and a last line without a line end
  // counts. A name with a slash or backslash is refused even where it leads down, as in
  // sub/Scheme.
  EXPECT_EQ(list, (StringList{"Blue", "Red", "Last"}));
  EXPECT_TRUE(run.log.Contains("Error: Skipping scheme \"../Secret\" of gallery List.gal: the name leads out of the "
                               "schemes folder"));
  EXPECT_FALSE(ReadGalleryList("None.gal", list));
  EXPECT_TRUE(list.empty());

  StringList files;
  WriteBytes(run.schemes / "b.gal", "");
  WriteBytes(run.schemes / "notes.txt", "");
  ListGalleryFiles(files);
  // b before List shows an order that ignores case; by byte values the capital L would come first.
  EXPECT_EQ(files, (StringList{(run.schemes / "b.gal").string(), (run.schemes / "List.gal").string()}));

  // The user's own folder counts too, and comes first for a name in both.
  const fs::path user = run.box.path() / "user";
  // B.GAL and the program folder's b.gal count as one name, so the latter drops out of the list.
  WriteBytes(user / "Schemes" / "B.GAL", "");
  WriteBytes(user / "Schemes" / "own.gal", "");
  SetUserProgramFolder(user.string());
  files.clear();
  ListGalleryFiles(files);
  // Reset before the check, because the setting is global and would otherwise reach later tests.
  SetUserProgramFolder(std::string());
  EXPECT_EQ(files, (StringList{(user / "Schemes" / "B.GAL").string(), (run.schemes / "List.gal").string(),
                               (user / "Schemes" / "own.gal").string()}));
}

}  // namespace
