#include "platform/fs/Files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/testing/Fifo.h"
#include "platform/testing/FullDisk.h"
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

// A user other than the one running the tests (who may be "nobody").
uid_t OtherUser() { return ::geteuid() == 65534 ? 65533 : 65534; }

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
  // A large text is written a part at a time; line ends on either side of a
  // part's edge and a line longer than a part come out as in the whole.
  std::string large;
  // Three-byte lines put a CR LF pair across the edge of parts of most sizes.
  while (large.size() < 200000) large += "\r\na";
  for (int i = 0; large.size() < 500000; ++i) {
    large.append(static_cast<std::size_t>(i * 37 % 251), 'x');
    large += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r";
  }
  large.append(150000, 'y');
  large += "\n\n";
  ASSERT_TRUE(WriteTextFile(file, large));
  ASSERT_TRUE(ReadFile(file, raw));
  EXPECT_TRUE(raw == ToCrLf(large));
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

}

// Generated files go unflushed, but are still replaced whole: a failed
// write keeps the old file and leaves no temporary behind.
TEST(FilesTest, GeneratedFilesAreStillReplacedWhole) {
  testing::Sandbox sandbox;
  const Path page = sandbox.path() / "index.htm";
  WriteFileAtomic(page, "old page");
  {
    const GeneratedFiles run;
    const GeneratedFiles nested;
    WriteFileAtomic(page, "new page");
    EXPECT_THROW(WriteFileAtomic(sandbox.path() / "missing" / "x.js", "x"), Error);
    EXPECT_THROW(WriteFileAtomic(sandbox.path(), "a folder"), Error);
  }
  WriteFileAtomic(sandbox.path() / "after.txt", "flushed again");
  std::string content;
  ASSERT_TRUE(ReadFile(page, content));
  EXPECT_EQ(content, "new page");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(sandbox.path())) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"after.txt", "index.htm"}));
}

// Inside the scope a file that already holds the bytes is left alone (its
// inode stays); a file whose bytes differ, a new file and a link are written
// as ever; outside the scope every write replaces.
TEST(FilesTest, UnchangedFilesKeptLeavesFilesWithTheSameBytesAlone) {
  testing::Sandbox sandbox;
  const Path dir = sandbox.path();
  WriteFileAtomic(dir / "same.js", "var a = 1;");
  WriteFileAtomic(dir / "longer.js", "var a = 1;");
  WriteFileAtomic(dir / "other.js", "var a = 2;");
  WriteFileAtomic(dir / "target.js", "var a = 1;");
  std::filesystem::create_symlink(dir / "target.js", dir / "link.js");
  const auto inode = [&dir](const char* name) { return IdentityOf(dir / name).value().inode; };
  struct Case {
    const char* name;
    const char* bytes;
    bool kept;
  };
  std::map<std::string, std::uint64_t> before;
  for (const char* name : {"same.js", "longer.js", "other.js", "target.js"}) before[name] = inode(name);
  {
    const UnchangedFilesKept kept;
    EXPECT_TRUE(UnchangedFilesKept::Active());
    for (const Case& c : {Case{"same.js", "var a = 1;", true}, Case{"longer.js", "var a = 1;;", false},
                          Case{"other.js", "var a = 1;", false}, Case{"link.js", "var a = 1;", false},
                          Case{"new.js", "var b;", false}}) {
      SCOPED_TRACE(c.name);
      WriteFileAtomic(dir / c.name, c.bytes);
      EXPECT_EQ(ReadRegularFile(dir / c.name, UINT64_MAX, FinalLink::Refuse), c.bytes);
      if (before.count(c.name)) {
        EXPECT_EQ(inode(c.name) == before[c.name], c.kept);
      }
    }
  }
  EXPECT_FALSE(UnchangedFilesKept::Active());
  EXPECT_EQ(inode("target.js"), before["target.js"]);
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "link.js"));
  const std::uint64_t same = inode("same.js");
  WriteFileAtomic(dir / "same.js", "var a = 1;");
  EXPECT_NE(inode("same.js"), same);
}

