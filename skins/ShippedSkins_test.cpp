/*
 * Runs the import of shipped skins against a real gallery database in a sandbox, fed from a small
 * program folder of scheme, picture and catalogue files. The tests rewrite those files between
 * imports, then check the count an import returns and what the gallery holds. The first four have
 * no shipped database, so the files are stored one by one; the last builds one, opens a user's
 * gallery from it and merges a second build into that gallery. The number that ends a WriteFile
 * call is the file's time, and a larger one stands for a newer file.
 */
#include "skins/ShippedSkins.h"

#include <gtest/gtest.h>

#include "platform/testing/Sandbox.h"
#include "skins/SchemeConverter.h"
#include "skins/SkinRepository.h"
#include "skins/SkinsTesting.h"
#include "skins/UserGallery.h"

namespace {

namespace fs = std::filesystem;
using namespace skins::testing;

// Tests tell these pictures apart by their width and height, so the pixels stay as a new image has
// them.
std::string Png(int width, int height) {
  std::string bytes;
  gfx::Image(width, height).Save(bytes, "image/png");
  return bytes;
}

// A program folder with two good schemes, their pictures and catalogue, and
// a damaged scheme.
fs::path ProgramFolder(const fs::path& program) {
    // The last number given to KvsBytes differs from scheme to scheme and from version to version,
    // so the stored bytes show which version the gallery holds.
    WriteFile(program / "Schemes" / "Plain.kvs", KvsBytes({false, "", 0, 0, 1}), 100);
    // Glossy is the bitmap scheme: its .kvs names GlossyBar, GlossyBar.sbs names Glossy\item.png,
    // and that picture lies below Graphics.
    WriteFile(program / "Schemes" / "Glossy.kvs", KvsBytes({true, "GlossyBar", 0, 0, 2}), 100);
    WriteFile(program / "Schemes" / "GlossyBar.sbs", "[BitmapPaths]\r\na=Glossy\\item.png\r\n", 100);
    WriteFile(program / "Graphics" / "Glossy" / "item.png", Png(2, 2), 100);
    // A bitmap scheme without its bitmap-scheme file.
    WriteFile(program / "Schemes" / "Broken.kvs", KvsBytes({true, "Gone", 0, 0, 3}), 100);
    WriteFile(program / "Snapshots" / "Plain.png", Png(30, 12), 100);
    WriteFile(program / "Snapshots" / "Glossy.png", Png(40, 10), 100);
    // Broken is named here so that the import tries it and reports it; a scheme that this list
    // leaves out is not stored.
    WriteFile(program / "kvsguid.tsv", "Plain.kvs\tPLAIN\nGlossy.kvs\tGLOSSY\nBroken.kvs\tBROKEN\n", 100);
    WriteFile(program / "kvstags.tsv", "Plain.kvs\tflat\nGlossy.kvs\tshiny\tblue\n", 100);
    // Each line ties a tag to a further one: shiny brings glossy and blue brings navy, so Glossy's
    // two tags become four.
    WriteFile(program / "kvstaggroups.tsv", "flat\tplain\nshiny\tglossy\nblue\tnavy\n", 100);
  return program;
}

class ShippedSkinsTest : public ::testing::Test {
 protected:

  // Makes a new ShippedSkins for each call, as a new start would, so what was seen last time has
  // to come from the gallery. Skipped names add up over the calls of one test.
  int Import() {
    return ShippedSkins(repository, program.string()).Import([this](const std::string& file, const std::string&) {
      skipped.push_back(file);
    });
  }

