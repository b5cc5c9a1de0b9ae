/*
 * Checks the container layout byte by byte and how XCompFile treats sound and damaged containers.
 * U32, EntryBytes and Container build the expected bytes by hand, so the layout is stated here
 * independently of Create and Append. The fixture puts such bytes into a test folder, and the
 * tests compare return values, file contents and folder listings. The last test gives the same
 * containers to the in-memory readers and to the file readers and expects both to agree.
 */
#include "document/XCompFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/archive/Archive.h"
#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

std::string U32(std::uint32_t v) {
  platform::archive::ArchiveWriter w;
  w.WriteUInt(v);
  return w.Take();
}

// An entry as stored, with sizes that may be made wrong on purpose.
std::string EntryBytes(const std::string& name, const std::string& data, std::int64_t sizeDelta = 0) {
  // The stored length includes the closing NUL, so "a.bin" counts as 6 and an empty name as 1.
  const std::uint32_t nameLength = static_cast<std::uint32_t>(name.size() + 1);
  // The size also counts the two four-byte fields in front of the name: "a.bin" with "hello" gives
  // 6 + 5 + 8 = 19. A negative delta works through unsigned wrap-around: "a" with "data" and -5
  // gives 9.
  const auto size = static_cast<std::uint32_t>(nameLength + data.size() + 8 + sizeDelta);
  return U32(size) + U32(nameLength) + name + '\0' + data;
}

// The s suffix keeps the NUL inside the literal, so the magic takes ten bytes, the count starts at
// offset 10 and the first entry at 14.
std::string Container(std::uint32_t count, const std::string& entries) { return "XCOMPFILE\0"s + U32(count) + entries; }

class XCompFileTest : public ::testing::Test {
 protected:
  // Writing the same name again replaces the earlier file; the tests that loop over cases rely on
  // this.
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir.path() / name;
    platform::fs::WriteFileAtomic(p, bytes);
    return p.string();
  }
  std::string Read(const fs::path& p) {
    std::string out;
    // EXPECT and not ASSERT, which needs a function returning void. After a failed read the test
    // goes on with whatever is in out.
    EXPECT_TRUE(platform::fs::ReadFile(p, out)) << p;
    return out;
  }
  // Every path below the test folder.
  std::set<std::string> Listing() {
    // Holds paths only, folders included, so a change of content must be checked separately.
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) out.insert(e.path().string());
    return out;
  }
  std::string MakeOutFolder() {
    // Two levels deep, so that an entry climbing one level with ".." would still land below the
    // test folder, where Listing sees it.
    const fs::path p = dir.path() / "out" / "deeper";
    fs::create_directories(p);
    return p.string();
  }

  platform::fs::TempFolder dir{platform::testing::Sandbox::TestsFolder(), "xcomp"};
};

