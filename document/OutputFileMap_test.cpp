/*
 * Checks the numbering of output names, the copying of the mapped files, and the path helpers both
 * rely on. The map is filled through Add and then either queried or copied, so the order of the
 * Add calls fixes the numbers the checks expect. The copying test works on real files below a
 * sandbox folder.
 */
#include "document/OutputFileMap.h"

#include <gtest/gtest.h>

#include "document/PathNames.h"
#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"

namespace {

TEST(OutputFileMapTest, NumbersSourcesOnceEach) {
  OutputFileMap map;
  map.prefix = "img";
  EXPECT_EQ(map.Add("c:\\site\\a.gif"), "img0.gif");
  EXPECT_EQ(map.Add("c:\\site\\b.GIF"), "img1.GIF");
  // The same file as the first in other letter case, so it gets the first name back and uses up no
  // number.
  EXPECT_EQ(map.Add("C:\\SITE\\A.GIF"), "img0.gif");
  EXPECT_EQ(map.Add("noext"), "img2.");
  EXPECT_EQ(map.Add("c:\\dir.v2\\file"), "img3.");  // a dot in a folder name is no extension
  EXPECT_EQ(map.Add(""), "");
  // Six calls, but the repeated source and the empty one add nothing: four names, 0 to 3, leave 4
  // as the next number.
  EXPECT_EQ(map.nextNumber, 4);
  EXPECT_EQ(map.pairs.size(), 4u);
  EXPECT_EQ(PairListLookup(map.pairs, "NOEXT"), "img2.");
  EXPECT_EQ(PairListLookup(map.pairs, "other"), "");
}

TEST(OutputFileMapTest, CopyAllOverwritesAndSkipsMissingSources) {
  platform::testing::Sandbox sandbox;
  const auto in = sandbox.path() / "in";
  const auto out = sandbox.path() / "out";
  std::filesystem::create_directories(in);
  std::filesystem::create_directories(out);
  ASSERT_TRUE(platform::fs::WriteTextFile(in / "a.gif", "A"));
  ASSERT_TRUE(platform::fs::WriteTextFile(out / "p1.gif", "old"));
  OutputFileMap map;
  map.prefix = "p";
  // Added first so that it takes p0 and its copy fails before the good one is tried; "a.gif" then
  // becomes p1, the name under which the old file already lies.
  map.Add((in / "missing.gif").string());
  map.Add((in / "a.gif").string());
  map.CopyAll(out.string());
  std::string copied;
  ASSERT_TRUE(platform::fs::ReadFile(out / "p1.gif", copied));
  EXPECT_EQ(copied, "A");
  EXPECT_FALSE(std::filesystem::exists(out / "p0.gif"));
}

TEST(PathNamesTest, JoinPathPutsOneSeparatorAtTheSeam) {
  struct Case {
    const char* folder;
    const char* name;
    PathSeparator separator;
    const char* want;
  };
  // The rows cover a separator on both sides, on one side and on neither. "images" with "/a.gif"
  // keeps its '/' although Backslash is asked for, because the argument counts only when a
  // separator has to be added.
  for (const Case& c : {Case{"c:\\web\\", "\\menu.htm", PathSeparator::Backslash, "c:\\web\\menu.htm"},
                        Case{"c:\\web", "menu.htm", PathSeparator::Backslash, "c:\\web\\menu.htm"},
                        Case{"/srv/web", "menu.htm", PathSeparator::Slash, "/srv/web/menu.htm"},
                        Case{"/srv/web/", "menu.htm", PathSeparator::Slash, "/srv/web/menu.htm"},
                        Case{"images", "/a.gif", PathSeparator::Backslash, "images/a.gif"},
                        Case{"", "\\menu.htm", PathSeparator::Backslash, "\\menu.htm"}}) {
    SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
    EXPECT_EQ(JoinPath(c.folder, c.name, c.separator), c.want);
  }
  EXPECT_EQ(GetFileExtension("a.b.c"), "c");
  EXPECT_EQ(GetFileExtension("a."), "");
  EXPECT_EQ(GetFileExtension("dir.x/a"), "");
}

}  // namespace
