#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <set>
#include <stdexcept>

#include "document/MenuModel.h"
#include "generator/GenerationLog.h"
#include "generator/GeneratorTesting.h"
#include "generator/Generator.h"
#include "generator/GeneratorUtilities.h"
#include "generator/OutputCreator.h"
#include "platform/fs/ScratchFile.h"
#include "platform/text/Utf8.h"
#include "platform/ui/UiService.h"

namespace {

using namespace generator_testing;
namespace stdfs = std::filesystem;

TEST(IndexPageTest, StandAlonePageAndFramesetMatchTheirGoldenFiles) {
  GeneratorRun run;
  const std::string page = (run.site / "index.html").string();
  ASSERT_TRUE(OutputCreator::WriteIndexPage(false, page, "", FakeMenuCode(), run.model));
  EXPECT_TRUE(MatchesGolden(ReadBytes(page), "standalone-page.htm"));

  // A head code stands in place of the empty title.
  ASSERT_TRUE(OutputCreator::WriteIndexPage(false, page, "<title>T</title>\n", "", run.model));
  EXPECT_NE(ReadBytes(page).find("initial-scale=1\" />\r\n<title>T</title>\r\n</head>\r\n<body>\r\n</body>"),
            std::string::npos);

  // Every line end is written as CR LF, one that is CR LF already as it is.
  ASSERT_TRUE(OutputCreator::WriteIndexPage(false, page, "", "\na\r\nb\nc\n\n\rd\r\r\ne", run.model));
  EXPECT_NE(ReadBytes(page).find("<body>\r\n\r\na\r\nb\r\nc\r\n\r\n\rd\r\r\ne</body>\r\n</html>\r\n"),
            std::string::npos);

  MenuSettings& s = run.model.settings;
  s.generateFrameset = 1;
  s.orientation = 1;
  s.topFrame = "menu";
  s.popupFrame = "content";
  ASSERT_TRUE(OutputCreator::WriteIndexPage(false, page, "", FakeMenuCode(), run.model));
  EXPECT_TRUE(MatchesGolden(ReadBytes(page), "frameset.htm"));
  EXPECT_TRUE(MatchesGolden(ReadBytes(run.site / "index_menu.htm"), "standalone-page.htm"));
  EXPECT_EQ(ReadBytes(run.site / "index_content.htm"),
            "<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />\r\n"
            "</head>\r\n<body>\r\n</body>\r\n</html>\r\n");
  EXPECT_TRUE(run.log.Contains("Creating file: " + (run.site / "index_menu.htm").string()));
  EXPECT_TRUE(run.log.Contains("Creating file: " + (run.site / "index_content.htm").string()));
}

// A large page is written a buffer at a time: line ends that straddle a
// buffer's end, a line longer than a buffer and a body that is not ASCII yet
// come out as they would from the page put together whole.
TEST(IndexPageTest, LargeBodyIsWrittenAsTheWholePageWouldBe) {
  GeneratorRun run;
  const std::string page = (run.site / "index.html").string();
  ASSERT_TRUE(OutputCreator::WriteIndexPage(false, page, "", "", run.model));
  const std::string frame = ReadBytes(page);
  const std::size_t body = frame.find("<body>\r\n") + 8;
  std::string code;
  for (int i = 0; code.size() < 300000; ++i) {
    code.append(static_cast<std::size_t>(i * 37 % 251), 'x');
    code += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r";
  }
  code.append(150000, 'y');
  code += "\n\n";
  for (const std::string& c : {code, "caf\xC3\xA9\n" + code}) {
    SCOPED_TRACE(c.size());
    ASSERT_TRUE(OutputCreator::WriteIndexPage(false, page, "", c, run.model));
    const std::string want = frame.substr(0, body) + platform::fs::ToCrLf(HtmlToAscii(std::string_view(c))) +
                             frame.substr(body);
    EXPECT_TRUE(ReadBytes(page) == want);
  }
}

// A body that ends in a scratch file, read from it a buffer at a time, is
// written as the same body given whole: line ends split between two of its
// buffers, text beyond ASCII in it or before it, and code before it.
TEST(IndexPageTest, BodyEndingInAScratchFileIsWrittenAsTheWholeBodyWouldBe) {
  GeneratorRun run;
  const std::string page = (run.site / "index.html").string();
  const std::string whole = (run.site / "whole.html").string();
  constexpr std::size_t kMiB = 1 << 20;
  std::string code;
  for (int i = 0; code.size() < 2 * kMiB + 100; ++i) {
    code.append(static_cast<std::size_t>(i * 53 % 241), 'x');
    code += i % 2 == 0 ? "\n" : "\r\n";
  }
  code[kMiB - 1] = '\r';  // CR LF across a buffer's end
  code[kMiB] = '\n';
  code[2 * kMiB - 1] = 'x';  // a bare LF that opens a buffer
  code[2 * kMiB] = '\n';
  const std::string cafe = "caf\xC3\xA9\n";
  struct Case {
    const char* what;
    std::string before;
    std::string rest;
  };
  for (const Case& c : {Case{"all in the file", "", code}, Case{"code before the file", "<p>\n\r", "\n" + code},
                        Case{"beyond ASCII in the file", "", code + cafe}, Case{"beyond ASCII before it", cafe, code},
                        Case{"an empty file", "x\n", ""}}) {
    SCOPED_TRACE(c.what);
    platform::fs::ScratchFile file(run.site);
    ASSERT_TRUE(file.Append(c.rest));
    ASSERT_TRUE(OutputCreator::WriteIndexPage(false, page, "", c.before, run.model, &file));
    ASSERT_TRUE(OutputCreator::WriteIndexPage(false, whole, "", c.before + c.rest, run.model));
    EXPECT_TRUE(ReadBytes(page) == ReadBytes(whole));
  }
}

TEST(IndexPageTest, ContentFrameNameAndLayout) {
  struct Case {
    const char* top;
    const char* popup;
    const char* target;
    int orientation;
    const char* want;
  };
  for (const Case& c : {
           Case{"menu", "content", "", 0, "<frameset rows='80,*'>\r\n<frame name='menu' src='p_menu.htm'>\r\n"
                                          "<frame name='content' src='p_content.htm'>\r\n</frameset>\r\n"},
           Case{"menu", "MENU", "main", 1, "<frame name='main' src='p_main.htm'>"},
           Case{"menu", "menu", "menu", 1, "<frame name='contentFrame' src='p_contentFrame.htm'>"},
           Case{"Menu", "menu", "menu", 1, "<frame name='menu' src='p_menu.htm'>"},
           Case{"menu", "menu", "", 1, "<frame name='contentFrame'"},
           Case{"menu", "_TOP", "", 1, "<frame name='contentFrame'"},
           Case{"menu", "menu", "_Self", 1, "<frame name='contentFrame'"},
           // A name from a document cannot end its attribute.
           Case{"it's", "a' onload='x", "", 0, "<frame name='it&#39;s' src='p_it%27s.htm'>\r\n"
                                             "<frame name='a&#39; onload=&#39;x' src='p_a%27%20onload=%27x.htm'>"},
       }) {
    SCOPED_TRACE(std::string(c.top) + "/" + c.popup + "/" + c.target);
    GeneratorRun run;
    MenuSettings& s = run.model.settings;
    s.generateFrameset = 1;
    s.topFrame = c.top;
    s.popupFrame = c.popup;
    s.targetFrame = c.target;
    s.orientation = c.orientation;
    const std::string page = (run.site / "p.htm").string();
    ASSERT_TRUE(OutputCreator::WriteIndexPage(false, page, "", "", run.model));
    EXPECT_NE(ReadBytes(page).find(c.want), std::string::npos) << ReadBytes(page);
  }
}

TEST(IndexPageTest, ReplacingAPageAsksOnlyInAnInteractiveRun) {
  GeneratorRun run;
  const stdfs::path page = run.Page();
  WriteBytes(page, "GOOD");

  run.ui.QueueAnswer(platform::ui::Answer::No);
  EXPECT_FALSE(OutputCreator::WriteIndexPage(false, page.string(), "", "x", run.model));
  EXPECT_EQ(ReadBytes(page), "GOOD");
  EXPECT_TRUE(run.log.Contains("Error: could not create " + page.string()));
  ASSERT_EQ(run.ui.Shown().size(), 1u);
  EXPECT_EQ(run.ui.Shown()[0].text, "File " + page.string() +
                                        " already exists.\nDo you want to replace this file?\n(You may change the "
                                        "name of the site map file in Options/Output.)");
  EXPECT_EQ(run.ui.Shown()[0].icon, platform::ui::Icon::Question);

  // A preview, a temporary-output run and quiet mode replace without asking.
  EXPECT_TRUE(OutputCreator::WriteIndexPage(true, page.string(), "", "x", run.model));
  run.model.settings.outputDirEmpty = 1;
  EXPECT_TRUE(OutputCreator::WriteIndexPage(false, page.string(), "", "x", run.model));
  run.model.settings.outputDirEmpty = 0;
  SetQuietMode(true);
  EXPECT_TRUE(OutputCreator::WriteIndexPage(false, page.string(), "", "x", run.model));
  EXPECT_EQ(run.ui.Shown().size(), 1u);

  run.ui.QueueAnswer(platform::ui::Answer::Yes);
  SetQuietMode(false);
  WriteBytes(page, "GOOD");
  EXPECT_TRUE(OutputCreator::WriteIndexPage(false, page.string(), "", "x", run.model));
  EXPECT_EQ(run.ui.Shown().size(), 2u);
  EXPECT_NE(ReadBytes(page), "GOOD");
}

TEST(GenerationRunTest, GeneratesThePageIntoTheOutputFolder) {
  GeneratorRun run;
  ASSERT_TRUE(OutputCreator::Generate(true, run.model));
  EXPECT_TRUE(MatchesGolden(ReadBytes(run.Page()), "standalone-page.htm"));
  EXPECT_EQ(run.log.Lines(), (std::vector<std::string>{"----------Generating----------",
                                                        "Creating file: " + run.Page().string(),
                                                        "Generation completed. "}));
}

// A page address with its %XX escapes undone, as the server looks it up.
std::string DecodedUrl(const std::string& url) {
  std::string path;
  for (std::size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '%' && i + 2 < url.size()) {
      path += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += url[i];
    }
  }
  return path;
}