// A file handed out in pieces is written as their bytes one after another;
// pieces that do not make up the size given, or a piece that throws, leave
// the old file and no temporary. A kept file is compared piece by piece.
TEST(FilesTest, WriteFileAtomicTakesTheBytesInPieces) {
  testing::Sandbox sandbox;
  const Path dir = sandbox.path();
  const Path file = dir / "page.htm";
  const auto pieces = [](std::vector<std::string> parts) {
    return [parts](const PieceSink& sink) {
      for (const std::string& part : parts) {
        if (!sink(part)) return;
      }
    };
  };
  WriteFileAtomic(file, 10, pieces({"<p>", "", "one", "</p>"}));
  EXPECT_EQ(ReadRegularFile(file), "<p>one</p>");
  EXPECT_THROW(WriteFileAtomic(file, 9, pieces({"<p>", "two", "</p>"})), Error);
  EXPECT_THROW(WriteFileAtomic(file, 11, pieces({"<p>", "two", "</p>"})), Error);
  EXPECT_THROW(WriteFileAtomic(file, 10, [](const PieceSink& sink) {
                 sink("<p>");
                 throw std::runtime_error("no more");
               }),
               std::runtime_error);
  EXPECT_EQ(ReadRegularFile(file), "<p>one</p>");

  const auto inode = [&file] { return IdentityOf(file).value().inode; };
  const std::uint64_t before = inode();
  {
    const UnchangedFilesKept kept;
    WriteFileAtomic(file, 10, pieces({"<p>o", "ne</p>"}));
    EXPECT_EQ(inode(), before);
    WriteFileAtomic(file, 10, pieces({"<p>o", "ne</P>"}));
    EXPECT_NE(inode(), before);
    EXPECT_EQ(ReadRegularFile(file), "<p>one</P>");
  }
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"page.htm"}));
}

// A folder's stamp stays while nothing in it changes, even when its
// folders' times do, and moves with any file added, written or removed.
TEST(FilesTest, FolderStampMovesWithEveryFileBelowTheFolder) {
  testing::Sandbox sandbox;
  const Path dir = sandbox.path() / "Gallery";
  std::filesystem::create_directories(dir / "sub");
  WriteFileAtomic(dir / "a.htm", "a");
  WriteFileAtomic(dir / "sub" / "b.png", "b");
  const std::string stamp = FolderStamp(dir, true);
  EXPECT_EQ(FolderStamp(dir, true), stamp);
  // A temporary made and removed again leaves no trace.
  WriteFileAtomic(dir / "sub" / "t", "t");
  std::filesystem::remove(dir / "sub" / "t");
  EXPECT_EQ(FolderStamp(dir, true), stamp);
  // A stamp file of the caller's own is left out when asked.
  WriteFileAtomic(dir / ".stamp", "s");
  EXPECT_EQ(FolderStamp(dir, true, [](const std::string& name) { return name == ".stamp"; }), stamp);
  EXPECT_NE(FolderStamp(dir, true), stamp);
  std::filesystem::remove(dir / ".stamp");

  const std::string flat = FolderStamp(dir, false);
  WriteFileAtomic(dir / "sub" / "b.png", "B");
  EXPECT_NE(FolderStamp(dir, true), stamp);
  EXPECT_EQ(FolderStamp(dir, false), flat);  // below it: not looked at
  const std::string rewritten = FolderStamp(dir, true);
  WriteFileAtomic(dir / "sub" / "b.png", "B");  // the same bytes, a new file
  EXPECT_NE(FolderStamp(dir, true), rewritten);
  std::filesystem::remove(dir / "a.htm");
  EXPECT_NE(FolderStamp(dir, false), flat);
  EXPECT_NE(FolderStamp(sandbox.path() / "none", true), FolderStamp(dir, true));
}

// A user's own file kept elsewhere through their own links (a dotfiles
// folder): saving writes through the links and keeps them; a link that
// another user owns is replaced as a planted one.
TEST(FilesTest, SaveFollowsTheUsersOwnLinksOnly) {
  testing::Sandbox sandbox;
  const Path kept = sandbox.path() / "dotfiles" / "settings.ini";
  std::filesystem::create_directories(kept.parent_path());
  WriteFileAtomic(kept, "old");
  const Path config = sandbox.path() / "config";
  std::filesystem::create_directories(config);
  std::filesystem::create_symlink("../dotfiles/settings.ini", config / "relative.ini");
  std::filesystem::create_symlink(config / "relative.ini", config / "chained.ini");
  for (const char* name : {"relative.ini", "chained.ini"}) {
    SCOPED_TRACE(name);
    SaveOwnFileAtomic(config / name, name);
    EXPECT_TRUE(std::filesystem::is_symlink(config / name));
    std::string content;
    ASSERT_TRUE(ReadFile(kept, content));
    EXPECT_EQ(content, name);
  }

  const Path foreign = config / "foreign.ini";
  std::filesystem::create_symlink(kept, foreign);
  if (::lchown(foreign.c_str(), OtherUser(), OtherUser()) != 0) GTEST_SKIP() << "only root can give a link to another user";
  SaveOwnFileAtomic(foreign, "replaced");
  EXPECT_FALSE(std::filesystem::is_symlink(foreign));
  std::string content;
  ASSERT_TRUE(ReadFile(kept, content));
  EXPECT_EQ(content, "chained.ini");
}

