/*
 * Runs SchemeDiskMapper against real folders: the fixture tests lay out scheme files, then load,
 * save, walk or remove them and compare bytes, times and error texts. A bitmap scheme is a chain,
 * from the .kvs to the .sbs it names and on to the images listed under [BitmapPaths], so one bad
 * link is enough to fail a load. The last two tests need no disk and check ReadBitmapPaths and
 * SchemeAdapter on values in memory.
 */
#include "skins/SchemeDiskMapper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/Sandbox.h"
#include "skins/Skin.h"
#include "skins/SkinsTesting.h"

namespace {

namespace fs = std::filesystem;
using namespace skins::testing;

class SchemeDiskMapperTest : public ::testing::Test {
 protected:
  // Blue: a bitmap scheme whose .sbs names an image in a sub-folder (spelt in
  // another case on disk) and one beside it, and leaves a part out (an empty
  // name). Plain: a simple scheme.
  void WriteFixture(const fs::path& base) {
    // The last argument is the file's time in seconds. The five differ, so a time taken from the
    // wrong file would show.
    WriteFile(base / "Schemes" / "Blue.kvs", KvsBytes({true, "BlueBar", 1, 0, 0}), 1000);
    // sub\x.gif has to be found as Sub/X.GIF: the backslash separates folders, and the lookup on
    // disk ignores case.
    WriteFile(base / "Schemes" / "BlueBar.sbs",
              "[BitmapPaths]\r\nbg=sub\\x.gif\r\nTopLevelCloseHover=\r\nend=top.png\r\n", 1001);
    WriteFile(base / "Graphics" / "Sub" / "X.GIF", "GIF89a-x", 1002);
    WriteFile(base / "Graphics" / "top.png", "PNG-top", 1003);
    WriteFile(base / "Schemes" / "Plain.kvs", KvsBytes({false, "", 0, 1, 0}), 1004);
  }

