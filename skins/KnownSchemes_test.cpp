/*
 * Writes small catalogues into a sandbox folder, imports them into a fresh skin database and reads
 * the result back through the mapper. The tests cover tag groups, repeated imports, the end of
 * reading at a full catalogue, and files that must leave no rows behind.
 */
#include "skins/KnownSchemes.h"

#include <gtest/gtest.h>

#include "platform/sqlite/Sqlite3x.h"
#include "platform/testing/Sandbox.h"
#include "skins/SkinDatabaseMapper.h"
#include "skins/SkinsTesting.h"

namespace {

namespace fs = std::filesystem;

class KnownSchemesTest : public ::testing::Test {
 protected:
  // Replaces the files of an earlier call, so one test can import several catalogues into the same
  // database.
  void Catalogue(const std::string& guids, const std::string& tags, const std::string& groups) {
    fs::create_directories(folder);
    platform::fs::WriteFileAtomic(folder / "kvsguid.tsv", guids);
    platform::fs::WriteFileAtomic(folder / "kvstags.tsv", tags);
    platform::fs::WriteFileAtomic(folder / "kvstaggroups.tsv", groups);
  }
  std::string ImportError(const std::vector<std::string>& folders) {
    try {
      KnownSchemes(db, folders).Import();
    } catch (const std::exception& e) {
      return e.what();
    }
    // Returned as text, so that an import that wrongly succeeds shows up in the comparison.
    return "no error";
  }

  // Declared first because the folder and the database take their paths from it; members are
  // destroyed in reverse, so the database goes before the sandbox.
  platform::testing::Sandbox sandbox;
  const fs::path folder = sandbox.path() / "program";
  SkinDatabaseMapper db{(sandbox.path() / "skins").string()};
};

TEST_F(KnownSchemesTest, RegistersGuidsAndExpandsTagsThroughGroups) {
  Catalogue("Blue.kvs\tG-BLUE\r\nPlain.kvs\tG-PLAIN\r\n", "Blue.kvs\tblue\r\nBlue.kvs\tglossy\r\nPlain.kvs\tgrey\r\n",
            "blue\tazure\r\n");
  const fs::path empty = sandbox.path() / "empty";
  fs::create_directories(empty);
  // The first folder holding the catalogue is taken.
  EXPECT_TRUE(KnownSchemes(db, {empty.string(), folder.string()}).Import());
  EXPECT_EQ(db.FindGuidByComponentOrKnownScheme("Blue.kvs"), "G-BLUE");
  EXPECT_EQ(db.GetKnownSchemeTags("Blue.kvs"), (std::set<std::string>{"azure", "blue"}));
  EXPECT_TRUE(db.GetKnownSchemeTags("Plain.kvs").empty());  // "grey" stands in no group
  // Plain.kvs counts although none of its tags survived.
  EXPECT_EQ(db.CountKnownSchemes(), 2);

  // A skin stored later under the catalogue's guid takes over its id and tags.
  db.PutSkin(skins::testing::MakeSkin("G-BLUE", "Blue", {{"Blue.kvs", "k", "application/x-kvs", 1}}));
  EXPECT_TRUE(db.HasTag("G-BLUE", "azure"));

  // Importing again adds what is missing and keeps what is there.
  Catalogue("Blue.kvs\tG-BLUE\nRed.kvs\tG-RED\n", "", "");
  // Two schemes are below the limit, so the files are read again. Plain.kvs is gone from them but
  // stays registered, which makes three with Red.kvs. Empty tag and group files have no lines and
  // are accepted.
  EXPECT_TRUE(KnownSchemes(db, {folder.string()}).Import());
  EXPECT_EQ(db.CountKnownSchemes(), 3);
  EXPECT_EQ(db.GetKnownSchemeTags("Blue.kvs"), (std::set<std::string>{"azure", "blue"}));
}

TEST_F(KnownSchemesTest, StopsReadingOnceTheWholeCatalogueIsThere) {
  // Exactly as many different names as the limit, to test the boundary itself.
  std::string guids;
  for (int i = 0; i < KnownSchemes::kCatalogueSize; ++i) {
    guids += "s" + std::to_string(i) + ".kvs\tG" + std::to_string(i) + "\n";
  }
  Catalogue(guids, "", "");
  EXPECT_TRUE(KnownSchemes(db, {folder.string()}).Import());
  EXPECT_EQ(db.CountKnownSchemes(), 820);
  // The files are not even looked at any more.
  fs::remove_all(folder);
  // Reading would now fail with "required files not found", so a plain false shows that the count
  // is checked first.
  EXPECT_FALSE(KnownSchemes(db, {folder.string()}).Import());
}

TEST_F(KnownSchemesTest, BadFilesWriteNothing) {
  const std::string guids = (folder / "kvsguid.tsv").string();
  struct Case {
    std::string guids, tags, groups, error;
  };
  // Each case has a good guid line before the bad one. The blank line in the second loses its CR
  // and arrives as one empty field, hence "too few". The third fails only in the tag file, after
  // the guids were read in full.
  const Case cases[] = {
      {"a.kvs\tG1\nb.kvs\tG2\textra\n", "", "",
       "\"" + guids + "\"(2): \"b.kvs\tG2\textra\", too many tokens, 2 expected"},
      {"a.kvs\tG1\r\n\r\n", "", "", "\"" + guids + "\"(2): \"\", too few tokens, 2 expected"},
      {"a.kvs\tG1\n", "a.kvs\n", "", "\"" + (folder / "kvstags.tsv").string() + "\"(1): \"a.kvs\", too few tokens, 2 expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    Catalogue(c.guids, c.tags, c.groups);
    EXPECT_EQ(ImportError({folder.string()}), c.error);
    // The good lines must not have been written either.
    EXPECT_EQ(db.GetConnection().execute_int("SELECT COUNT(*) FROM KnownSchemes"), 0);
  }
  // The other two files are still there from the last case; one missing is enough.
  fs::remove(folder / "kvstags.tsv");
  EXPECT_EQ(ImportError({folder.string()}), "KnownSchemes: required files not found in \"" + folder.string() + "\"");
}

}  // namespace