// A link planted where a file is written (a shared folder, another user's
// link to the victim's file): the write replaces the link and never reaches
// the file it points to, whoever owns that file and whatever its rights.
TEST(FilesTest, WriteReplacesAPlantedLinkAndLeavesItsTargetAlone) {
  testing::Sandbox sandbox;
  const Path shared = sandbox.path() / "shared";
  std::filesystem::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  const Path victim = sandbox.path() / "victim.txt";
  WriteFileAtomic(victim, "the victim's own");
  const Path dangling = sandbox.path() / "nothing-yet.txt";
  struct Case {
    const char* name;
    Path target;
  };
  for (const Case& c : {Case{"page.htm", victim}, Case{"index.htm", dangling}}) {
    SCOPED_TRACE(c.name);
    const Path planted = shared / c.name;
    std::filesystem::create_symlink(c.target, planted);
    WriteFileAtomic(planted, "generated");
    EXPECT_FALSE(std::filesystem::is_symlink(planted));
    std::string written;
    ASSERT_TRUE(ReadFile(planted, written));
    EXPECT_EQ(written, "generated");
    EXPECT_EQ(std::filesystem::status(planted).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  }
  std::string content;
  ASSERT_TRUE(ReadFile(victim, content));
  EXPECT_EQ(content, "the victim's own");
  EXPECT_FALSE(std::filesystem::exists(dangling));
  // Copies go the same way.
  std::filesystem::remove(shared / "page.htm");
  std::filesystem::create_symlink(victim, shared / "page.htm");
  CopyFileAtomic(shared / "index.htm", shared / "page.htm");
  ASSERT_TRUE(ReadFile(victim, content));
  EXPECT_EQ(content, "the victim's own");
  EXPECT_FALSE(std::filesystem::is_symlink(shared / "page.htm"));
}

// A folder link another user planted in a shared folder is not followed on
// the way to the file either; the user's own folder links are.
TEST(FilesTest, WriteNeverFollowsAnotherUsersFolderLinkInASharedFolder) {
  testing::Sandbox sandbox;
  const Path shared = sandbox.path() / "shared";
  const Path victim = sandbox.path() / "victim";
  std::filesystem::create_directories(shared);
  std::filesystem::create_directories(victim);
  ::chmod(shared.c_str(), 01777);
  std::filesystem::create_directory_symlink(victim, shared / "mine");
  WriteFileAtomic(shared / "mine" / "index.htm", "own link");
  EXPECT_TRUE(std::filesystem::exists(victim / "index.htm"));

  const Path planted = shared / "site";
  std::filesystem::create_directory_symlink(victim, planted);
  if (::lchown(planted.c_str(), OtherUser(), OtherUser()) != 0) GTEST_SKIP() << "only root can give a link to another user";
  for (const Path& file : {planted / "page.htm", planted / "." / "menu.js"}) {
    SCOPED_TRACE(file.string());
    try {
      WriteFileAtomic(file, "generated");
      ADD_FAILURE() << "the write followed the planted link";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("another user's link in a shared folder"), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(CopyFileIfAbsent(victim / "index.htm", planted / "copy.htm"), Error);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(victim), {}), 1);
}

// A file is read whole whatever its size says: a large one byte for byte,
// and one that tells no size ahead (the kernel's own files say 0) up to its
// end, or up to the limit.
TEST(FilesTest, ReadingTakesTheWholeFileWhateverItsSizeSays) {
  testing::Sandbox sandbox;
  std::string large(5 * 1024 * 1024 + 3, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 % 251);
  WriteFileAtomic(sandbox.path() / "large.bin", large);
  EXPECT_EQ(ReadRegularFile(sandbox.path() / "large.bin"), large);
  WriteFileAtomic(sandbox.path() / "empty.bin", "");
  EXPECT_EQ(ReadRegularFile(sandbox.path() / "empty.bin"), "");

  const std::string maps = ReadRegularFile("/proc/self/maps");
  ASSERT_GT(maps.size(), 1000u);  // more than the size says, and more than one read
  EXPECT_EQ(maps.back(), '\n');
  EXPECT_EQ(maps.find('\0'), std::string::npos);
  try {
    ReadRegularFile("/proc/self/maps", 100);
    ADD_FAILURE() << "read past the limit";
  } catch (const Error& e) {
    EXPECT_EQ(e.reason(), "the file is too large");
  }
}

// Reading never waits on a FIFO nor acts on a device: it is refused at once,
// with a reason that says what is wrong.
TEST(FilesTest, ReadingRefusesWhatIsNotARegularFile) {
  testing::Sandbox sandbox;
  const testing::UnwrittenFifo unwritten(sandbox.path() / "doc.tws");
  const Path& fifo = unwritten.path();
  ASSERT_TRUE(WriteTextFile(sandbox.path() / "big.ini", "0123456789"));
  struct Case {
    Path path;
    std::uint64_t limit;
    const char* reason;
  };
  for (const Case& c : {Case{fifo, UINT64_MAX, "not a regular file"}, Case{"/dev/zero", UINT64_MAX, "not a regular file"},
                        Case{sandbox.path(), UINT64_MAX, "not a regular file"},
                        Case{sandbox.path() / "missing.ini", UINT64_MAX, "No such file or directory"},
                        Case{sandbox.path() / "big.ini", 9, "the file is too large"}}) {
    SCOPED_TRACE(c.path.string());
    try {
      ReadRegularFile(c.path, c.limit);
      ADD_FAILURE() << "read";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "cannot read \"" + c.path.string() + "\": " + c.reason);
    }
    if (c.limit == UINT64_MAX) {
      std::string out = "kept";
      EXPECT_FALSE(ReadFile(c.path, out));
      EXPECT_EQ(out, "kept");
    }
  }
  EXPECT_EQ(ReadRegularFile(sandbox.path() / "big.ini", 10), "0123456789");

  // Asked not to follow a link, the read refuses one however it leads to a
  // regular file; a link in a folder above the name is still followed.
  std::filesystem::create_symlink(sandbox.path() / "big.ini", sandbox.path() / "link.ini");
  std::filesystem::create_directory_symlink(sandbox.path(), sandbox.path() / "folder");
  EXPECT_EQ(ReadRegularFile(sandbox.path() / "link.ini"), "0123456789");
  try {
    ReadRegularFile(sandbox.path() / "link.ini", UINT64_MAX, FinalLink::Refuse);
    ADD_FAILURE() << "followed";
  } catch (const Error& e) {
    EXPECT_EQ(e.reason(), "a symbolic link, not followed");
  }
  EXPECT_EQ(ReadRegularFile(sandbox.path() / "folder" / "big.ini", UINT64_MAX, FinalLink::Refuse), "0123456789");
}