// The text after the first `start` up to `end`; empty when there is none.
std::string Between(const std::string& text, const std::string& start, const std::string& end) {
  const std::size_t from = text.find(start);
  if (from == std::string::npos) return std::string();
  const std::size_t to = text.find(end, from + start.size());
  return to == std::string::npos ? std::string() : text.substr(from + start.size(), to - from - start.size());
}

// The browser reads the page in Windows-1252: an address must be plain ASCII
// and name, once decoded, a file the run wrote.
void ExpectAddressFindsItsFile(const stdfs::path& site, const std::string& url) {
  SCOPED_TRACE(url);
  for (const char c : url) EXPECT_TRUE(c > ' ' && c < 0x7F) << "raw byte " << int(static_cast<unsigned char>(c));
  EXPECT_TRUE(stdfs::is_regular_file(site / DecodedUrl(url)));
}

TEST(GenerationRunTest, PageNamesOutsideAsciiGiveAddressesThatFindTheirFiles) {
  enum Kind { kSimple, kSubfolder, kBitmap, kTree };
  const std::string title = "men\xC3\xBC 1";
  for (const Kind kind : {kSimple, kSubfolder, kBitmap, kTree}) {
    SCOPED_TRACE(kind);
    DropDown d;
    MenuSettings& s = d.s;
    s.outputFileName = title + ".html";
    s.separateScript = 1;
    s.orientation = 1;  // arrow pictures beside the top-level folders
    if (kind == kBitmap) {
      WriteSampleBitmapScheme(d.box.program());
      UseBuiltProgramParts(d.box.program());
      s.hasBitmapScheme = 1;
      s.skinName = "Sample";
      s.topGenerationMethod = 1;
      s.fontFaceLists[MenuSettings::LevelEntry(0, 1)] = {"DejaVu Sans"};
    } else {
      d.UseBuiltProgramFolder();
    }
    if (kind == kSubfolder) s.includeKind = kIncludeSubfolder;
    if (kind == kTree) s.verticalNoPopups = 1;
    SetQuietMode(true);
    ASSERT_TRUE(OutputCreator::Generate(true, d.model)) << ::testing::PrintToString(d.log.Lines());
    const std::string page = ReadBytes(d.site / (title + ".html"));

    std::set<std::string> addresses;
    const std::regex attribute("(?:src|background)=['\"]\\./([^'\"]+)['\"]|url\\(\\./([^)]+)\\)");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), attribute); it != std::sregex_iterator(); ++it) {
      addresses.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    }
    // Addresses the menu's scripts build: the pop-ups' arrows, the tree's folder pictures.
    std::string script = page;
    for (const auto& entry : stdfs::recursive_directory_iterator(d.site)) {
      if (entry.path().extension() == ".js") script += ReadBytes(entry.path());
    }
    // A folder address as the scripts hold it, joined to a name.
    const auto in = [](const std::string& folder, const std::string& name) {
      const std::string relative = folder.compare(0, 2, "./") == 0 ? folder.substr(2) : folder == "." ? "" : folder;
      return relative.empty() ? name : relative + "/" + name;
    };
    if (kind == kTree) {
      addresses.insert(in(Between(script, "var imf = \"", "\""), Between(script, "var imf0 = imf+\"/", "\"")));
    } else {
      // With path tracking the script takes its folder from the tracking picture.
      std::string folder = Between(script, "m1.v21=\"", "\"");
      if (folder.empty()) folder = Between(page, "id='TrackPath_m1' src='", "/empty.gif'");
      addresses.insert(in(folder, Between(script, "m1.fnm='", "'") + "ia.gif"));
    }

    EXPECT_TRUE(std::any_of(addresses.begin(), addresses.end(),
                            [](const std::string& a) { return a.find("men%C3%BC%201") != std::string::npos; }))
        << Visible(page);
    for (const std::string& address : addresses) ExpectAddressFindsItsFile(d.site, address);
  }
}

