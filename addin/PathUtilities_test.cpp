/*
 * Checks the add-in's path helpers, first as pure string work and then against real files. The
 * string tests are tables of inputs and wanted results, so a new case is one more row. The file
 * tests run on a fixture whose sandbox supplies the folder they write in; they cover saving,
 * loading, deleting and the folders made for hand-overs. Within the text file test the steps build
 * on each other: the link, its target and the pipe made early are read and deleted further down.
 */
#include "addin/PathUtilities.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "addin/AddinErrors.h"
#include "addin/testing/FakeDesigner.h"
#include "platform/fs/Files.h"

namespace addin {
namespace {

namespace fs = std::filesystem;

TEST(PathUtilitiesTest, JoinsAndSplitsPaths) {
  struct Join {
    const char* a;
    const char* b;
    char separator;
    const char* want;
  };
  // Whatever the two sides bring, one separator ends up at the seam: "C:\Temp\" and "\temp.ini"
  // meet with a single backslash. An empty side adds none, so "a" joined with "" stays "a".
  for (const Join& c : {Join{"C:\\Temp\\", "\\temp.ini", '\\', "C:\\Temp\\temp.ini"},
                        Join{"C:\\Temp", "temp.ini", '\\', "C:\\Temp\\temp.ini"},
                        Join{"C:\\Temp\\", "temp.ini", '\\', "C:\\Temp\\temp.ini"},
                        Join{"/tmp/", "/temp.ini", '\\', "/tmp/\\/temp.ini"},  // only the given separator counts
                        Join{"", "\\x", '\\', "\\x"},
                        Join{"a", "", '/', "a"}}) {
    SCOPED_TRACE(std::string(c.a) + " + " + c.b);
    EXPECT_EQ(JoinPath(c.a, c.b, c.separator), c.want);
  }
  // The URL form also turns the backslashes already inside the first part into forward slashes.
  EXPECT_EQ(JoinUrlPath("C:\\Sites\\shop", "menu-files"), "C:/Sites/shop/menu-files");

  struct Split {
    const char* path;
    const char* file;
    const char* folder;
  };
  // The cut is at the last slash of either kind, and that slash belongs to neither part. So
  // "/tmp/" has an empty file name, and "/x" has an empty folder just as the bare "name" has.
  for (const Split& c : {Split{"C:\\a/b\\c.txt", "c.txt", "C:\\a/b"}, Split{"a\\b/c", "c", "a\\b"},
                         Split{"name", "name", ""}, Split{"/tmp/", "", "/tmp"}, Split{"", "", ""},
                         Split{"/x", "x", ""}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetFileNamePart(c.path), c.file);
    EXPECT_EQ(GetFolderPart(c.path), c.folder);
  }

  struct Url {
    const char* in;
    const char* want;
  };
  // A drive path loses all three slashes after the scheme, a POSIX path keeps the one that makes
  // it absolute. The scheme is matched in lower case only, and escapes such as %20 are left
  // undecoded.
  for (const Url& c : {Url{"file:///C:/Sites/a.htm", "C:/Sites/a.htm"}, Url{"file:///home/u/a.htm", "/home/u/a.htm"},
                       Url{"file:/home/u/a%20b.htm", "/home/u/a%20b.htm"}, Url{"FILE:///x", "FILE:///x"},
                       Url{"C:\\Sites", "C:\\Sites"}}) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FileUrlToPath(c.in), c.want);
  }
}

TEST(PathUtilitiesTest, RelativePathFromPageToWebRoot) {
  struct Case {
    const char* page;
    const char* root;
    const char* want;  // null: no relative path
  };
  // The page's own name does not count: from "/site/a/b/p.htm" two folders lie below "/site",
  // hence "../..". Drive paths compare without regard to case or kind of slash, and a trailing
  // slash on the root survives in the result. Different drives, mixed path styles or a page path
  // that is not absolute give no result.
  for (const Case& c : {Case{"/site/index.htm", "/site", "."},
                        Case{"/site/a/p.htm", "/site", ".."},
                        Case{"/site/a/b/p.htm", "/site", "../.."},
                        Case{"/site/blog/p.htm", "/site/shop", "../shop"},
                        Case{"/site/p.htm", "/site/", "./"},
                        Case{"/site/p.htm", "/site/sub", "./sub"},
                        Case{"/Site/p.htm", "/site", "../site"},  // POSIX names keep their case
                        Case{"C:\\Sites\\Shop\\a\\p.htm", "c:/sites/shop", ".."},
                        Case{"C:\\a\\p.htm", "D:\\a", nullptr},
                        Case{"/site/p.htm", "C:\\site", nullptr},
                        Case{"site/p.htm", "/site", nullptr}}) {
    SCOPED_TRACE(std::string(c.page) + " -> " + c.root);
    const std::optional<std::string> got = RelativePathFromFileToFolder(c.page, c.root);
    if (c.want == nullptr) {
      // The streamed *got is evaluated only when the expectation fails, which is when there is a
      // value to print, so an empty optional is not dereferenced.
      EXPECT_FALSE(got.has_value()) << *got;
    } else {
      EXPECT_EQ(got.value_or("(none)"), c.want);
    }
  }
}