// Sets the modification time of a file or folder back by `age`.
void Age(const Path& path, std::chrono::seconds age) {
  ASSERT_TRUE(SetModificationTime(path, std::chrono::system_clock::now() - age));
}

// What a run that was killed left behind goes with the next run; what a
// running process holds, what is too fresh to tell, another user's, and what
// only looks like a leftover stay.
TEST(FilesTest, LeftoversOfDeadRunsAreRemovedAndLiveOnesKept) {
  testing::Sandbox sandbox;
  const Path parent = sandbox.path() / "KVTemp";
  const auto old = kLeftoverAge + std::chrono::seconds(5);
  TempFolder live(parent, "~KVUP");
  ASSERT_TRUE(WriteTextFile(live.path() / "settings.kv", "x"));
  Age(live.path(), old);
  std::filesystem::create_directories(parent / "~KVUP17" / "sub");
  ASSERT_TRUE(WriteTextFile(parent / "~KVUP17" / "sub" / "in.ses", "x"));
  Age(parent / "~KVUP17", old);
  std::filesystem::create_directories(parent / "~KVUP18up");  // the other kind: left to its own sweep
  Age(parent / "~KVUP18up", old);
  std::filesystem::create_directories(parent / "~KVUP19");  // fresh: perhaps a run of an older version
  std::filesystem::create_directories(parent / "~KVUPx");   // not a name of ours
  Age(parent / "~KVUPx", old);
  std::filesystem::create_directories(sandbox.path() / "elsewhere");
  ASSERT_TRUE(WriteTextFile(sandbox.path() / "elsewhere" / "keep.txt", "x"));
  std::filesystem::create_directory_symlink(sandbox.path() / "elsewhere", parent / "~KVUP20");
  const bool root = ::geteuid() == 0;
  if (root) {
    std::filesystem::create_directories(parent / "~KVUP21");
    ASSERT_EQ(::chown((parent / "~KVUP21").c_str(), 65534, 65534), 0);
    Age(parent / "~KVUP21", old);
  }

  EXPECT_EQ(RemoveDeadTempFolders(parent, "~KVUP"), 1u);
  EXPECT_FALSE(std::filesystem::exists(parent / "~KVUP17"));
  for (const Path& kept : {live.path() / "settings.kv", parent / "~KVUP18up", parent / "~KVUP19", parent / "~KVUPx",
                           sandbox.path() / "elsewhere" / "keep.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
  }
  EXPECT_TRUE(std::filesystem::is_symlink(parent / "~KVUP20"));
  if (root) {
    EXPECT_TRUE(std::filesystem::exists(parent / "~KVUP21"));
  }
  EXPECT_EQ(RemoveDeadTempFolders(parent, "~KVUP", "up"), 1u);

  // A process that holds a folder keeps it until it ends, killed or not.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TempFolder held(parent, "~KVUP");
    Age(held.path(), old);
    ::kill(::getpid(), SIGSTOP);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_EQ(RemoveDeadTempFolders(parent, "~KVUP"), 0u);
  ::kill(child, SIGKILL);
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(RemoveDeadTempFolders(parent, "~KVUP"), 1u);
  EXPECT_TRUE(std::filesystem::exists(live.path() / "settings.kv"));
}

// A save killed before its rename leaves a hidden temporary beside the file;
// the next save of that file removes it, and no other file's.
TEST(FilesTest, SavingRemovesTheDeadTemporariesOfTheSameFile) {
  testing::Sandbox sandbox;
  const Path folder = sandbox.path() / "site";
  std::filesystem::create_directories(folder);
  const auto old = kLeftoverAge + std::chrono::seconds(5);
  // Made as the killed runs made them, not by a write of this process: the
  // first write into a folder is when it is looked at for leftovers.
  const auto make = [&folder](const char* name) { std::ofstream(folder / name) << "partial"; };
  for (const char* name : {".doc.tws.tmp123", ".doc.tws.tmp9", ".page.htm.tmp7", ".doc.tws.tmpx"}) {
    make(name);
    Age(folder / name, old);
  }
  make(".doc.tws.tmp8");  // fresh: a save in progress, perhaps of an older version
  // One that a running save holds.
  const int held = ::open((folder / ".doc.tws.tmp9").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  WriteFileAtomic(folder / "doc.tws", "saved");
  ::close(held);
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"doc.tws", ".doc.tws.tmp8", ".doc.tws.tmp9", ".page.htm.tmp7", ".doc.tws.tmpx"}));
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