// The files of the output folder below `site`, by their paths relative to it.
std::set<stdfs::path> OutputFiles(const stdfs::path& site) {
  std::set<stdfs::path> files;
  for (const auto& entry : stdfs::recursive_directory_iterator(site)) {
    if (!entry.is_directory()) files.insert(stdfs::relative(entry.path(), site));
  }
  return files;
}

// An output folder that others may write to (a shared folder) holds a link at
// the name of every file a run writes, each pointing at a file of the user's:
// pages, scripts, include files, pictures and copied icons alike replace the
// link, and the user's file stays as it was.
TEST(GenerationRunTest, PlantedLinksInTheOutputFolderAreReplacedNotFollowed) {
  enum Kind { kSimple, kBitmap, kTree };
  for (const Kind kind : {kSimple, kBitmap, kTree}) {
    SCOPED_TRACE(kind);
    DropDown d;
    MenuSettings& s = d.s;
    s.separateScript = 1;
    s.includeKind = kIncludePhp;
    s.orientation = 1;
    const stdfs::path icon = d.box.path() / "icon.png";
    platform::graphics::SavePng(platform::graphics::Surface(8, 8, platform::graphics::MakeArgb(255, 0, 0, 0)),
                                icon.string());
    SetProperty(d.model, d.model.items.at(kRootId).children[0], "LeftIcon", icon.string());
    if (kind == kBitmap) {
      WriteSampleBitmapScheme(d.box.program());
      UseBuiltProgramParts(d.box.program());
      s.hasBitmapScheme = 1;
      s.skinName = "Sample";
      s.topGenerationMethod = 1;
      s.fontFaceLists[MenuSettings::LevelEntry(0, 1)] = {"DejaVu Sans"};
    } else {
      d.UseBuiltProgramFolder();
    }
    if (kind == kTree) s.verticalNoPopups = 1;
    SetQuietMode(true);
    ASSERT_TRUE(OutputCreator::Generate(true, d.model)) << ::testing::PrintToString(d.log.Lines());
    const std::set<stdfs::path> written = OutputFiles(d.site);
    ASSERT_TRUE(std::any_of(written.begin(), written.end(), [](const stdfs::path& p) { return p.extension() == ".png"; }));

    const stdfs::path victim = d.box.path() / "victim.txt";
    WriteBytes(victim, "the user's own");
    stdfs::rename(d.site, d.box.path() / "first");
    for (const stdfs::path& file : written) {
      stdfs::create_directories((d.site / file).parent_path());
      stdfs::create_symlink(victim, d.site / file);
    }
    ASSERT_TRUE(OutputCreator::Generate(true, d.model)) << ::testing::PrintToString(d.log.Lines());
    EXPECT_EQ(ReadBytes(victim), "the user's own");
    for (const stdfs::path& file : written) {
      SCOPED_TRACE(file.string());
      EXPECT_FALSE(stdfs::is_symlink(d.site / file));
      EXPECT_EQ(ReadBytes(d.site / file), ReadBytes(d.box.path() / "first" / file));
    }
  }
}