TEST_F(XCompFileTest, EmptyContainerIsFourteenBytesAndExtractsNothing) {
  const std::string c = (dir.path() / "c.tws").string();
  ASSERT_TRUE(XCompFile::Create(c));
  // Nine letters and five NULs: the first NUL ends the magic, the other four are the count of 0.
  EXPECT_EQ(Read(c), "XCOMPFILE\0\0\0\0\0"s);
  EXPECT_TRUE(XCompFile::CheckHeader(c));
  const std::string out = MakeOutFolder();
  EXPECT_TRUE(XCompFile::ExtractAll(c, out));
  EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(XCompFileTest, AppendedFilesAreStoredByBareNameAndExtractBack) {
  const std::string c = (dir.path() / "c.tws").string();
  ASSERT_TRUE(XCompFile::Create(c));
  const std::string a = Write("a.bin", "hello"s);
  const std::string empty = Write("empty", ""s);
  ASSERT_TRUE(XCompFile::Append(c, a));
  ASSERT_TRUE(XCompFile::Append(c, empty));
  // Comparing the whole file shows that each Append raised the count and put its entry after the
  // earlier ones, here 14 + 19 + 14 = 47 bytes.
  EXPECT_EQ(Read(c), Container(2, EntryBytes("a.bin", "hello") + EntryBytes("empty", "")));

  std::uint32_t count = 0;
  EXPECT_TRUE(XCompFile::GetCount(c, count));
  EXPECT_EQ(count, 2u);
  std::string name;
  EXPECT_TRUE(XCompFile::GetEntryName(c, 1, name));
  EXPECT_EQ(name, "empty");
  // Indexes start at 0, so the index equal to the count is the first one refused.
  EXPECT_FALSE(XCompFile::GetEntryName(c, 2, name));

  const std::string out = MakeOutFolder();
  EXPECT_TRUE(XCompFile::ExtractAll(c, out));
  EXPECT_EQ(Read(fs::path(out) / "a.bin"), "hello");
  EXPECT_TRUE(fs::exists(fs::path(out) / "empty"));
  EXPECT_EQ(fs::file_size(fs::path(out) / "empty"), 0u);
}

TEST_F(XCompFileTest, LargeEntriesCopyWhole) {
  std::string data;
  // 7 and 256 share no factor, so any 256 bytes in a row hold each byte value once, NUL included;
  // a copy that treats the data as text would fail.
  for (int i = 0; i < 5000; ++i) data += static_cast<char>(i * 7);
  const std::string c = Write("c.tws", Container(1, EntryBytes("big", data)));
  const std::string out = MakeOutFolder();
  EXPECT_TRUE(XCompFile::ExtractEntry(c, 0, out));
  EXPECT_EQ(Read(fs::path(out) / "big"), data);
}

TEST_F(XCompFileTest, HeaderMustBeTheExactMagic) {
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
  };
  // The first row ends right after the magic and still passes: the header check does not ask for a
  // count.
  for (const Case& c : {Case{"magic", "XCOMPFILE\0"s, true}, Case{"tenth byte not NUL", "XCOMPFILEX\0\0\0\0"s, false},
                        Case{"short", "XCOMPFILE"s, false}, Case{"text", "hello, this is text"s, false},
                        Case{"empty", ""s, false}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(XCompFile::CheckHeader(Write("h", c.bytes)), c.ok);
  }
  EXPECT_FALSE(XCompFile::CheckHeader((dir.path() / "missing").string()));
}

TEST_F(XCompFileTest, AppendFailuresLeaveTheContainerAsItWas) {
  const std::string missing = (dir.path() / "missing.tws").string();
  // The source exists here, so the failure comes from the container alone, and Append must not
  // create it.
  EXPECT_FALSE(XCompFile::Append(missing, Write("a", "x")));
  EXPECT_FALSE(fs::exists(missing));

  const std::string c = Write("c.tws", Container(1, EntryBytes("a", "x")));
  const std::string before = Read(c);
  EXPECT_FALSE(XCompFile::Append(c, (dir.path() / "no-such-source").string()));
  EXPECT_FALSE(XCompFile::Append(c, dir.path().string()));  // a folder is not a file
  EXPECT_EQ(Read(c), before);
}

TEST_F(XCompFileTest, SourcePathEndingInASeparatorGivesAnEmptyNameThatIsNotExtracted) {
  const std::string c = (dir.path() / "c.tws").string();
  ASSERT_TRUE(XCompFile::Create(c));
  // Stored as written, with a name length of 1...
  const std::string bytes = Container(1, EntryBytes("", ""));
  // The entry starts behind the 14 header bytes; its size is 1 + 0 + 8 = 9, all of it fields and
  // the NUL.
  EXPECT_EQ(bytes.substr(14, 9), U32(9) + U32(1) + '\0');
  const std::string stored = Write("stored.tws", bytes);
  // ...and refused on extraction, since it names no file.
  const std::string out = MakeOutFolder();
  EXPECT_FALSE(XCompFile::ExtractAll(stored, out));
  EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(XCompFileTest, DamagedContainersAreRefusedWithoutWritingOutsideTheFolder) {
  struct Case {
    const char* name;
    std::string bytes;
    bool entryZeroIsSound = false;  // only the count is wrong
  };
  // Each row breaks one rule. With a delta of 1000, for example, the size says 1014 where the
  // entry has 14 bytes. The container's own name is refused although the output folder is not the
  // one the container lies in.
  const Case cases[] = {
      {"size below name length + 8", Container(1, EntryBytes("a", "data", -5))},
      {"size below the header", Container(1, U32(4) + U32(2) + "a\0"s)},
      {"name length 0", Container(1, U32(12) + U32(0) + "data"s)},
      {"name length past the end", Container(1, U32(100) + U32(90) + "abc"s)},
      {"name length beyond the cap", Container(1, U32(5000 + 8) + U32(5000) + std::string(5000, 'n'))},
      {"data past the end", Container(1, EntryBytes("a", "data", 1000))},
      {"entry header cut short", Container(1, U32(10))},
      {"count larger than the file holds", Container(1000000, EntryBytes("a", "x")), true},
      {"count 0x7FFFFFFF", Container(0x7FFFFFFF, EntryBytes("a", "x")), true},
      {"parent folder name", Container(1, EntryBytes("..", "x"))},
      {"current folder name", Container(1, EntryBytes(".", "x"))},
      {"relative path", Container(1, EntryBytes("../escaped", "x"))},
      {"absolute path", Container(1, EntryBytes("/tmp/escaped", "x"))},
      {"backslash path", Container(1, EntryBytes("..\\escaped", "x"))},
      {"folder and name", Container(1, EntryBytes("sub/escaped", "x"))},
      {"the container's own name", Container(1, EntryBytes("c.tws", "overwritten"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("c.tws", c.bytes);
    const std::string out = MakeOutFolder();
    const std::set<std::string> before = Listing();
    EXPECT_FALSE(XCompFile::ExtractAll(path, out));
    // With only the count wrong, entry 0 can still be extracted by itself, so a refusal is not
    // expected there.
    if (!c.entryZeroIsSound) {
      EXPECT_FALSE(XCompFile::ExtractEntry(path, 0, out));
    }
    // This holds for the rows with a wrong count too: ExtractAll must refuse them before it writes
    // their sound first entry.
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(Read(path), c.bytes);
    fs::remove_all(dir.path() / "out");
  }
  // Listing covers the test folder only, so a file that got out to the temp root needs its own
  // check.
  EXPECT_FALSE(fs::exists(platform::fs::TempRoot() / "escaped"));
}

TEST_F(XCompFileTest, ARefusedEntryDoesNotStopTheOthers) {
  const std::string path =
      Write("c.tws", Container(3, EntryBytes("../bad", "x") + EntryBytes("good", "ok") + EntryBytes("a/b", "y")));
  const std::string out = MakeOutFolder();
  // False reports the two refused names, yet the entry between them is written. A bad name thus
  // costs one entry, unlike a count the file cannot hold, which stops everything.
  EXPECT_FALSE(XCompFile::ExtractAll(path, out));
  EXPECT_EQ(Read(fs::path(out) / "good"), "ok");
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

TEST_F(XCompFileTest, EntriesAreFoundThroughTheSizesBeforeThem) {
  // Entry 0 claims one byte less than it holds: it still extracts (shorter),
  // but entry 1 is then looked for in the wrong place.
  const std::string path = Write("c.tws", Container(2, EntryBytes("first", "abcd", -1) + "d" + EntryBytes("second", "x")));
  const std::string out = MakeOutFolder();
  EXPECT_TRUE(XCompFile::ExtractEntry(path, 0, out));
  // The stored size is 6 + 4 + 8 - 1 = 17, which leaves 17 - 8 - 6 = 3 bytes of data.
  EXPECT_EQ(Read(fs::path(out) / "first"), "abc");
  // Entry 1 is looked for at 14 + 17 = 31 but starts at 33, so the two 'd' bytes before it are
  // read as part of its size.
  EXPECT_FALSE(XCompFile::ExtractEntry(path, 1, out));
  EXPECT_FALSE(fs::exists(fs::path(out) / "second"));
}

TEST_F(XCompFileTest, CopiesBetweenFilesAndArchives) {
  std::string data;
  for (int i = 0; i < 3000; ++i) data += static_cast<char>(i);
  const std::string source = Write("source", data);
  platform::archive::ArchiveWriter w;
  w.WriteBytes("head");
  // The number does not limit how much is copied: all 3000 bytes arrive, with 952 left over after
  // two times 1024. The copy back uses 1000, which divides the length exactly.
  ASSERT_TRUE(XCompFile::CopyFileToArchive(source, 1024, w));
  EXPECT_EQ(w.bytes(), "head" + data);

  platform::archive::ArchiveReader r(w.bytes());
  // Steps over "head"; the copy then runs from the reader's position to the end.
  r.Skip(4);
  const std::string dest = Write("dest", "old content that is longer than nothing");
  // The copy must also succeed when the destination exists and is read-only.
  fs::permissions(dest, fs::perms::owner_read);
  ASSERT_TRUE(XCompFile::CopyArchiveToFile(r, 1000, dest));
  EXPECT_EQ(Read(dest), data);
  EXPECT_FALSE(XCompFile::CopyFileToArchive((dir.path() / "missing").string(), 1024, w));
}

}  // namespace

namespace {

// What the file readers extract, read the same way from memory.
TEST_F(XCompFileTest, ContainersInMemoryReadAsTheFileReadersExtract) {
  const std::string cases[] = {
      Container(2, EntryBytes("a.txt", "first") + EntryBytes("b", "")),
      Container(3, EntryBytes("../bad", "x") + EntryBytes("good", "ok") + EntryBytes("a/b", "y")),
      Container(2, EntryBytes("first", "abcd", -1) + "d" + EntryBytes("second", "x")),
      Container(1, EntryBytes("a", "data", 1000)),
      Container(1000000, EntryBytes("a", "x")),
      "XCOMPFILE\0"s,
  };
  for (const std::string& bytes : cases) {
    // PrintToString makes the NULs and other unprintable bytes visible in a failure message.
    SCOPED_TRACE(::testing::PrintToString(bytes));
    const std::string path = Write("c.tws", bytes);
    const std::string out = MakeOutFolder();
    const bool extracted = XCompFile::ExtractAll(path, out);
    // Sets, because a directory is listed in no fixed order while ReadAll follows the container.
    std::set<std::pair<std::string, std::string>> files;
    for (const auto& e : fs::directory_iterator(out)) files.insert({e.path().filename().string(), Read(e.path())});
    std::set<std::pair<std::string, std::string>> read;
    EXPECT_EQ(XCompFile::ReadAll(bytes, [&](const std::string& name, std::string_view data) {
                read.insert({name, std::string(data)});
              }),
              extracted);
    EXPECT_EQ(read, files);
    // Between them the two indexes meet sound, refused, misplaced and absent entries; in the
    // second container, 0 is refused and 1 is read.
    for (std::uint32_t index : {0u, 1u}) {
      std::string name;
      std::string data;
      const bool one = XCompFile::ReadEntry(bytes, index, name, data);
      EXPECT_EQ(one, XCompFile::ExtractEntry(path, index, out)) << index;
      if (one) {
        EXPECT_EQ(data, Read(fs::path(out) / name)) << index;
      }
    }
    // Files left from one container would otherwise be counted as extracted from the next.
    fs::remove_all(dir.path() / "out");
  }
}

}  // namespace
