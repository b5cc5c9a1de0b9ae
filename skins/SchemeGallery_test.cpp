/*
 * Checks the gallery by its file: most tests edit or read a list and compare the exact bytes or
 * entries, which pins down line ends, encoding and the matching of names. The last two cover
 * loading the named schemes and refusing bad gallery names.
 */
#include "skins/SchemeGallery.h"

#include <gtest/gtest.h>

#include "platform/testing/Sandbox.h"
#include "skins/SkinsTesting.h"

namespace {

namespace fs = std::filesystem;
using namespace skins::testing;

class SchemeGalleryTest : public ::testing::Test {
 protected:
  // Has to come before `base`, which is initialised from it.
  platform::testing::Sandbox sandbox;
  const fs::path base = sandbox.path() / "program";
};

TEST_F(SchemeGalleryTest, EditsTheListWithCrLfLinesAndExactNames) {
  SchemeGallery gallery(base.string(), "Blue.gal");
  // Constructing a gallery writes no list; the first Add creates it.
  EXPECT_FALSE(fs::exists(gallery.GetPath()));
  EXPECT_FALSE(gallery.Has("SimpleBlue.kvs"));
  gallery.Add("SimpleBlue.kvs");
  // A full path reduces to the same entry as the line before, so nothing is added.
  gallery.Add((base / "Schemes" / "SimpleBlue.kvs").string());
  gallery.Add("C:\\old\\Schemes\\Red.kvs");
  EXPECT_EQ(ReadBytes(gallery.GetPath()), "SimpleBlue\r\nRed\r\n");
  EXPECT_TRUE(gallery.Has("SimpleBlue.kvs"));
  EXPECT_TRUE(gallery.Has("/anywhere/SimpleBlue.kvs"));
  EXPECT_FALSE(gallery.Has("simpleblue.kvs"));

  gallery.Remove("Unlisted.kvs");
  EXPECT_EQ(ReadBytes(gallery.GetPath()), "SimpleBlue\r\nRed\r\n");
  // Red is still listed, so the file is rewritten; removing Red next leaves no entry and deletes
  // it.
  gallery.Remove("SimpleBlue.kvs");
  EXPECT_EQ(ReadBytes(gallery.GetPath()), "Red\r\n");
  gallery.Remove("Red.kvs");
  EXPECT_FALSE(fs::exists(gallery.GetPath()));
  EXPECT_FALSE(gallery.Has("Red.kvs"));
  EXPECT_TRUE(gallery.GetSchemes().empty());
}

TEST_F(SchemeGalleryTest, ReadsLinesAsTheGalleryPagesDo) {
  // Mixes both line ends, a blank line, padding and a duplicate: the blank and the padding go, the
  // second A stays.
  WriteFile(base / "Schemes" / "List.gal", "A\r\n\r\n  B \nA\n", 1);
  EXPECT_EQ(SchemeGallery::ReadEntries((base / "Schemes" / "List.gal").string()),
            (std::vector<std::string>{"A", "B", "A"}));
  EXPECT_TRUE(SchemeGallery::ReadEntries((base / "missing.gal").string()).empty());
  SchemeGallery gallery(base.string(), "List.gal");
  gallery.Remove("A.kvs");  // every occurrence
  EXPECT_EQ(ReadBytes(gallery.GetPath()), "B\r\n");
}

TEST_F(SchemeGalleryTest, NamesKeepEveryCharacterAndWindows1252ListsStaySo) {
  const fs::path list = base / "Schemes" / "World.gal";
  // The single byte E9 is é in Windows-1252; entries give it as UTF-8, C3 A9.
  WriteFile(list, "Caf\xE9\r\n", 1);  // written by an older version
  EXPECT_EQ(SchemeGallery::ReadEntries(list.string()), (std::vector<std::string>{"Caf\xC3\xA9"}));
  SchemeGallery gallery(base.string(), "World.gal");
  gallery.Add("Cr\xC3\xA8me.kvs");
  EXPECT_EQ(ReadBytes(gallery.GetPath()), "Caf\xE9\r\nCr\xE8me\r\n");
  // A name the code page lacks turns the list into UTF-8.
  gallery.Add("\xD0\x9C\xD0\xBE.kvs");
  // The whole file changes encoding, not just the new line: the E9 of the first entry is now C3
  // A9.
  EXPECT_EQ(ReadBytes(gallery.GetPath()), "Caf\xC3\xA9\r\nCr\xC3\xA8me\r\n\xD0\x9C\xD0\xBE\r\n");
  EXPECT_TRUE(gallery.Has("\xD0\x9C\xD0\xBE.kvs"));
  EXPECT_TRUE(gallery.Has("Caf\xC3\xA9.kvs"));
}

TEST_F(SchemeGalleryTest, LoadsTheSchemesItNamesSkippingMissingOnes) {
  WriteFile(base / "Schemes" / "Blue.kvs", KvsBytes({}), 1);
  // Only the middle line can load; the first has no file and the third is a path out of the
  // folder.
  WriteFile(base / "Schemes" / "Mixed.gal", "Missing\r\nBlue\r\n..\\..\\Blue\r\n", 1);
  const SchemeGallery gallery(base.string(), "Mixed.gal");
  const std::vector<Scheme> schemes = gallery.GetSchemes();
  ASSERT_EQ(schemes.size(), 1u);
  EXPECT_EQ(schemes[0].name, "Blue");
}

TEST_F(SchemeGalleryTest, RefusesGalleryNamesThatAreNoPlainFileNames) {
  for (const char* name : {"", "../x.gal", "a/b.gal"}) {
    SCOPED_TRACE(name);
    try {
      SchemeGallery(base.string(), name);
      ADD_FAILURE() << "no exception";
    } catch (const SchemeGallery::Exception& e) {
      EXPECT_STREQ(e.what(), "SchemeGallery: invalid filename");
    }
  }
}

}  // namespace