// Character references and script escapes turned back into UTF-8, as a
// browser reads them.
std::string Decoded(const std::string& text) {
  std::string out;
  const auto hex = [&](std::size_t at) { return static_cast<char32_t>(std::stoul(text.substr(at, 4), nullptr, 16)); };
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    if (text.compare(i, 2, "&#") == 0 && text.find(';', i) != std::string::npos) {
      const std::size_t end = text.find(';', i);
      c = static_cast<char32_t>(std::stoul(text.substr(i + 2, end - i - 2)));
      i = end + 1;
    } else if (text.compare(i, 2, "\\u") == 0 && i + 6 <= text.size()) {
      c = hex(i + 2);
      i += 6;
      if (c >= 0xD800 && c < 0xDC00 && text.compare(i, 2, "\\u") == 0) {
        c = 0x10000 + ((c - 0xD800) << 10) + (hex(i + 2) - 0xDC00);
        i += 6;
      }
    } else {
      out.push_back(text[i++]);
      continue;
    }
    platform::text::AppendUtf8(out, c);
  }
  return out;
}

TEST(GenerationRunTest, TextInEveryScriptReachesThePagesInPlainAscii) {
  const std::string scripts[] = {"\xC3\x9C" "ber uns", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
                                 "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",
                                 "Caf\xC3\xA9 \xE2\x80\x9CS\xC3\xBC" "d\xE2\x80\x9D", "\xF0\x9F\x8D\x95 Pizza"};
  const std::string link = "say\"hi\\x.htm";
  enum Kind { kInline, kSeparate, kTree };
  for (const Kind kind : {kInline, kSeparate, kTree}) {
    SCOPED_TRACE(kind);
    DropDown d(false);
    d.UseBuiltProgramFolder();
    MenuModel& m = d.model;
    // Top-level cells, pop-up items and a sub-pop-up.
    const ItemId top = Add(m, kRootId, scripts[0]);
    Add(m, kRootId, scripts[1], "top.htm");
    Add(m, top, scripts[2], link);
    const ItemId sub = Add(m, top, scripts[3]);
    Add(m, sub, scripts[4], "pizza.htm");
    MenuTree::EnsurePlaceholders(kRootId, m, nullptr);
    SetProperty(m, top, "StatusText", scripts[1]);
    d.s.separateScript = kind == kSeparate ? 1 : 0;
    d.s.verticalNoPopups = kind == kTree ? 1 : 0;
    SetQuietMode(true);
    ASSERT_TRUE(OutputCreator::Generate(true, m)) << ::testing::PrintToString(d.log.Lines());

    std::string all;
    for (const auto& entry : stdfs::recursive_directory_iterator(d.site)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".html" && ext != ".htm" && ext != ".js") continue;
      const std::string bytes = ReadBytes(entry.path());
      SCOPED_TRACE(entry.path().string());
      EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
      all += bytes;
    }
    const std::string text = Decoded(all);
    for (const std::string& caption : scripts) EXPECT_NE(text.find(caption), std::string::npos) << caption;
    if (kind != kTree) {
      // The pop-up's link is a script string that holds the link as typed.
      EXPECT_NE(all.find("\"say\\\"hi\\\\x.htm\""), std::string::npos) << Visible(all);
    }
  }
}

