#include "skins/OutputDriver.h"

#include <gtest/gtest.h>

#include <ctime>

#include "document/MenuDocument.h"
#include "document/ProgramFolder.h"
#include "document/RegistryKey.h"
#include "generator/GenerationLog.h"
#include "platform/fs/Files.h"
#include "platform/graphics/Png.h"
#include "platform/graphics/Surface.h"
#include "platform/testing/Sandbox.h"
#include "skins/SkinRepository.h"
#include "skins/SkinsTesting.h"

namespace {

namespace fs = std::filesystem;
using namespace skins::testing;

// A one-pixel GIF whose colour is `shade` grey: the skins' pictures must be
// pictures the plug-in can draw.
std::string TinyGif(char shade) {
  std::string gif("GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xFF\xFF\xFF\x2C\0\0\0\0\x01\0\x01\0\0\x02\x02\x4C\x01\0\x3B", 35);
  gif[13] = gif[14] = gif[15] = shade;
  return gif;
}

class OutputDriverTest : public ::testing::Test {
 protected:
  OutputDriverTest() {
    const RegistryKey key("HKEY_CURRENT_USER\\Software\\Quandor\\TarnwickStudio\\Settings");
    key.Create();
    RegistryKey::Value(key, "ProgramPath") = older.string();
    repository.PutSkin(MakeSkin(SkinRepository::kDefaultGuid, "Default",
                                {{"Default.kvs", KvsBytes({false, "", 0, 0, 111}), "application/x-kvs", 1}}));
    repository.PutSkin(MakeSkin("BAR", "Bar", {{"Bar.kvs", KvsBytes({true, "Bar", 0, 0, 5}), "application/x-kvs", 1000},
                                               {"Bar.sbs", "[BitmapPaths]\r\nb=sub\\a.gif\r\n", "application/x-sbs", 1001},
                                               {"sub\\a.gif", TinyGif('a'), "image/gif", 1002}}));
    missing = driver.SkinMissing.connect([this](const std::string& name) {
      missingSkins.push_back(name);
      fadeTimeWhenTold = document.GetModel().settings.fadeTime;
    });
  }

  // Puts a bitmap skin of that .sbs name on the document without storing it.
  void UseBitmapSkin(const std::string& sbs) {
    applier.Apply(MakeSkin("X", "X", {{"X.kvs", KvsBytes({true, sbs, 0, 0, 7}), "application/x-kvs", 1}}));
  }

