#include "platform/fs/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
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

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnv() { Set(old_ ? old_->c_str() : nullptr); }
  void Set(const char* value) {
    if (value != nullptr) {
      ::setenv(name_, value, 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

bool IsOwnPrivateFolder(const Path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 0777) == 0700;
}

std::string OwnName() { return "velliard-" + std::to_string(::geteuid()); }

// A shared temporary folder where another user was first ("KVTemp" of theirs)
// or took our name: the root never is anyone else's folder.
TEST(FilesTest, PrivateTempRootIsTheUsersOwnAndClosedToOthers) {
  testing::Sandbox sandbox;
  const Path shared = sandbox.path() / "shared";
  std::filesystem::create_directories(shared / "KVTemp");
  ::chmod(shared.c_str(), 01777);
  ScopedEnv tmp("TMPDIR", shared.c_str());

  const Path root = PrivateTempRoot();
  EXPECT_EQ(root, shared / OwnName());
  EXPECT_TRUE(IsOwnPrivateFolder(root));
  EXPECT_EQ(PrivateTempRoot(), root);

  struct Case {
    const char* what;
    void (*take)(const Path& name);
  };
  for (const Case& c : {Case{"open to others", [](const Path& n) { ::chmod(n.c_str(), 0755); }},
                        Case{"a link to a private folder",
                             [](const Path& n) {
                               std::filesystem::rename(n, n.string() + "-target");
                               std::filesystem::create_directory_symlink(n.string() + "-target", n);
                             }},
                        Case{"a file", [](const Path& n) {
                               std::filesystem::remove_all(n);
                               ASSERT_TRUE(WriteTextFile(n, "x"));
                             }}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root);
    std::filesystem::remove_all(root.string() + "-target");
    ASSERT_EQ(PrivateTempRoot(), root);
    c.take(root);
    const Path fresh = PrivateTempRoot();
    EXPECT_EQ(fresh.parent_path(), shared);
    EXPECT_EQ(fresh.filename().string().rfind(OwnName() + "-", 0), 0u) << fresh;
    EXPECT_TRUE(IsOwnPrivateFolder(fresh));
    EXPECT_EQ(PrivateTempRoot(), fresh);
    std::filesystem::remove(root);
  }

  // Without $TMPDIR the per-user runtime folder holds it, but only when that
  // is private to us.
  tmp.Set(nullptr);
  const Path runtime = sandbox.path() / "run";
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.c_str());
  EXPECT_EQ(PrivateTempRoot(), runtime / OwnName());
  ::chmod(runtime.c_str(), 0755);
  EXPECT_NE(PrivateTempRoot().parent_path(), runtime);

  // Nowhere to make one: an error, not a shared folder.
  ASSERT_TRUE(WriteTextFile(sandbox.path() / "file", "x"));
  tmp.Set((sandbox.path() / "file").c_str());
  EXPECT_THROW(PrivateTempRoot(), Error);
}

// The fresh folder made when the user's name is taken is the process's own
// and goes when it ends.
TEST(FilesTest, FreshTempRootGoesWithTheProcessThatMadeIt) {
  testing::Sandbox sandbox;
  ScopedEnv tmp("TMPDIR", sandbox.path().c_str());
  ASSERT_TRUE(WriteTextFile(sandbox.path() / OwnName(), "taken"));
  const Path parents = PrivateTempRoot();
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A folder of its own, named on the pipe; exit runs the clean-up.
    const std::string own = PrivateTempRoot().string();
    const bool sent = own != parents.string() &&
                      ::write(pipeEnds[1], own.data(), own.size()) == static_cast<ssize_t>(own.size());
    std::exit(sent ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  std::string childs;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
    childs.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_FALSE(childs.empty());
  EXPECT_FALSE(std::filesystem::exists(childs));
  EXPECT_TRUE(IsOwnPrivateFolder(parents));  // the child's end leaves ours alone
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

TEST(FilesTest, CopyIfAbsentKeepsWhatIsThereAndLeavesNoTemporaryFile) {
  testing::Sandbox sandbox;
  const Path from = sandbox.path() / "from.db";
  WriteFileAtomic(from, std::string(3 << 20, 'x') + "end");
  const Path to = sandbox.path() / "to" / "copy.db";
  std::filesystem::create_directories(to.parent_path());
  EXPECT_TRUE(CopyFileIfAbsent(from, to));
  std::string content;
  ASSERT_TRUE(ReadFile(to, content));
  EXPECT_EQ(content.size(), (3u << 20) + 3);
  EXPECT_EQ(content.substr(content.size() - 4), "xend");

  WriteFileAtomic(to, "mine");
  EXPECT_FALSE(CopyFileIfAbsent(from, to));
  ASSERT_TRUE(ReadFile(to, content));
  EXPECT_EQ(content, "mine");
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(to.parent_path())) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);

  EXPECT_THROW(CopyFileIfAbsent(sandbox.path() / "missing.db", sandbox.path() / "other.db"), Error);
  EXPECT_THROW(CopyFileIfAbsent(from, sandbox.path() / "no folder" / "x.db"), Error);
  EXPECT_FALSE(std::filesystem::exists(sandbox.path() / "other.db"));
}

}  // namespace
}  // namespace platform::fs