TEST(GenerationRunTest, TemporaryOutputLeavesOnlyTheMenuFiles) {
  GeneratorRun run;
  MenuSettings& s = run.model.settings;
  s.outputDirEmpty = 1;
  s.outputDir.clear();
  s.scriptFolderUpload = (run.box.path() / "menu-files").string();
  s.includeKind = kIncludePhp;
  ASSERT_TRUE(OutputCreator::Generate(true, run.model));
  // The menu's own file stays; the page and its temporary folder are gone.
  EXPECT_EQ(ReadBytes(run.box.path() / "menu-files" / "body_sitemap.inc"),
            "<script>menu</script>\r\n<table>bar</table>\r\n");
  EXPECT_TRUE(stdfs::is_empty(platform::fs::PrivateTempRoot() / "KVTemp"));
  EXPECT_TRUE(stdfs::is_empty(run.site));
  EXPECT_EQ(run.log.Lines(),
            (std::vector<std::string>{"----------Generating----------", "Generation completed. "}));

  // The folder goes on failure and when a writer throws as well.
  run.backEnd.failWrite = true;
  EXPECT_FALSE(OutputCreator::Generate(true, run.model));
  run.backEnd.failWrite = false;
  run.backEnd.during = [] { throw std::runtime_error("writer failed"); };
  EXPECT_THROW(OutputCreator::Generate(true, run.model), std::runtime_error);
  EXPECT_TRUE(stdfs::is_empty(platform::fs::PrivateTempRoot() / "KVTemp"));
  EXPECT_EQ(run.log.Lines().back(), "Errors encountered");
}