TEST(PathUtilitiesTest, LeadingNumbersAreRangeChecked) {
  struct Case {
    const char* text;
    std::optional<int> want;
  };
  // 2147483647 is the largest 32-bit int; one more gives no value rather than a wrapped one. A
  // sign is not a digit, so "-3" has no leading number.
  for (const Case& c : {Case{"12_x", 12}, Case{"007", 7}, Case{"2147483647", 2147483647}, Case{"2147483648", {}},
                        Case{"99999999999", {}}, Case{"x1", {}}, Case{"", {}}, Case{"-3", {}}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseLeadingNumber(c.text), c.want);
  }
}

class PathFilesTest : public ::testing::Test {
 protected:
  testing::AddinSandbox sandbox;
};

// The files of the hand-over are text files in the Windows form; a planted
// link or pipe under one of their names is refused, not followed.
TEST_F(PathFilesTest, TextFilesUseCrLfAndNeverFollowLinks) {
  const std::string file = (sandbox.path() / "a.ini").string();
  SaveStringToFile(file, "[a]\nb=1\n\nlast");
  std::string bytes;
  ASSERT_TRUE(platform::fs::ReadFile(file, bytes));
  EXPECT_EQ(bytes, "[a]\r\nb=1\r\n\r\nlast");
  // Written as raw bytes, past SaveStringToFile, so that the load is tested alone: the pair \r\n
  // becomes \n, while a lone \r stays.
  platform::fs::WriteFileAtomic(file, "x\r\ny\rz\r");
  EXPECT_EQ(LoadStringFromFile(file), "x\ny\rz\r");

  const fs::path target = sandbox.path() / "target";
  platform::fs::WriteFileAtomic(target, "keep");
  const fs::path link = sandbox.path() / "link";
  fs::create_symlink(target, link);
  try {
    SaveStringToFile(link.string(), "bad");
    ADD_FAILURE() << "wrote through a link";
  } catch (const AddinException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to file: " + link.string());
  }
  ASSERT_TRUE(platform::fs::ReadFile(target, bytes));
  EXPECT_EQ(bytes, "keep");

  const fs::path pipe = sandbox.path() / "pipe";
  // Nobody writes to this pipe, so a plain blocking open for reading would hang the test instead
  // of failing it.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const fs::path& p : {link, pipe, sandbox.path(), sandbox.path() / "missing"}) {
    SCOPED_TRACE(p);
    try {
      LoadStringFromFile(p.string());
      ADD_FAILURE() << "read";
    } catch (const AddinException& e) {
      EXPECT_EQ(e.Message(), "Unable to read from file: " + p.string());
    }
  }
  EXPECT_THROW(SaveStringToFile("", "x"), FatalAddinException);

  // The result tells whether the name is free afterwards: a missing file counts as true, an empty
  // name or a folder as false. Deleting the link leaves its target in place.
  EXPECT_FALSE(DeleteFileIfExists(""));
  EXPECT_TRUE(DeleteFileIfExists((sandbox.path() / "missing").string()));
  EXPECT_TRUE(DeleteFileIfExists(link.string()));
  EXPECT_TRUE(fs::exists(target));
  EXPECT_FALSE(DeleteFileIfExists(sandbox.path().string()));
}

// The hand-over files go into a folder of each hand-over's own inside the
// user's private folder in $TMPDIR, never straight into a shared folder, and
// they go with it.
TEST_F(PathFilesTest, EachHandOverHasAFolderOfItsOwnInTheUsersTemporaryFolder) {
  const std::string own = platform::fs::PrivateTempRoot().string();
  EXPECT_EQ(platform::fs::PrivateTempRoot().parent_path(), sandbox.tempBase());
  EXPECT_EQ(GetTempFolder(), own + "/");
  struct stat st {};
  ASSERT_EQ(::lstat(own.c_str(), &st), 0);
  // The mask keeps the permission bits and drops the file type that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  std::string first;
  {
    const HandOverFolder one;
    const HandOverFolder two;
    first = one.Path();
    EXPECT_NE(one.Path(), two.Path());
    // The path ends in a slash, so the first parent_path() strips just that slash and the second
    // one reaches the folder above.
    EXPECT_EQ(fs::path(one.Path()).parent_path().parent_path(), own);
    EXPECT_EQ(GetHandOverFilePath(one), one.Path() + "temp.ini");
    EXPECT_EQ(GetResultFilePath(one, 12), one.Path() + "menu12.txt");
    // Leaves a file inside, so that the removal checked below is that of a folder with contents.
    SaveStringToFile(GetResultFilePath(one, 12), "<body></body>");
  }
  EXPECT_FALSE(fs::exists(first));
}

}  // namespace
}  // namespace addin