  platform::testing::Sandbox sandbox;
  const fs::path older = sandbox.path() / "older";
  const fs::path base = sandbox.path() / "program";
  SkinRepository repository{(sandbox.path() / "skins").string(), {EmptyCatalogue(base).string()}};
  Menu::Document document;
  SkinApplier applier{document, repository};
  OutputDriver driver{document, repository, base.string()};
  std::vector<std::string> missingSkins;
  std::int32_t fadeTimeWhenTold = -1;  // what the document held when the loss was told
  boost::signals2::scoped_connection missing;
};

TEST_F(OutputDriverTest, WritesABitmapSkinFromTheDatabase) {
  WriteFile(base / "Graphics" / "sub" / "a.gif", "stale", 1);
  // A document names its skin in any case.
  UseBitmapSkin("bAR");
  driver.SaveDocumentSkin();
  EXPECT_EQ(ReadBytes(base / "Schemes" / "Bar.kvs"), KvsBytes({true, "Bar", 0, 0, 5}));
  EXPECT_EQ(SecondsOf(base / "Schemes" / "Bar.kvs"), 1000);
  EXPECT_EQ(ReadBytes(base / "Schemes" / "Bar.sbs"), "[BitmapPaths]\r\nb=sub\\a.gif\r\n");
  EXPECT_EQ(ReadBytes(base / "Graphics" / "sub" / "a.gif"), TinyGif('a'));
  EXPECT_EQ(SecondsOf(base / "Graphics" / "sub" / "a.gif"), 1002);
  EXPECT_TRUE(missingSkins.empty());
  EXPECT_EQ(document.GetModel().settings.fadeTime, 7);  // the document keeps its skin
}

TEST_F(OutputDriverTest, CopiesASkinTheDatabaseLacksFromTheOlderInstallation) {
  // An empty name is a part the scheme leaves out, here as in every check.
  for (const std::string sbs : {"[BitmapPaths]\r\nx=Parts\\o.gif\r\n",
                                "[BitmapPaths]\r\nx=Parts\\o.gif\r\nTopLevelClose=\r\nTopLevelCloseHover=\r\n"}) {
    SCOPED_TRACE(sbs);
    WriteFile(older / "schemes" / "Old.sbs", sbs, 1);
    WriteFile(older / "Graphics" / "parts" / "O.GIF", TinyGif('o'), 1);
    WriteFile(base / "Schemes" / "Old.sbs", "stale", 1);
    UseBitmapSkin("Old");
    driver.SaveDocumentSkin();
    EXPECT_EQ(ReadBytes(base / "Schemes" / "Old.sbs"), sbs);
    EXPECT_EQ(ReadBytes(base / "Graphics" / "Parts" / "o.gif"), TinyGif('o'));
    EXPECT_TRUE(missingSkins.empty());
    EXPECT_TRUE(document.HasSbs());
  }
}

TEST_F(OutputDriverTest, FallsBackToTheDefaultSkinWhenTheSkinCannotBeWritten) {
  WriteFile(older / "Schemes" / "Escape.sbs", "[BitmapPaths]\r\nx=..\\..\\outside.gif\r\n", 1);
  WriteFile(sandbox.path() / "outside.gif", "GIF", 1);
  // A picture of the older installation that is a link to a file elsewhere.
  WriteFile(older / "Schemes" / "Linked.sbs", "[BitmapPaths]\r\nx=linked.gif\r\n", 1);
  fs::create_directories(older / "Graphics");
  fs::create_symlink(sandbox.path() / "outside.gif", older / "Graphics" / "linked.gif");
  for (const char* sbs : {"Missing", "Escape", "Linked"}) {
    SCOPED_TRACE(sbs);
    missingSkins.clear();
    UseBitmapSkin(sbs);
    driver.SaveDocumentSkin();
    EXPECT_EQ(missingSkins, std::vector<std::string>{sbs});
    EXPECT_FALSE(document.HasSbs());
    EXPECT_EQ(document.GetModel().settings.fadeTime, 111);
    // Those told see the default skin's settings already, to show them.
    EXPECT_EQ(fadeTimeWhenTold, 111);
  }
  EXPECT_FALSE(fs::exists(base / "outside.gif"));
  EXPECT_FALSE(fs::exists(base / "Graphics" / "linked.gif"));

  // A picture the .sbs names that is missing, that claims more pixels than
  // any picture may have or than the plug-in decodes, or that the plug-in
  // cannot read, makes the skin unusable all the same, and the log says why,
  // naming the file.
  std::string bomb;  // 74 bytes claiming 65535 x 65535 pixels
  ASSERT_TRUE(platform::fs::ReadFile(std::string(VELLIARD_SOURCE_DIR) + "/testdata/pictures/bomb-65535.png", bomb));
  repository.PutSkin(MakeSkin("BOMB", "Bomb", {{"Bomb.kvs", KvsBytes({true, "Bomb", 0, 0, 5}), "application/x-kvs", 1},
                                                {"Bomb.sbs", "[BitmapPaths]\r\nb=bomb.png\r\n", "application/x-sbs", 1},
                                                {"bomb.png", bomb, "image/png", 1}}));
  const std::string claiming("GIF89a\x01\x18\x01\x10\x80\0\0\0\0\0\xFF\xFF\xFF\x21\xF9\x04\0\0\0\0\0"
                             "\x2C\0\0\0\0\x01\x18\x01\x10\0\x02\x02\x4C\x01\0\x3B",
                             43);  // 6145 x 4097
  const std::string ico("\0\0\1\0\1\0\x10\x10\0\0\1\0\x20\0", 14);
  // A header the size check reads over pixels that are cut, or of a depth
  // (7 bits) no decoder reads: only decoding tells.
  const std::string cut = platform::graphics::EncodePng(platform::graphics::Surface(8, 8)).substr(0, 40);
  const std::string odd(std::string("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x07\0", 30) +
                            std::string(24, '\0') + std::string("\xFF\0\0\0", 4));
  for (const auto& [name, picture] : {std::pair<std::string, std::string>{"Claim", claiming}, {"Ico", ico},
                                      {"Svg", "<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'/>"},
                                      {"Cut", cut}, {"Odd", odd}}) {
    repository.PutSkin(MakeSkin(name, name,
                                {{name + ".kvs", KvsBytes({true, name, 0, 0, 5}), "application/x-kvs", 1},
                                 {name + ".sbs", "[BitmapPaths]\r\nb=" + name + ".gif\r\n", "application/x-sbs", 1},
                                 {name + ".gif", picture, "image/gif", 1}}));
  }
  repository.PutSkin(MakeSkin("HOLE", "Hole", {{"Hole.kvs", KvsBytes({true, "Hole", 0, 0, 5}), "application/x-kvs", 1},
                                                {"Hole.sbs", "[BitmapPaths]\r\nb=\r\nc=hole.png\r\n", "application/x-sbs", 1}}));
  RecordingGenerationLog log;
  ScopedGenerationLog scopedLog(log);
  struct Case {
    const char* sbs;
    std::string reason;
  };
  for (const Case& c : {Case{"Bomb", "its size 65535x65535 is above the limit"},
                        Case{"Hole", "missing picture \"" + (base / "Graphics" / "hole.png").string() + "\""},
                        Case{"Claim", "\"" + (base / "Graphics" / "Claim.gif").string() + "\", its size 6145x4097"},
                        Case{"Ico", "unable to load image \"" + (base / "Graphics" / "Ico.gif").string() +
                                        "\", damaged header"},
                        Case{"Cut", "unable to load image \"" + (base / "Graphics" / "Cut.gif").string() + "\""},
                        Case{"Odd", "unable to load image \"" + (base / "Graphics" / "Odd.gif").string() + "\""},
                        Case{"Svg", "unknown image format in \"" + (base / "Graphics" / "Svg.gif").string() + "\""}}) {
    SCOPED_TRACE(c.sbs);
    missingSkins.clear();
    UseBitmapSkin(c.sbs);
    driver.SaveDocumentSkin();
    EXPECT_EQ(missingSkins, std::vector<std::string>{c.sbs});
    EXPECT_FALSE(document.HasSbs());
    const std::string line = log.Lines().empty() ? std::string() : log.Lines().back();
    EXPECT_EQ(line.rfind("Error: unable to use the skin \"" + std::string(c.sbs) + "\", ", 0), 0u) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
  }

  // A simple skin writes nothing at all.
  fs::remove_all(base / "Schemes");
  driver.SaveDocumentSkin();
  EXPECT_FALSE(fs::exists(base / "Schemes"));
}

TEST_F(OutputDriverTest, GeneratesWithTheProgramFolderPointedAtTheBase) {
  const fs::path site = sandbox.path() / "site";
  WriteFile(sandbox.path() / "handover.ini", "[Output]\r\nOutputDir=" + site.string() + "\r\nOutputName=menu.htm\r\n", 1);
  document.ImportSettings((sandbox.path() / "handover.ini").string());
  document.New();
  UseBitmapSkin("Bar");
  // The bar needs the image plug-in, which this base folder lacks, so the
  // run's result is not the point here: the skin's files were written first.
  driver.Generate();
  EXPECT_TRUE(fs::exists(base / "Schemes" / "Bar.sbs"));
  EXPECT_EQ(GetProgramPath(), older.string());

  // With the runtime files beside it, the default skin's menu is complete.
  fs::create_directory_symlink(fs::path(VELLIARD_BIN_DIR) / "scripts", base / "scripts");
  for (const auto& entry : fs::directory_iterator(fs::path(VELLIARD_BIN_DIR) / "Graphics")) {
    if (entry.is_regular_file()) fs::copy_file(entry.path(), base / "Graphics" / entry.path().filename());
  }
  applier.ApplyDefault();
  EXPECT_TRUE(driver.Generate());
  EXPECT_TRUE(fs::exists(site / "menu.htm"));

  const long long before = std::time(nullptr);
  const std::string first = driver.GeneratePreview();
  const std::string second = driver.GeneratePreview();
  const long long after = std::time(nullptr);
  ASSERT_FALSE(second.empty());
  EXPECT_TRUE(fs::exists(second));
  const fs::path folder = fs::path(second).parent_path();
  EXPECT_EQ(fs::path(second).filename(), "index.htm");
  const long long named = std::stoll(folder.filename().string());
  EXPECT_GE(named, before);
  EXPECT_LE(named, after);
  if (first != second) {
    EXPECT_FALSE(fs::exists(fs::path(first).parent_path()));  // the earlier one is gone
  }
  EXPECT_EQ(GetProgramPath(), older.string());
}

}  // namespace