  // Must stay declared before `older`, whose initialiser calls sandbox.path(): members are
  // initialised in declaration order.
  platform::testing::Sandbox sandbox;
  const fs::path older = sandbox.path() / "older";
};

TEST_F(SchemeDiskMapperTest, LoadsAndSavesBitmapSchemesByteForByte) {
  WriteFixture(older);
  const SchemeDiskMapper mapper(older.string());
  const Scheme blue = mapper.Load("Blue.kvs");
  EXPECT_EQ(blue.name, "Blue");
  EXPECT_EQ(blue.type, Scheme::kDropDown);
  EXPECT_EQ(blue.style, Scheme::kBitmap);
  EXPECT_EQ(blue.orientation, Scheme::kVertical);
  EXPECT_EQ(blue.kvs.kind, SchemeComponent::kKvs);
  EXPECT_EQ(blue.kvs.timestamp, 1000);
  EXPECT_EQ(blue.sbs.name, "BlueBar.sbs");
  // The .sbs has three keys but gives two images, as the empty name of TopLevelCloseHover is
  // passed over.
  ASSERT_EQ(blue.images.size(), 2u);
  // The image keeps the spelling of the .sbs, not that of the disk, and this name decides where
  // Save writes it below.
  EXPECT_EQ(blue.images.begin()->name, "sub\\x.gif");
  EXPECT_EQ(blue.images.begin()->data, "GIF89a-x");
  EXPECT_EQ(blue.images.begin()->kind, SchemeComponent::kImage);

  const Scheme plain = mapper.Load("Plain.kvs");
  EXPECT_EQ(plain.type, Scheme::kTree);
  EXPECT_EQ(plain.style, Scheme::kSimple);
  EXPECT_TRUE(plain.sbs.name.empty());

  // Into a base folder that does not exist yet.
  const fs::path fresh = sandbox.path() / "program";
  const SchemeDiskMapper target(fresh.string());
  target.Save(blue, false);
  // Each pair is the source file and the place its copy must have. Only the GIF moves: Save
  // follows the .sbs spelling, so Sub/X.GIF comes out as sub/x.gif.
  for (const auto& [from, to] : {std::pair{"Schemes/Blue.kvs", "Schemes/Blue.kvs"},
                                 std::pair{"Schemes/BlueBar.sbs", "Schemes/BlueBar.sbs"},
                                 std::pair{"Graphics/Sub/X.GIF", "Graphics/sub/x.gif"},
                                 std::pair{"Graphics/top.png", "Graphics/top.png"}}) {
    SCOPED_TRACE(to);
    EXPECT_EQ(ReadBytes(fresh / to), ReadBytes(older / from));
    EXPECT_EQ(SecondsOf(fresh / to), SecondsOf(older / from));
  }
  EXPECT_EQ(target.Load("Blue.kvs"), blue);

  // Without overwrite nothing existing is touched; with it, every file is.
  Scheme changed = blue;
  // Both bytes and time change, so either save can be recognised: time 1000 must survive the first
  // call, and 5000 must replace it in the second.
  changed.kvs.data = KvsBytes({true, "BlueBar", 0, 0, 250});
  changed.kvs.timestamp = 5000;
  target.Save(changed, false);
  EXPECT_EQ(ReadBytes(fresh / "Schemes/Blue.kvs"), blue.kvs.data);
  EXPECT_EQ(SecondsOf(fresh / "Schemes/Blue.kvs"), 1000);
  target.Save(changed, true);
  EXPECT_EQ(ReadBytes(fresh / "Schemes/Blue.kvs"), changed.kvs.data);
  EXPECT_EQ(SecondsOf(fresh / "Schemes/Blue.kvs"), 5000);
}

TEST_F(SchemeDiskMapperTest, LoadFailuresNameTheFileAndTheReason) {
  WriteFixture(older);
  const SchemeDiskMapper mapper(older.string());
  const std::string schemes = (older / "Schemes").string();
  // The explicit length keeps the NUL bytes; built from the bare literal, the string would end
  // after its first byte.
  WriteFile(older / "Schemes" / "short.kvs", std::string("\x02\0\0", 3), 1);
  WriteFile(older / "Schemes" / "one.kvs", std::string("\x01\0\0\0", 4), 1);
  // The content is a valid scheme, so only the upper-case extension can be the reason for the
  // refusal.
  WriteFile(older / "Schemes" / "UPPER.KVS", KvsBytes({}), 1);
  // The first 40 bytes of a valid file: the start is accepted and the reader fails later, which is
  // why this case expects a second line from Kvs.
  WriteFile(older / "Schemes" / "cut.kvs", KvsBytes({}).substr(0, 40), 1);
  WriteFile(older / "Schemes" / "Lost.kvs", KvsBytes({true, "Lost", 0, 0, 0}), 1);
  WriteFile(older / "Schemes" / "Lost.sbs", "[BitmapPaths]\r\na=missing.gif\r\n", 1);
  // The .sbs beside it is in order; the fault sits one step further, in an image name that climbs
  // out of Graphics.
  WriteFile(older / "Schemes" / "Evil.kvs", KvsBytes({true, "Evil", 0, 0, 0}), 1);
  WriteFile(older / "Schemes" / "Evil.sbs", "[BitmapPaths]\r\na=..\\..\\secret.gif\r\n", 1);
  // No .sbs is written for this one, yet the expected reason is the invalid name and not a missing
  // file: the name is checked before the disk is looked at.
  WriteFile(older / "Schemes" / "Outside.kvs", KvsBytes({true, "../Outside", 0, 0, 0}), 1);
  // Links in a skin folder someone sent: to a file and a folder outside it,
  // and a scheme file that is a link to another scheme file of the folder.
  WriteFile(sandbox.path() / "private" / "secret.gif", "GIF89a-secret", 1);
  WriteFile(older / "Schemes" / "Linked.kvs", KvsBytes({true, "Linked", 0, 0, 0}), 1);
  WriteFile(older / "Schemes" / "Linked.sbs", "[BitmapPaths]\r\na=linked.gif\r\n", 1);
  // Here the image itself is the link. In the next scheme the image is an ordinary file reached
  // through a linked folder, which needs a different check and gives a different reason.
  fs::create_symlink(sandbox.path() / "private" / "secret.gif", older / "Graphics" / "linked.gif");
  WriteFile(older / "Schemes" / "Through.kvs", KvsBytes({true, "Through", 0, 0, 0}), 1);
  WriteFile(older / "Schemes" / "Through.sbs", "[BitmapPaths]\r\na=private/secret.gif\r\n", 1);
  fs::create_directory_symlink(sandbox.path() / "private", older / "Graphics" / "private");
  // Its target is a good scheme in the same folder, so the link is refused for being a link,
  // wherever it leads.
  fs::create_symlink(older / "Schemes" / "Blue.kvs", older / "Schemes" / "Alias.kvs");

  struct Case {
    const char* name;
    std::string error;
  };
  // The texts are compared whole. A name refused as it stands is quoted as written in the scheme,
  // such as ..\..\secret.gif, while a component that was looked up is quoted with its full path.
  const Case cases[] = {
      {"none.kvs", "SchemeDiskMapper: unable to load scheme \"" + schemes + "/none.kvs\", file does not exist"},
      {"short.kvs", "SchemeDiskMapper: unable to load scheme \"" + schemes + "/short.kvs\", file is not supported"},
      {"one.kvs", "SchemeDiskMapper: unable to load scheme \"" + schemes + "/one.kvs\", file is not supported"},
      {"UPPER.KVS", "SchemeDiskMapper: unable to load scheme \"" + schemes + "/UPPER.KVS\", file is not supported"},
      // The head of a scheme is no scheme with default looks.
      {"cut.kvs", "SchemeDiskMapper: unable to load scheme \"" + schemes +
                      "/cut.kvs\", file is not supported\nKvs: unable to load .kvs file, the file is cut short"},
      {"Lost.kvs", "SchemeDiskMapper: unable to load scheme component \"" + (older / "Graphics").string() +
                       "/missing.gif\", file does not exist"},
      {"Evil.kvs", "SchemeDiskMapper: unable to load scheme component \"..\\..\\secret.gif\", invalid file name"},
      {"Outside.kvs", "SchemeDiskMapper: unable to load scheme component \"../Outside.sbs\", invalid file name"},
      {"Linked.kvs", "SchemeDiskMapper: unable to load scheme component \"" + (older / "Graphics").string() +
                         "/linked.gif\", file is a symbolic link"},
      {"Through.kvs", "SchemeDiskMapper: unable to load scheme component \"" + (older / "Graphics").string() +
                          "/private/secret.gif\", file lies outside the scheme's folder"},
      {"Alias.kvs", "SchemeDiskMapper: unable to load scheme component \"" + schemes +
                        "/Alias.kvs\", file is a symbolic link"},
      {"../older/Schemes/Blue.kvs", "SchemeDiskMapper: unable to load scheme \"" + schemes +
                                        "/../older/Schemes/Blue.kvs\", invalid file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf([&] { mapper.Load(c.name); }), c.error);
  }
  // The extension is matched with its case, but on the requested name only: Blue's image loads
  // from X.GIF because its .sbs asks for x.gif.
  for (const char* name : {"x.GIF", "x.bmp"}) {
    // `name + 1` steps over the one-letter stem, so "x.GIF" gives ".GIF"; a longer stem would
    // break this.
    EXPECT_EQ(ErrorOf([&] { mapper.LoadComponent(name); }),
              std::string("SchemeDiskMapper: unable to load scheme component \"") + name +
                  "\", unknown component type: " + (name + 1));
  }
}

TEST_F(SchemeDiskMapperTest, SaveReportsWhatStoppedIt) {
  const SchemeDiskMapper mapper(older.string());
  Scheme scheme;
  // A name without data is what makes the scheme invalid. The cause follows the outer message on a
  // line of its own.
  scheme.kvs.name = "Empty.kvs";
  EXPECT_EQ(ErrorOf([&] { mapper.Save(scheme, true); }),
            "SchemeDiskMapper: unable to save scheme \"Empty.kvs\"\nSchemeDiskMapper: invalid scheme");

  // With valid .kvs bytes the scheme gets past the failure above.
  scheme.kvs.data = KvsBytes({});
  scheme.style = Scheme::kBitmap;
  scheme.images.insert({"..\\escape.gif", "GIF", SchemeComponent::kImage, 1});
  EXPECT_NE(ErrorOf([&] { mapper.Save(scheme, true); }).find("unable to save scheme \"Empty.kvs\""),
            std::string::npos);
  // Taken from Graphics, ..\escape.gif would land directly in the base folder, so that is where to
  // look for a stray file.
  EXPECT_FALSE(fs::exists(older / "escape.gif"));

  // A file where the graphics sub-folder must go.
  scheme.images = {{"blocked\\x.gif", "GIF", SchemeComponent::kImage, 1}};
  WriteFile(older / "Graphics" / "blocked", "a file", 1);
  EXPECT_NE(ErrorOf([&] { mapper.Save(scheme, true); }), "no error");
}

TEST_F(SchemeDiskMapperTest, WalksSupportedSchemesOnceInNameOrder) {
  const fs::path base = sandbox.path() / "walk";
  {
    SchemeDiskMapper onlySbs(base.string());
    WriteFile(base / "Schemes" / "a.sbs", "[BitmapPaths]\r\n", 1);
    // The file was added after the mapper was made, so the walk is started over before asking. A
    // .sbs alone is no scheme.
    onlySbs.Reset();
    EXPECT_FALSE(onlySbs.Next());
  }
  // Written out of order on purpose, so that the a, b, c below can't come from the order of
  // creation.
  for (const char* name : {"c.kvs", "a.kvs", "b.kvs"}) WriteFile(base / "Schemes" / name, KvsBytes({}), 1);
  // Sorts between b.kvs and c.kvs, so the walk has to step over an unsupported file midway and
  // still reach c.
  WriteFile(base / "Schemes" / "bad.kvs", "xx", 1);
  // A folder may carry the extension too; it must not be taken for a scheme.
  fs::create_directories(base / "Schemes" / "folder.kvs");
  SchemeDiskMapper mapper(base.string());
  std::vector<std::string> seen;
  while (mapper.Next()) seen.push_back(mapper.Current().name);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
  // Asking again after the end stays false; only Reset starts the walk over, at "a".
  EXPECT_FALSE(mapper.Next());
  mapper.Reset();
  ASSERT_TRUE(mapper.Next());
  EXPECT_EQ(mapper.Current().name, "a");
}

TEST_F(SchemeDiskMapperTest, RemoveDeletesTheSchemesFilesAndNeverFails) {
  WriteFixture(older);
  const SchemeDiskMapper mapper(older.string());
  // Neither this missing file nor the path out of the folder in the next call may throw; an
  // exception would fail the test.
  mapper.Remove("none.kvs");
  mapper.Remove("../../x.kvs");
  // Only the .kvs is named, so the other three files have to be found through its contents,
  // including Sub/X.GIF by way of sub\x.gif.
  mapper.Remove("Blue.kvs");
  for (const char* gone : {"Schemes/Blue.kvs", "Schemes/BlueBar.sbs", "Graphics/Sub/X.GIF", "Graphics/top.png"}) {
    EXPECT_FALSE(fs::exists(older / gone)) << gone;
  }
  EXPECT_TRUE(fs::exists(older / "Schemes/Plain.kvs"));

  // A scheme whose picture lies through a folder link elsewhere: nothing
  // there is deleted.
  WriteFile(sandbox.path() / "photos" / "holiday.png", "PNG-holiday", 1);
  fs::create_directory_symlink(sandbox.path() / "photos", older / "Graphics" / "photos");
  WriteFile(older / "Schemes" / "Thief.kvs", KvsBytes({true, "Thief", 0, 0, 0}), 1);
  WriteFile(older / "Schemes" / "Thief.sbs", "[BitmapPaths]\r\na=photos/holiday.png\r\n", 1);
  mapper.Remove("Thief.kvs");
  // Only the picture behind the link is checked; what becomes of Thief's own two files is left
  // open here.
  EXPECT_TRUE(fs::exists(sandbox.path() / "photos" / "holiday.png"));
}

TEST_F(SchemeDiskMapperTest, BaseFolderIsMadeWithItsSchemeFolders) {
  EXPECT_EQ(ErrorOf([] { SchemeDiskMapper(""); }), "SchemeDiskMapper: invalid base directory");
  // Neither "a" nor "b" exists yet, so the constructor has to make the parent folders as well.
  const fs::path base = sandbox.path() / "a" / "b";
  const SchemeDiskMapper mapper(base.string());
  EXPECT_TRUE(fs::is_directory(base / "Schemes"));
  EXPECT_TRUE(fs::is_directory(base / "Graphics"));

  // Folders spelt in another case are taken as they are.
  fs::create_directories(sandbox.path() / "c" / "schemes");
  const SchemeDiskMapper lower((sandbox.path() / "c").string());
  EXPECT_EQ(lower.GetSchemesFolder(), (sandbox.path() / "c" / "schemes").string());
  // Holds only where the file system tells case apart; elsewhere "Schemes" would find the folder
  // "schemes".
  EXPECT_FALSE(fs::exists(sandbox.path() / "c" / "Schemes"));
}

// The names of a scheme's pictures, as loading, checking and copying a skin
// read them: a stranger's scheme may repeat one long name on every line.
TEST(SchemeDiskMapperReadTest, BitmapPathsGiveEachPictureNameOnce) {
  const std::string longName(200, 'n');
  std::string repeated = "[BitmapPaths]\r\na=" + longName + "\r\n";
  // Even rounds repeat key "a" as "A", whose value must be ignored; odd rounds add a new key with
  // the same long name. The text grows past two million characters, yet one name must come out.
  for (int i = 0; i < 20000; ++i) {
    repeated += i % 2 == 0 ? std::string("A=other\r\n") : "b" + std::to_string(i) + "=" + longName + "\r\n";
  }
  struct Case {
    const char* what;
    std::string sbs;
    std::vector<std::string> want;
  };
  // Keys are compared without case, so K repeats k, but names with case, so x.gif and X.gif are
  // two. Empty names are kept here and passed over only when the images are loaded.
  const Case cases[] = {
      {"file order, empty names kept", "[BitmapPaths]\r\nz=b.gif\r\nTopLevelClose=\r\na=sub\\a.gif\r\n",
       {"b.gif", "", "sub\\a.gif"}},
      {"a key named twice reads its first value", "[BitmapPaths]\r\nk=first.gif\r\nK=second.gif\r\n",
       {"first.gif"}},
      {"one name under two keys", "[BitmapPaths]\r\na=x.gif\r\nb=y.gif\r\nc=x.gif\r\nd=X.gif\r\n",
       {"x.gif", "y.gif", "X.gif"}},
      {"other sections left alone", "[Other]\r\na=o.gif\r\n[BitmapPaths]\r\na=p.gif\r\n", {"p.gif"}},
      {"one long name on every line", repeated, {longName}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SchemeDiskMapper::ReadBitmapPaths(c.sbs), c.want);
  }
}

TEST(SchemeAdapterTest, FindsTheFirstComponentOfEachType) {
  Skin skin;
  skin.components = {{"a.gif", "g", "image/gif", 0}, {"x.kvs", "k", "application/x-kvs", 0},
                     {"y.kvs", "k", "application/x-kvs", 0}};
  // Made once and asked again after the components are cleared: the adapter reads the skin as it
  // is at each call, so the skin must outlive it.
  const SchemeAdapter adapter(skin);
  EXPECT_EQ(adapter.GetKvs().name, "x.kvs");
  EXPECT_EQ(ErrorOf([&] { adapter.GetSbs(); }), "SchemeAdapter: unable to access sbs component");
  skin.components.clear();
  EXPECT_EQ(ErrorOf([&] { adapter.GetKvs(); }), "SchemeAdapter: unable to access kvs component");
}

}  // namespace