  // The order of the members matters: the program folder is made inside the sandbox and the
  // repository works in both, so the sandbox is built first and goes last.
  platform::testing::Sandbox sandbox;
  const fs::path program = ProgramFolder(sandbox.path() / "program");
  SkinRepository repository{(sandbox.path() / "data" / "skins").string(), {program.string()}};
  std::vector<std::string> skipped;
};

TEST_F(ShippedSkinsTest, FirstStartStoresEverySchemeWithCatalogueAndSnapshot) {
  EXPECT_EQ(Import(), 2);
  EXPECT_EQ(skipped, std::vector<std::string>{"Broken.kvs"});
  ASSERT_EQ(repository.Count(), 2);

  const Skin glossy = repository.Get("GLOSSY");
  EXPECT_EQ(glossy.name, "Glossy");
  EXPECT_EQ(glossy.components.size(), 3u);  // .kvs, .sbs and the picture
  EXPECT_EQ(glossy.tags, (std::set<std::string>{"blue", "glossy", "navy", "shiny"}));
  EXPECT_EQ(glossy.snapshot.GetWidth(), 40);
  EXPECT_EQ(glossy.snapshot.GetHeight(), 10);
  EXPECT_EQ(repository.Get("PLAIN").snapshot.GetWidth(), 30);
  // Both words must match, and Plain has neither.
  EXPECT_EQ(repository.Count("blue shiny"), 1);

  // The program folder is only read.
  EXPECT_FALSE(fs::exists(program / "Schemes" / "Preview"));
  EXPECT_EQ(SecondsOf(program / "Schemes" / "Plain.kvs"), 100);
}

TEST_F(ShippedSkinsTest, LaterStartsStoreOnlyWhatChanged) {
  ASSERT_EQ(Import(), 2);
  EXPECT_EQ(Import(), 0);  // nothing changed
  repository.AddTag("PLAIN", "mine");

  // A newer program brings a changed scheme, a new one and the picture of
  // one that had none.
  WriteFile(program / "Schemes" / "Plain.kvs", KvsBytes({false, "", 0, 0, 9}), 200);
  WriteFile(program / "Schemes" / "Fresh.kvs", KvsBytes({false, "", 1, 0, 4}), 200);
  // Fresh takes Broken's place in the catalogue. Plain and Fresh make the two skins stored; Glossy
  // is as it was.
  WriteFile(program / "kvsguid.tsv", "Plain.kvs\tPLAIN\nGlossy.kvs\tGLOSSY\nFresh.kvs\tFRESH\n", 200);
  EXPECT_EQ(Import(), 2);
  EXPECT_EQ(repository.Count(), 3);
  const Skin plain = repository.Get("PLAIN");
  EXPECT_EQ(SchemeConverter::ToScheme(plain).kvs.data, KvsBytes({false, "", 0, 0, 9}));
  EXPECT_TRUE(plain.tags.count("mine"));  // the user's own tags stay
  const Skin fresh = repository.Get(repository.FindGuidByComponent("Fresh.kvs"));
  EXPECT_TRUE(fresh.HasBlankSnapshot());

  // A new picture alone is enough to have its skin stored again, under the guid it already has.
  WriteFile(program / "Snapshots" / "Fresh.png", Png(20, 8), 300);
  EXPECT_EQ(Import(), 1);
  EXPECT_EQ(repository.Get(fresh.GetGuid()).snapshot.GetWidth(), 20);
}

TEST_F(ShippedSkinsTest, SchemesTheCatalogueDoesNotNameAreNotShipped) {
  // What a run put into a writable program folder (a skin written before a
  // generation, an older installation's import) is the user's, not ours.
  WriteFile(program / "Schemes" / "Imported.kvs", KvsBytes({false, "", 1, 0, 5}), 300);
  EXPECT_EQ(Import(), 2);
  EXPECT_EQ(repository.Count(), 2);
  EXPECT_EQ(repository.FindGuidByComponent("Imported.kvs"), "");
}

TEST_F(ShippedSkinsTest, AProgramFolderWithoutSchemesStoresNothing) {
  // The catalogue still names three schemes, but none of their files can be found.
  fs::remove_all(program / "Schemes");
  EXPECT_EQ(Import(), 0);
  EXPECT_FALSE(fs::exists(program / "Schemes"));
  EXPECT_EQ(ShippedSkins::SnapshotPath(program.string(), "../Plain"), "");
}

TEST_F(ShippedSkinsTest, ANewShippedDatabaseBringsItsChangesAndKeepsTheUsersOwn) {
  const std::string shipped = (program / "skins.db").string();
  EXPECT_EQ(ShippedSkins::MakeDatabase(program.string(), shipped, [](const std::string&, const std::string&) {}), 2);
  const fs::path mine = sandbox.path() / "data" / "mine";
  // The user has no gallery yet, so it starts from the shipped database and holds both skins
  // before any import has run.
  UserGallery gallery = UserGallery::Open(mine.string(), program.string());
  SkinRepository& user = *gallery.repository;
  ASSERT_EQ(user.Count(), 2);
  EXPECT_EQ(ShippedSkins(user, program.string()).Import(), 0);  // the copy is what shipped
  user.AddTag("PLAIN", "favorite");
  user.PutSkin(MakeSkin("MINE", "Mine", {{"Mine.kvs", KvsBytes({}), "application/x-kvs", 1}}));
  // The user's own newer version of a shipped scheme.
  Skin glossy = user.Get("GLOSSY");
  // The .kvs stands first because components come back in the order they were stored. Its time of
  // 500 is later than the 300 of the next shipped Glossy and its bytes differ, so the merge has to
  // leave this skin alone.
  glossy.components[0].data = KvsBytes({true, "GlossyBar", 1, 0, 77});
  glossy.components[0].timestamp = 500;
  user.PutSkin(glossy);

  // The next version of the program changes a scheme and a snapshot, adds a
  // scheme, and has an older change of the scheme the user changed.
  WriteFile(program / "Schemes" / "Plain.kvs", KvsBytes({false, "", 0, 0, 9}), 200);
  WriteFile(program / "Snapshots" / "Plain.png", Png(50, 12), 200);
  WriteFile(program / "Schemes" / "Fresh.kvs", KvsBytes({false, "", 1, 0, 4}), 200);
  WriteFile(program / "Schemes" / "Glossy.kvs", KvsBytes({true, "GlossyBar", 0, 0, 8}), 300);
  WriteFile(program / "kvsguid.tsv", "Plain.kvs\tPLAIN\nGlossy.kvs\tGLOSSY\nFresh.kvs\tFRESH\n", 200);
  WriteFile(program / "kvstags.tsv", "Plain.kvs\tflat\nGlossy.kvs\tshiny\tblue\nFresh.kvs\tblue\n", 200);
  EXPECT_EQ(ShippedSkins::MakeDatabase(program.string(), shipped, [](const std::string&, const std::string&) {}), 3);

  // Of the three shipped skins, Plain and Fresh are taken, and Glossy stays with the user's newer
  // file.
  EXPECT_EQ(ShippedSkins(user, program.string()).Import(), 2);
  EXPECT_EQ(user.Count(), 4);
  const Skin plain = user.Get("PLAIN");
  EXPECT_EQ(SchemeConverter::ToScheme(plain).kvs.data, KvsBytes({false, "", 0, 0, 9}));
  EXPECT_EQ(plain.snapshot.GetWidth(), 50);
  EXPECT_TRUE(plain.tags.count("favorite"));
  EXPECT_EQ(user.Get("FRESH").tags, (std::set<std::string>{"blue", "fresh", "navy"}));
  EXPECT_EQ(SchemeConverter::ToScheme(user.Get("GLOSSY")).kvs.data, KvsBytes({true, "GlossyBar", 1, 0, 77}));
  EXPECT_EQ(user.Get("MINE").name, "Mine");
  // The shipped Glossy still differs from the user's, yet a repeated import finds nothing to
  // store.
  EXPECT_EQ(ShippedSkins(user, program.string()).Import(), 0);
}

}  // namespace