// A first start killed while it copies the shipped gallery (here by the
// file size limit, midway through the copy) leaves nothing in the user's
// folder; the dead temporary of an older run goes with the next copy.
TEST(FilesTest, CopyIfAbsentKilledMidwayLeavesNothingBehind) {
  testing::Sandbox sandbox;
  const Path from = sandbox.path() / "from.db";
  WriteFileAtomic(from, std::string(3 << 20, 'x'));
  const Path folder = sandbox.path() / "data";
  std::filesystem::create_directories(folder);
  const auto listing = [&folder] {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  };

  const int status = testing::InChildWithFileSizeLimit(1 << 20, [&] {
    try {
      CopyFileIfAbsent(from, folder / "skins");
    } catch (...) {
    }
    return 0;
  });
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the copy was not stopped midway";
  EXPECT_EQ(listing(), std::set<std::string>{});

  std::ofstream(folder / ".skins.tmp77") << "partial";
  Age(folder / ".skins.tmp77", kLeftoverAge + std::chrono::seconds(5));
  EXPECT_TRUE(CopyFileIfAbsent(from, folder / "skins"));
  EXPECT_EQ(listing(), std::set<std::string>{"skins"});
  EXPECT_EQ(std::filesystem::file_size(folder / "skins"), 3u << 20);
}

}  // namespace
}  // namespace platform::fs