TEST(GenerationRunTest, BadOutputFoldersFailWithoutTouchingTheGoodPage) {
  {
    // A file stands where the output folder must be.
    GeneratorRun run;
    WriteBytes(run.box.path() / "blocked", "file");
    run.model.settings.outputDir = (run.box.path() / "blocked" / "site").string();
    EXPECT_FALSE(OutputCreator::Generate(true, run.model));
    EXPECT_TRUE(run.log.Contains("Error: could not create " + run.model.settings.outputDir + ": Not a directory"));
    EXPECT_EQ(run.log.Lines().back(), "Errors encountered");
    EXPECT_EQ(ReadBytes(run.box.path() / "blocked"), "file");

    // A drive path of a document made on Windows.
    run.model.settings.outputDir = "C:\\Web";
    EXPECT_FALSE(OutputCreator::Generate(true, run.model));
    EXPECT_TRUE(run.log.Contains("Error: could not create C:\\Web: not a folder name of this system"));
  }
  {
    // The include file cannot be written: no page replaces the good one.
    GeneratorRun run;
    SetQuietMode(true);
    WriteBytes(run.Page(), "GOOD");
    stdfs::create_directories(run.site / "body_sitemap.inc");
    run.model.settings.includeKind = kIncludeVirtual;
    EXPECT_FALSE(OutputCreator::Generate(true, run.model));
    EXPECT_EQ(ReadBytes(run.Page()), "GOOD");
    EXPECT_EQ(run.log.Lines().back(), "Errors encountered");
  }
  {
    // The page itself cannot be written: the folder in its place is kept and
    // no temporary file is left beside it.
    GeneratorRun run;
    SetQuietMode(true);
    stdfs::create_directories(run.Page());
    EXPECT_FALSE(OutputCreator::Generate(true, run.model));
    EXPECT_TRUE(run.log.Contains("Error: could not create " + run.Page().string()));
    EXPECT_TRUE(stdfs::is_directory(run.Page()));
    EXPECT_EQ(std::distance(stdfs::directory_iterator(run.site), stdfs::directory_iterator()), 1);
  }
  {
    // A frameset whose content page cannot be written keeps the old frameset.
    GeneratorRun run;
    SetQuietMode(true);
    WriteBytes(run.Page(), "GOOD");
    run.model.settings.topFrame = "menu";
    run.model.settings.popupFrame = "content";
    stdfs::create_directories(run.site / "sitemap_content.htm");
    EXPECT_FALSE(OutputCreator::Generate(true, run.model));
    EXPECT_EQ(ReadBytes(run.Page()), "GOOD");
    EXPECT_TRUE(run.log.Contains("Error: could not create " + (run.site / "sitemap_content.htm").string()));
  }
}

