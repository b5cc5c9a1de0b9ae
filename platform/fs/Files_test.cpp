#include "platform/fs/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "platform/testing/Sandbox.h"

namespace platform::fs {
namespace {

TEST(FilesTest, TempFoldersAreNewAndRemovedWithEverythingInThem) {
  testing::Sandbox sandbox;
  const Path parent = sandbox.path() / "KVTemp";
  std::set<Path> seen;
  Path kept;
  {
    TempFolder a(parent, "~KVUP");
    TempFolder b(parent, "~KVUP", "up");
    EXPECT_NE(a.path(), b.path());
    EXPECT_EQ(a.path().parent_path(), parent);
    EXPECT_EQ(a.path().filename().string().rfind("~KVUP", 0), 0u);
    EXPECT_EQ(b.path().filename().string().substr(b.path().filename().string().size() - 2), "up");
    std::filesystem::create_directories(a.path() / "sub");
    ASSERT_TRUE(WriteTextFile(a.path() / "sub" / "f.txt", "x"));
    TempFolder moved(std::move(a));
    kept = moved.path();
    EXPECT_TRUE(std::filesystem::exists(kept / "sub" / "f.txt"));
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
  EXPECT_TRUE(std::filesystem::is_empty(parent));
}

TEST(FilesTest, ResolveNoCaseFindsFoldersSpeltInAnotherCase) {
  testing::Sandbox sandbox;
  std::filesystem::create_directories(sandbox.path() / "Schemes" / "Sub");
  ASSERT_TRUE(WriteTextFile(sandbox.path() / "Schemes" / "Sub" / "Blue.kvs", ""));
  EXPECT_EQ(ResolveNoCase(sandbox.path() / "schemes" / "SUB" / "blue.KVS"),
            sandbox.path() / "Schemes" / "Sub" / "Blue.kvs");
  EXPECT_EQ(ResolveNoCase(sandbox.path() / "Schemes"), sandbox.path() / "Schemes");
  // Nothing matches: the name as given comes back.
  EXPECT_EQ(ResolveNoCase(sandbox.path() / "schemes" / "red.kvs"), sandbox.path() / "schemes" / "red.kvs");

  // For writing, the existing folders are matched and the new parts kept.
  EXPECT_EQ(ResolveNoCaseForWrite(sandbox.path() / "schemes" / "sub" / "new" / "red.kvs"),
            sandbox.path() / "Schemes" / "Sub" / "new" / "red.kvs");
  EXPECT_EQ(ResolveNoCaseForWrite(sandbox.path() / "SCHEMES" / "sub" / "BLUE.kvs"),
            sandbox.path() / "Schemes" / "Sub" / "Blue.kvs");
}

TEST(FilesTest, TextFilesAreWrittenWithCrLfAndReadEitherWay) {
  testing::Sandbox sandbox;
  const Path file = sandbox.path() / "page.htm";
  ASSERT_TRUE(WriteTextFile(file, "a\nb\r\nc"));
  std::string raw;
  ASSERT_TRUE(ReadFile(file, raw));
  EXPECT_EQ(raw, "a\r\nb\r\nc");
  std::string text;
  ASSERT_TRUE(ReadTextFile(file, text));
  EXPECT_EQ(text, "a\nb\nc");
  EXPECT_EQ(FromCrLf("x\r\ny\nz\r"), "x\ny\nz\r");
  struct Case {
    const char* in;
    const char* want;
  };
  for (const Case& c : {Case{"", ""}, Case{"\n", "\r\n"}, Case{"\n\n", "\r\n\r\n"}, Case{"\r\n\n", "\r\n\r\n"},
                        Case{"a\rb\r", "a\rb\r"}, Case{"a\r\r\nb\nc\n", "a\r\r\nb\r\nc\r\n"}}) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ToCrLf(c.in), c.want);
  }
  EXPECT_EQ(ToNative("schemes\\blue.kvs"), Path("schemes/blue.kvs"));
}

TEST(FilesTest, FailedAtomicWriteKeepsTheOldContent) {
  testing::Sandbox sandbox;
  const Path file = sandbox.path() / "keep.txt";
  WriteFileAtomic(file, "old");
  ::chmod(file.c_str(), 0444);
  if (::geteuid() != 0) {
    EXPECT_THROW(WriteFileAtomic(file, "new"), Error);
    std::string content;
    ASSERT_TRUE(ReadFile(file, content));
    EXPECT_EQ(content, "old");
  }
  EXPECT_THROW(WriteFileAtomic(sandbox.path() / "missing" / "x.txt", "new"), Error);
  EXPECT_THROW(WriteFileAtomic(sandbox.path(), "a folder"), Error);

  // A link is followed: its target changes, the link stays a link.
  ::chmod(file.c_str(), 0644);
  std::filesystem::create_symlink(file, sandbox.path() / "link.txt");
  WriteFileAtomic(sandbox.path() / "link.txt", "through link");
  EXPECT_TRUE(std::filesystem::is_symlink(sandbox.path() / "link.txt"));
  std::string content;
  ASSERT_TRUE(ReadFile(file, content));
  EXPECT_EQ(content, "through link");
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

}  // namespace
}  // namespace platform::fs
