/*
 * Checks the natural name order first, on single pairs and as a strict order over a mixed list,
 * and then the picture set whose map is sorted by it. The set's tests write pictures into a
 * temporary folder, add them by wildcard and compare the paths, the size bounds and the lookups.
 * The last test reads the stock pictures from the source tree, so it depends on the files there
 * and not on the fixture.
 */
#include "app/ImageSet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/PageTestSupport.h"
#include "platform/fs/Files.h"

namespace {

TEST(NaturalNameLess, NumbersCompareByValueAndNamesNeverCollapse) {
  struct Case {
    const char* a;
    const char* b;
    bool less;
  };
  const NaturalNameLess less;
  for (const Case& c : {Case{"FILE2.GIF", "FILE10.GIF", true},
                        Case{"FILE10.GIF", "FILE2.GIF", false},
                        Case{"CUST9.GIF", "CUST10.GIF", true},
                        Case{"/g/FILE9.GIF", "/g/FILE10.GIF", true},
                        // Leading zeros: equal numbers, told apart byte-wise.
                        Case{"FILE01.GIF", "FILE1.GIF", true},
                        Case{"FILE1.GIF", "FILE01.GIF", false},
                        // No digit difference: byte-wise.
                        Case{"abc.gif", "abd.gif", true},
                        Case{"FILE.GIF", "file.gif", true},
                        Case{"", "a", true},
                        Case{"a", "", false},
                        Case{"FILE", "FILE1", true},
                        // Names without a dot, and digits past the dot.
                        Case{"F2", "F10", true},
                        Case{"a.2", "a.10", true},
                        // Digit runs far beyond any integer type.
                        Case{"F99999999999999999999.G", "F100000000000000000000.G", true},
                        Case{"F100000000000000000000.G", "F99999999999999999999.G", false}}) {
    SCOPED_TRACE(std::string(c.a) + " < " + c.b);
    EXPECT_EQ(less(c.a, c.b), c.less);
  }
}

// std::map finds its keys by this order, so a pair or triple that breaks it could hide a picture
// or list it twice.
TEST(NaturalNameLess, IsAStrictOrderOverMixedNames) {
  // Names that make a cycle for a comparison that looks at numbers only
  // after a common prefix (FILE2 < FILE10 < FILE1A < FILE2).
  const std::vector<std::string> names = {"FILE2", "FILE10", "FILE1A", "FILE1", "FILE01", "FILE", "FILEA",
                                          "F1.G",  "F1.GX",  "F01.G",  "a1b2", "a1b10", "a01b2", "",
                                          "9",     "10",     "-1",     "x.9",  "x.10"};
  const NaturalNameLess less;
  for (const std::string& a : names) {
    EXPECT_FALSE(less(a, a)) << a;
    for (const std::string& b : names) {
      if (a != b) {
        // Exactly one direction must hold: were both false, the map would take the two names for
        // one key and the second picture would replace the first.
        EXPECT_NE(less(a, b), less(b, a)) << a << " / " << b;
      }
      for (const std::string& c : names) {
        if (less(a, b) && less(b, c)) {
          EXPECT_TRUE(less(a, c)) << a << " < " << b << " < " << c;
        }
      }
    }
  }
}

class ImageSetTest : public ::testing::Test {
 protected:
  platform::fs::TempFolder folder{platform::fs::TempRoot(), "velliard-images"};
  std::string Dir() const { return folder.path().string(); }
};

TEST_F(ImageSetTest, AddsMatchingFilesInNaturalOrderWithTheirSizes) {
  pagetest::WritePicture(folder.path() / "FILE10.GIF", 20, 12);
  pagetest::WritePicture(folder.path() / "FILE2.GIF", 16, 16);
  pagetest::WritePicture(folder.path() / "file3.gif", 9, 30);
  pagetest::WritePicture(folder.path() / "CUST1.GIF", 100, 100);
  // Matches the pattern but cannot be decoded: listed, yet without a part in the bounds.
  platform::fs::WriteFileAtomic(folder.path() / "FILE5.GIF", "not a picture");
  // A folder whose name matches must not turn up among the paths.
  std::filesystem::create_directories(folder.path() / "FILE9.GIF");

  ImageSet set;
  set.AddFiles(Dir() + "/FILE*.GIF");
  const std::string d = Dir() + "/";
  // file3.gif matches because the wildcards ignore case, yet it sorts last because names compare
  // byte-wise and 'f' (102) comes after 'F' (70).
  EXPECT_EQ(set.Paths(), (std::vector<std::string>{d + "FILE2.GIF", d + "FILE5.GIF", d + "FILE10.GIF", d + "file3.gif"}));
  // The bounds mix pictures: 9 and 30 come from file3.gif, 20 and 12 from FILE10.GIF. CUST1.GIF at
  // 100 by 100 would show here had it been added.
  EXPECT_EQ(set.MinWidth(), 9);
  EXPECT_EQ(set.MinHeight(), 12);
  EXPECT_EQ(set.MaxWidth(), 20);
  EXPECT_EQ(set.MaxHeight(), 30);

  // A file that is no picture is listed and draws nothing.
  EXPECT_EQ(set.GetImage(d + "FILE5.GIF"), nullptr);
  ASSERT_NE(set.Find(d + "FILE5.GIF"), nullptr);
  EXPECT_TRUE(set.Find(d + "FILE5.GIF")->empty());
  ASSERT_NE(set.GetImage(d + "FILE2.GIF"), nullptr);
  EXPECT_EQ(set.Find(d + "FILE2.GIF")->width(), 16);
  EXPECT_EQ(set.Find(d + "CUST1.GIF"), nullptr);

  // Adding again replaces; clearing keeps the bounds.
  set.AddFiles(Dir() + "/FILE*.GIF");
  EXPECT_EQ(set.Size(), 4u);
  set.Clear();
  EXPECT_EQ(set.Size(), 0u);
  EXPECT_EQ(set.MaxHeight(), 30);
}

// The first call stops because the folder cannot be opened, the second walks a real folder without
// a match. The bounds keep their start values, so the minimum of an empty set lies above its
// maximum.
TEST_F(ImageSetTest, AMissingFolderOrNoMatchAddsNothing) {
  ImageSet set;
  set.AddFiles(Dir() + "/missing/FILE*.GIF");
  set.AddFiles(Dir() + "/CUST*.GIF");
  EXPECT_EQ(set.Size(), 0u);
  EXPECT_EQ(set.MinWidth(), INT_MAX);
  EXPECT_EQ(set.MaxWidth(), 0);
}

TEST(StockPictures, EveryPictureTheOptionPagesListLoads) {
  for (const char* pattern : {"FILE*.GIF", "CUST*.GIF", "expandpopup*.gif", "exp-col-*.gif"}) {
    SCOPED_TRACE(pattern);
    ImageSet set;
    set.AddFiles(std::string(VELLIARD_SOURCE_DIR) + "/runtime/Graphics/" + pattern);
    // Without this a pattern that matches nothing would pass, as the loop below would have nothing
    // to check.
    EXPECT_GT(set.Size(), 0u);
    for (const std::string& path : set.Paths()) EXPECT_NE(set.GetImage(path), nullptr) << path;
  }
}

}  // namespace