TEST(GenerationRunTest, TemplatePagesGoThroughTheInsertion) {
  GeneratorRun run;
  MenuSettings& s = run.model.settings;
  s.templateText = "<html><body></body></html>";
  s.insertionPoint = -1;
  EXPECT_FALSE(OutputCreator::Generate(true, run.model));
  EXPECT_TRUE(run.log.Contains(
      "Error: Insertion point for the menu is undefined. In order to set the insertion point, go to the template "
      "window, change 'Item being set' to 'Insertion Point' and click anywhere within the HTML code."));
  EXPECT_FALSE(stdfs::exists(run.Page()));

  s.insertionPoint = 12;
  s.multipleObjects = 1;
  s.objectNumber = 3;
  EXPECT_TRUE(OutputCreator::Generate(true, run.model));
  EXPECT_EQ(run.backEnd.insertedMarker, "QUANDOR-TWS-3-CODE-");
  EXPECT_EQ(run.backEnd.insertedPage, run.Page().string());
  EXPECT_EQ(run.backEnd.insertedBody, FakeMenuCode());
}

// A bitmap menu that cannot go into its template fails before its item
// pictures are drawn, so nothing of it is left in the site.
TEST(GenerationRunTest, AMenuThatCannotGoIntoItsTemplateLeavesNoPictures) {
  DropDown d;
  WriteSampleBitmapScheme(d.box.program());
  UseBuiltProgramParts(d.box.program());
  MenuSettings& s = d.s;
  s.hasBitmapScheme = 1;
  s.skinName = "Sample";
  s.topGenerationMethod = 1;
  s.fontFaceLists[MenuSettings::LevelEntry(0, 1)] = {"DejaVu Sans"};
  SetQuietMode(true);
  const stdfs::path page = d.site / "index.html";
  const auto siteFiles = [&] {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::recursive_directory_iterator(d.site)) {
      names.push_back(stdfs::relative(entry.path(), d.site).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::string tagError =
      "Error: Cannot insert menu into the template file. The template file should contain a <body> tag.";
  const std::string pointError =
      "Error: Insertion point for the menu is undefined. In order to set the insertion point, go to the template "
      "window, change 'Item being set' to 'Insertion Point' and click anywhere within the HTML code.";
  struct Case {
    const char* what;
    const char* text;
    int point;
    bool readOnlyPage;
    std::string says;
  };
  for (const Case& c : {Case{"no body tag", "<html><p>no body</p></html>", 6, false, tagError},
                        Case{"no insertion point", "<html><body></body></html>", -1, false, pointError},
                        Case{"a page that cannot be written", "<html><body></body></html>", 12, true,
                             "Error: could not create " + page.string()}}) {
    SCOPED_TRACE(c.what);
    stdfs::remove_all(d.site);
    stdfs::create_directories(d.site);
    if (c.readOnlyPage) {
      WriteBytes(page, "GOOD");
      stdfs::permissions(page, stdfs::perms::owner_read | stdfs::perms::group_read | stdfs::perms::others_read);
    }
    s.templateText = c.text;
    s.insertionPoint = c.point;
    EXPECT_FALSE(OutputCreator::Generate(true, d.model));
    EXPECT_TRUE(d.log.Contains(c.says)) << ::testing::PrintToString(d.log.Lines());
    EXPECT_EQ(siteFiles(), c.readOnlyPage ? std::vector<std::string>{"index.html"} : std::vector<std::string>{});
    if (c.readOnlyPage) {
      EXPECT_EQ(ReadBytes(page), "GOOD");
    }
  }

  // The same menu with a template it fits draws its pictures.
  stdfs::remove_all(d.site);
  s.templateText = "<html><body></body></html>";
  s.insertionPoint = 12;
  ASSERT_TRUE(OutputCreator::Generate(true, d.model)) << ::testing::PrintToString(d.log.Lines());
  const std::vector<std::string> made = siteFiles();
  EXPECT_TRUE(std::any_of(made.begin(), made.end(),
                          [](const std::string& name) { return stdfs::path(name).extension() == ".png"; }))
      << ::testing::PrintToString(made);
}

TEST(PreviewTest, PreviewWritesIndexPageAndRestoresTheModel) {
  GeneratorRun run;
  MenuSettings& s = run.model.settings;
  s.includeKind = kIncludeColdFusion;
  s.scriptLanguage = 3;
  bool nestedResult = true;
  run.backEnd.during = [&] { nestedResult = OutputCreator::GeneratePreview(run.model); };

  ASSERT_TRUE(OutputCreator::GeneratePreview(run.model));
  EXPECT_FALSE(nestedResult);  // a second preview during the first does nothing
  EXPECT_EQ(run.backEnd.seenIncludeKind, kIncludeNone);
  EXPECT_EQ(s.includeKind, kIncludeColdFusion);
  EXPECT_EQ(s.scriptLanguage, 3);
  const std::string folder = GetPreviewFolder();
  EXPECT_EQ(stdfs::path(folder).filename(), "preview");
  // The process folder is made on the process's first preview, which need
  // not be this one.
  EXPECT_EQ(stdfs::path(folder).parent_path().parent_path().filename(), "Tarnwick Studio");
  EXPECT_TRUE(MatchesGolden(ReadBytes(stdfs::path(folder) / "index.htm"), "standalone-page.htm"));
  EXPECT_EQ(run.ui.Shown().size(), 0u);

  // A throwing writer leaves the model and the busy flag as they were.
  run.backEnd.during = [] { throw std::runtime_error("writer failed"); };
  EXPECT_THROW(OutputCreator::GeneratePreview(run.model), std::runtime_error);
  EXPECT_EQ(s.includeKind, kIncludeColdFusion);
  EXPECT_EQ(s.scriptLanguage, 3);
  run.backEnd.during = nullptr;
  EXPECT_TRUE(OutputCreator::GeneratePreview(run.model));

  // Renaming with deletion removes the old preview folder; unsafe names are refused.
  EXPECT_TRUE(SetPreviewFolderName("p2", true));
  EXPECT_FALSE(stdfs::exists(folder));
  EXPECT_FALSE(SetPreviewFolderName("../x", true));
  EXPECT_EQ(stdfs::path(GetPreviewFolder()).filename(), "p2");
  ResetPreviewFolderName();
  EXPECT_EQ(GetPreviewFolder(), folder);
  EXPECT_EQ(GetPreviewPageName(), "index.htm");
}

// A run killed while it generates leaves its work folder, its script define
// file and its preview folder; the next run removes them when it starts,
// whatever it goes on to do, and keeps those that a live run holds.
TEST(GenerationRunTest, TheNextRunRemovesWhatAKilledRunLeft) {
  GeneratorSandbox box;
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // As far as a generation gets before it is killed.
    static platform::fs::TempFolder work = CreateUniqueTempFolder(GetTempFolder());
    // The preview folder as a designer's process makes it.
    static platform::fs::TempFolder previews(platform::fs::PrivateTempRoot() / GetProductName(), "");
    stdfs::create_directories(previews.path() / "preview");
    const std::string made = work.path().string() + "\n" + GetTempFileName() + "\n" +
                             (previews.path() / "preview").string() + "\n";
    if (::write(pipe[1], made.data(), made.size()) != static_cast<ssize_t>(made.size())) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(pipe[1]);
  std::string made;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
    made.append(buffer, static_cast<std::size_t>(n));
    if (std::count(made.begin(), made.end(), '\n') == 3) break;
  }
  ::close(pipe[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::vector<stdfs::path> left;
  for (std::size_t start = 0, end; (end = made.find('\n', start)) != std::string::npos; start = end + 1) {
    left.emplace_back(made.substr(start, end - start));
  }
  ASSERT_EQ(left.size(), 3u);
  const stdfs::path preview = left[2].parent_path();  // the dead process's folder
  left[2] = preview;
  // A live run's work folder, as old as the others.
  const platform::fs::TempFolder live = CreateUniqueTempFolder(GetTempFolder());
  const auto old = std::chrono::system_clock::now() - std::chrono::minutes(11);
  for (const stdfs::path& path : {left[0], left[1], left[2], live.path()}) {
    ASSERT_TRUE(stdfs::exists(path)) << path;
    ASSERT_TRUE(platform::fs::SetModificationTime(path, old));
  }

  RemoveLeftoverTemporaries();
  for (const stdfs::path& path : left) EXPECT_FALSE(stdfs::exists(path)) << path;
  EXPECT_TRUE(stdfs::exists(live.path()));
}

}  // namespace
