/*
 * Checks how a menu scheme, held in a MenuSettings record, becomes bytes and is read back, against
 * a byte layout spelled out here instead of taken from the writer. Token strings give the expected
 * order of the fields and KvsToken encodes them. Filled supplies a record whose values follow from
 * the field offsets, so swapped fields show up as wrong values. Bytes builds a file in memory,
 * which several tests then cut or alter before reading it. The fixture gives each test a folder
 * and a scripted UI, whose list of shown boxes tells whether a failure was announced or kept
 * quiet.
 */
#include "document/SchemeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document/MenuModel.h"
#include "document/MenuSettings.h"
#include "document/MenuTreeListener.h"
#include "document/ProgramFolder.h"
#include "document/QuietMode.h"
#include "document/SettingsFields.h"
#include "document/SiteToolsSettings.h"
#include "document/testing/ArchiveTokens.h"
#include "platform/archive/Archive.h"
#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"
#include "platform/ui/UiService.h"

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;
using platform::archive::ArchiveReader;
using platform::archive::ArchiveWriter;
using platform::ui::Answer;
using testing_tokens::Expected;

// The fields of block 2 in file order, which is not offset order: 1936 is followed by 1916. The
// number is a field's offset and the letter its type, so moving a token changes the bytes the test
// demands.
const char kBlock2Tokens[] =
    "i1936 i1916 i1924 i1944 i1940 i1956 i1948 i1928 i1976 i1980 i1952 s1960 i1984 i1988 i1996 i1964 i1992 i1968 "
    "i1972 i1932 i2004 s2000 i1920 i1908 i1912 i2640 i2660 i2680 i3000 i2996 s2988 s2992 i2984 i2976 i2800 i2792 "
    "i2788 s2784 i2780 s2776 i2772 i3032 i3036 i3040 i3140 i3144 i3148 i3320 s3096 i3100 i3324 i2760 i2764 i2768 "
    "i3332 i3336";

// The length word leaves out the closing NUL: "ab" becomes 02 00 00 00 61 62 00. The text is not
// converted, so this agrees with WriteBinaryString only for text that has the same bytes in UTF-8
// and Windows-1252.
void KvsString(const std::string& s, ArchiveWriter& w) {
  w.WriteUInt(static_cast<std::uint32_t>(s.size()));
  w.WriteBytes(s);
  w.WriteZeros(1);
}

// Lower-case tokens in the scheme file's own encoding: i<n> and c<n> an int,
// s<n> a string holding StringFor(n), l<n> the list ListFor(n).
void KvsToken(const std::string& t, ArchiveWriter& w) {
  // For "s800" the letter picks the encoding and n is 800. stoul throws when no digits follow the
  // letter.
  const auto n = static_cast<std::uint32_t>(std::stoul(t.substr(1)));
  switch (t[0]) {
    case 'i':
    // Both letters give the same four bytes. The round-trip test looks up the numbers of i tokens
    // as field offsets, which a constant such as c1002 is not.
    case 'c': w.WriteInt(static_cast<std::int32_t>(n)); break;
    case 's': KvsString(testing_tokens::StringFor(n), w); break;
    case 'l':
      // The count is fixed at 2, so ListFor has to return two names for the bytes to be well
      // formed.
      w.WriteInt(2);
      for (const std::string& s : testing_tokens::ListFor(n)) KvsString(s, w);
      break;
    // An unknown letter fails the test but writes nothing and lets it run on.
    default: ADD_FAILURE() << t;
  }
}

// The order of the Add calls is the order of the bytes: block kind, 20 levels, the fields after
// the levels and, on request, block 2.
Expected SchemeExpected(bool withBlock2) {
  Expected e;
  e.Add(withBlock2 ? "c2" : "c1", KvsToken);
  // Level 3, for example, gives i12 l164 c3, then s836 i1076 s840 i1080 s844 i1084, then s1292
  // i1372 i1532 s1452.
  for (std::uint32_t k = 0; k < 20; ++k) {
    auto n = [](char kind, std::uint32_t offset) { return std::string(1, kind) + std::to_string(offset) + " "; };
    std::string t = n('i', 4 * k) + n('l', 80 + 28 * k) + "c3 ";  // levelFlagB and levelFlagC are both set
    for (std::uint32_t j = 0; j < 3; ++j) t += n('s', 800 + 12 * k + 4 * j) + n('i', 1040 + 12 * k + 4 * j);
    t += n('s', 1280 + 4 * k) + n('i', 1360 + 4 * k) + n('i', 1520 + 4 * k) + n('s', 1440 + 4 * k);
    e.Add(t, KvsToken);
  }
  e.Add("i1600 c1002 i1620 s1612 i1616 s1716 s1608", KvsToken);
  if (withBlock2) e.Add(kBlock2Tokens, KvsToken);
  return e;
}

// Builds a record in which a field's value follows from its offset; the int at offset 1600 holds
// 1600.
MenuSettings Filled(std::int32_t blockKind) {
  MenuSettings s;
  testing_tokens::FillByOffset(s, MenuSettingsFields());
  // Set after the fill, so that the fill cannot overwrite it.
  s.schemeBlockKind = blockKind;
  return s;
}

// Gives the same bytes that Write puts in a file for this record, without the disk or the question
// about replacing. Block 2 follows only when the kind is 2.
std::string Bytes(const MenuSettings& s) {
  ArchiveWriter w;
  SchemeFile::WriteBlock1(w, s);
  if (s.schemeBlockKind == 2) SchemeFile::WriteBlock2(w, s);
  return w.Take();
}

class SchemeFileTest : public ::testing::Test {
 protected:
  std::string PathOf(const std::string& name) { return (sandbox.path() / name).string(); }
  // A failed read is recorded but does not end the test; the caller then compares whatever `out`
  // holds.
  std::string Read(const std::string& path) {
    std::string out;
    EXPECT_TRUE(platform::fs::ReadFile(path, out));
    return out;
  }

  platform::testing::Sandbox sandbox;
  platform::ui::ScriptedUi ui;
  // Has to stay below `ui`: members are built in declaration order and destroyed in reverse, so
  // the scripted UI exists for as long as it is installed.
  platform::ui::ScopedUi scopedUi{ui};
  SiteToolsSettings site;
};

// Runs both block kinds through a file. The bytes are compared with the token layout first, so an
// error that writer and reader share cannot cancel itself out in the round trip.
TEST_F(SchemeFileTest, BlocksStoreTheirFieldsInOrder) {
  for (std::int32_t kind : {1, 2}) {
    SCOPED_TRACE(kind);
    const MenuSettings s = Filled(kind);
    const std::string path = PathOf("s.kvs");
    ASSERT_TRUE(SchemeFile::Write(true, s, site, path));
    const Expected e = SchemeExpected(kind == 2);
    const std::string bytes = Read(path);
    EXPECT_TRUE(e.Matches(bytes));

    MenuSettings back;
    ArchiveReader r(bytes);
    ASSERT_TRUE(SchemeFile::Read(r, back, site, true));
    // Reading has to use up exactly what was written, which catches a last field that is written
    // but not read.
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back.schemeBlockKind, kind);
    EXPECT_EQ(back.levelFlagB[3], 1);  // flags come back as bits
    EXPECT_EQ(back.levelFlagC[3], 1);
    back.levelFlagB = s.levelFlagB;
    back.levelFlagC = s.levelFlagC;
    const auto& table = MenuSettingsFields();
    const MenuSettings defaults;
    for (const char kind2 : {'i', 's'}) {
      for (std::uint32_t offset : e.Numbers(kind2)) {
        SCOPED_TRACE(offset);
        if (kind2 == 'i') {
          EXPECT_EQ(*table.Int(back, offset), *table.Int(s, offset));
        } else {
          EXPECT_EQ(*table.String(back, offset), *table.String(s, offset));
        }
      }
    }
    EXPECT_EQ(back.fontFaceLists, s.fontFaceLists);
    if (kind == 1) {
      EXPECT_EQ(back.skinName, defaults.skinName);  // block 2 was not there
    }
  }
}

TEST_F(SchemeFileTest, StringsAreLengthBytesAndNul) {
  ArchiveWriter w;
  SchemeFile::WriteBinaryString("", w);
  SchemeFile::WriteBinaryString("ab", w);
  // The empty string takes five zero bytes, a zero length word and its NUL. The s suffix keeps the
  // embedded NULs, where a plain literal would end at the first one.
  EXPECT_EQ(w.bytes(), "\0\0\0\0\0\x02\0\0\0ab\0"s);

  // A length from 0x100000 on empties the field and the next read starts
  // right after the length word; text after a NUL is dropped.
  ArchiveWriter odd;
  // The first read takes only this word and clears "old". The second takes length 5, the bytes
  // "ab", NUL, "cd" and the closing NUL, and keeps "ab".
  odd.WriteUInt(0x100000);
  odd.WriteUInt(5);
  odd.WriteBytes("ab\0cd\0"s);
  ArchiveReader r(odd.bytes());
  std::string first = "old";
  std::string second;
  SchemeFile::ReadBinaryString(r, first);
  SchemeFile::ReadBinaryString(r, second);
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, "ab");
  EXPECT_TRUE(r.AtEnd());
}

TEST_F(SchemeFileTest, TextBeyondWindows1252IsMarkedUtf8) {
  struct Case {
    const char* name;
    std::string text;    // UTF-8
    std::string stored;  // between the length word and the NUL
  };
  // Stored in the code page, the last text would be EF BB BF 78, the same bytes as a marked "x",
  // and its first three characters would be lost on reading.
  for (const Case& c : {
           // The literals are split before the d because a hex escape runs on over hex digits:
           // \xBCd would be read as one escape.
           Case{"fits the code page", "Caf\xC3\xA9 \xE2\x80\x9CS\xC3\xBC" "d\xE2\x80\x9D", "Caf\xE9 \x93S\xFC" "d\x94"},
           Case{"japanese font name", "\xE3\x83\xA1\xE3\x82\xA4\xE3\x83\xAA\xE3\x82\xAA",
                "\xEF\xBB\xBF\xE3\x83\xA1\xE3\x82\xA4\xE3\x83\xAA\xE3\x82\xAA"},
           Case{"emoji", "\xF0\x9F\x8D\x95", "\xEF\xBB\xBF\xF0\x9F\x8D\x95"},
           // Windows-1252 text that begins like the mark is marked too.
           Case{"mark look-alike", "\xC3\xAF\xC2\xBB\xC2\xBFx", "\xEF\xBB\xBF\xC3\xAF\xC2\xBB\xC2\xBFx"},
       }) {
    SCOPED_TRACE(c.name);
    ArchiveWriter w;
    SchemeFile::WriteBinaryString(c.text, w);
    ArchiveWriter want;
    want.WriteUInt(static_cast<std::uint32_t>(c.stored.size()));
    want.WriteBytes(c.stored);
    want.WriteZeros(1);
    EXPECT_EQ(w.bytes(), want.bytes());
    ArchiveReader r(w.bytes());
    std::string back;
    SchemeFile::ReadBinaryString(r, back);
    EXPECT_EQ(back, c.text);
  }

  // A whole scheme with a font name and a skin name outside the code page.
  MenuSettings s = Filled(2);
  s.fontFaceLists[3] = {"\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF", "Arial"};
  // The skin name is stored in block 2 and the font lists in block 1, so a scheme of kind 2 takes
  // such text through both.
  s.skinName = "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0";
  const std::string bytes = Bytes(s);
  ArchiveReader r(bytes);
  MenuSettings back;
  ASSERT_TRUE(SchemeFile::Read(r, back, site, true));
  EXPECT_EQ(back.fontFaceLists[3], s.fontFaceLists[3]);
  EXPECT_EQ(back.skinName, s.skinName);
}

TEST_F(SchemeFileTest, ReadIgnoresOtherFlagBitsAndTheConstant) {
  std::string bytes = Bytes(Filled(1));
  // The flags of level 0 follow its first int and its two-name list.
  const std::size_t flagsAt = 4 + 4 + 4 + 2 * (4 + 3 + 1);
  // The offset comes to 28: block kind, first int and name count take 12 bytes, and two names of 4
  // length bytes, 3 characters and a NUL take 16. Bit 0 is levelFlagB and bit 1 levelFlagC.
  bytes[flagsAt] = static_cast<char>(0xFE);  // bit 0 clear, bit 1 set, others set
  // 1002 is 0x03EA, stored low byte first. The flag edit above does not move anything, so an
  // offset found in a fresh copy holds for `bytes` too.
  const std::size_t constantAt = Bytes(Filled(1)).find("\xEA\x03\0\0"s);
  ASSERT_NE(constantAt, std::string::npos);
  bytes[constantAt] = 7;
  MenuSettings back;
  ArchiveReader r(bytes);
  ASSERT_TRUE(SchemeFile::Read(r, back, site, true));
  EXPECT_EQ(back.levelFlagB[0], 0);
  EXPECT_EQ(back.levelFlagC[0], 1);

  // The altered constant is not carried along in the record: writing puts 1002 back.
  ArchiveWriter w;
  SchemeFile::WriteBlock1(w, back);
  EXPECT_NE(w.bytes().find("\xEA\x03\0\0"s), std::string::npos);
}

// A list of 100 names is the longest that passes whole. Reading is not quiet here, so the empty
// list of boxes at the end shows that nothing was refused.
TEST_F(SchemeFileTest, FontNameCountIsLimited) {
  MenuSettings s = Filled(2);
  s.fontFaceLists[5].assign(100, "Arial");
  {
    MenuSettings back;
    const std::string bytes = Bytes(s);
    ArchiveReader reader(bytes);
    EXPECT_TRUE(SchemeFile::Read(reader, back, site, false));
    EXPECT_EQ(back.fontFaceLists[5].size(), 100u);
  }
  // A list longer than readers take is cut when written.
  s.fontFaceLists[5].assign(150, "Arial");
  {
    MenuSettings back;
    const std::string bytes = Bytes(s);
    ArchiveReader reader(bytes);
    EXPECT_TRUE(SchemeFile::Read(reader, back, site, false));
    EXPECT_EQ(back.fontFaceLists[5].size(), 100u);
  }
  EXPECT_TRUE(ui.Shown().empty());
}

TEST_F(SchemeFileTest, TooManyFontNamesAreRefusedAndChangeNothing) {
  std::string tooMany = Bytes(Filled(2));
  // Only the low byte of the count is changed. The count was 2, so its other bytes are zero and it
  // becomes 101.
  tooMany[4 + 4] = 101;  // level 0's name count
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet);
    // A UI of its own for each pass keeps the count of boxes from carrying over from the loud pass
    // to the quiet one.
    platform::ui::ScriptedUi local;
    platform::ui::ScopedUi use(local);
    // The values set before the read would reveal a refused read that had already written part of
    // its result.
    MenuSettings target;
    target.skinName = "mine";
    target.levelFlagA[0] = 42;
    ArchiveReader r(tooMany);
    EXPECT_FALSE(SchemeFile::Read(r, target, site, quiet));
    EXPECT_EQ(target.skinName, "mine");
    EXPECT_EQ(target.levelFlagA[0], 42);
    ASSERT_EQ(local.Shown().size(), quiet ? 0u : 1u);
    if (!quiet) {
      EXPECT_EQ(local.Shown()[0].text, "Error: Invalid file format");
      EXPECT_EQ(local.Shown()[0].caption, "Tarnwick Studio");
      EXPECT_EQ(local.Shown()[0].icon, platform::ui::Icon::Error);
    }
  }
}

// A file cut short anywhere, or empty, is refused as a whole: the head of a
// scheme must not pass for a skin with the default look. Bytes after a whole
// file do no harm.
TEST_F(SchemeFileTest, ShortFilesAreRefusedAndChangeNothing) {
  const auto& table = MenuSettingsFields();
  const MenuSettings full = Filled(2);
  const std::string bytes = Bytes(full);
  // The two kinds differ within block 1 only in the value of the block kind, so this length is
  // also where block 2 starts in `bytes`.
  const std::size_t block1 = Bytes(Filled(1)).size();
  // Level 0 starts with its flag and its name count; its first name follows.
  const std::size_t firstName = 4 + 4 + 4;
  const std::string& name0 = full.fontFaceLists[0].at(0);
  struct Case {
    const char* what;
    std::size_t cut;
    const char* failure;
  };
  for (const Case& c : {Case{"empty", 0, "the file is empty"}, Case{"after the block kind", 4, "the file is cut short"},
                        Case{"inside the first font name", firstName + 4 + name0.size() / 2, "the file is cut short"},
                        Case{"its first 100 bytes", 100, "the file is cut short"},
                        Case{"after block 1 of a file announcing block 2", block1, "the file is cut short"},
                        Case{"inside block 2's last field", bytes.size() - 1, "the file is cut short"}}) {
    SCOPED_TRACE(c.what);
    // Makes sure that a case really takes something away; a cut at the full size would be a whole
    // file.
    ASSERT_LT(c.cut, bytes.size());
    MenuSettings target;
    target.levelFlagA[1] = 77;
    const MenuSettings before = target;
    const std::string cut = bytes.substr(0, c.cut);
    ArchiveReader r(cut);
    std::string failure;
    EXPECT_FALSE(SchemeFile::Read(r, target, site, false, &failure));
    EXPECT_EQ(failure, c.failure);
    // Among these, 0 and 4 start levels 0 and 1, 1600 is the first field after the levels, and
    // 1936 and 3336 are the first and last of block 2.
    for (std::uint32_t offset : {1720u, 0u, 4u, 1600u, 1936u, 3336u}) {
      EXPECT_EQ(*table.Int(target, offset), *table.Int(before, offset)) << offset;
    }
    EXPECT_EQ(target.fontFaceLists[0], before.fontFaceLists[0]);
    // The boxes of earlier cases are still in the list, so the newest one is looked at.
    ASSERT_FALSE(ui.Shown().empty());
    EXPECT_EQ(ui.Shown().back().text, "Error: Invalid file format");
  }
  const std::size_t refusals = ui.Shown().size();

  // A file of block 1 alone is whole; so is one with bytes after its end.
  for (const std::string& whole : {Bytes(Filled(1)), bytes + "trailing"}) {
    MenuSettings target;
    ArchiveReader r(whole);
    EXPECT_TRUE(SchemeFile::Read(r, target, site, false));
    EXPECT_EQ(*table.Int(target, 1600), 1600);
  }
  EXPECT_EQ(ui.Shown().size(), refusals);
}

TEST_F(SchemeFileTest, WriteAsksBeforeReplacingAFile) {
  const std::string path = PathOf("s.kvs");
  platform::fs::WriteFileAtomic(path, "old");
  const MenuSettings s;

  // Answers are queued before the call that asks, because Write needs the answer before it
  // returns.
  ui.QueueAnswer(Answer::No);
  EXPECT_FALSE(SchemeFile::Write(false, s, site, path));
  EXPECT_EQ(Read(path), "old");
  ASSERT_EQ(ui.Shown().size(), 1u);
  const platform::ui::MessageBox box = ui.Shown()[0];
  EXPECT_EQ(box.text, "File " + path + " arleady exists.\nDo you want to replace this file?");
  EXPECT_EQ(box.caption, "Tarnwick Studio");
  EXPECT_EQ(box.buttons, platform::ui::Buttons::YesNo);
  EXPECT_EQ(box.icon, platform::ui::Icon::Warning);
  EXPECT_EQ(box.defaultAnswer, Answer::No);

  // Quiet mode alone does not silence the question.
  SetQuietMode(true);
  ui.QueueAnswer(Answer::Yes);
  // The result is kept so that quiet mode is off again before the checks; the mode is not tied to
  // this test's objects.
  const bool replaced = SchemeFile::Write(false, s, site, path);
  SetQuietMode(false);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(ui.Shown().size(), 2u);
  EXPECT_EQ(Read(path), Bytes(s));

  // The quiet flag replaces without asking.
  EXPECT_TRUE(SchemeFile::Write(true, Filled(1), site, path));
  EXPECT_EQ(ui.Shown().size(), 2u);
  EXPECT_EQ(Read(path), Bytes(Filled(1)));
}

TEST_F(SchemeFileTest, WriteFailureIsReported) {
  const std::string path = PathOf("folder.kvs");
  // A folder at the path counts as existing but cannot be replaced by a file. Without the quiet
  // flag that brings two boxes: the question, answered Yes, and then the error.
  fs::create_directories(path);
  EXPECT_FALSE(SchemeFile::Write(true, MenuSettings(), site, path));
  EXPECT_TRUE(ui.Shown().empty());
  ui.QueueAnswer(Answer::Yes);
  EXPECT_FALSE(SchemeFile::Write(false, MenuSettings(), site, path));
  ASSERT_EQ(ui.Shown().size(), 2u);
  EXPECT_EQ(ui.Shown()[1].text, "Error: could not create " + path);
  EXPECT_EQ(ui.Shown()[1].caption, "Tarnwick Studio");
}

// Either the quiet flag or quiet mode is enough to silence this error, unlike the question in
// Write, which quiet mode leaves standing.
TEST_F(SchemeFileTest, MissingFileIsReportedUnlessQuiet) {
  const std::string path = PathOf("missing.kvs");
  MenuSettings s;
  EXPECT_FALSE(SchemeFile::ReadFile(true, path, s, site));
  EXPECT_TRUE(ui.Shown().empty());
  SetQuietMode(true);
  EXPECT_FALSE(SchemeFile::ReadFile(false, path, s, site));
  SetQuietMode(false);
  EXPECT_TRUE(ui.Shown().empty());
  EXPECT_FALSE(SchemeFile::ReadFile(false, path, s, site));
  ASSERT_EQ(ui.Shown().size(), 1u);
  EXPECT_EQ(ui.Shown()[0].text, "Error: could not open " + path);
}

// Counts notifications, so that a test can tell one call from none or several.
struct SettingsListener : MenuTreeListener {
  int reloads = 0;
  void SettingsReloaded() override { ++reloads; }
};

TEST_F(SchemeFileTest, LoadByNameReadsFromTheSchemeFolderIgnoringCase) {
  const fs::path program = sandbox.path() / "program";
  // Folder and file are created in another case than GetPath spells them, so finding them on a
  // case-sensitive file system takes a real search.
  fs::create_directories(program / "schemes");
  ProgramPathOverride hold(program.string());
  EXPECT_EQ(SchemeFile::GetPath("Blue Sky"), (program / "Schemes" / "Blue Sky.kvs").string());

  MenuSettings blue;
  blue.skinName = "Blue Sky";
  // Without kind 2 the skin name would not be written, and the check after loading would fail.
  blue.schemeBlockKind = 2;
  ASSERT_TRUE(SchemeFile::Write(true, blue, site, (program / "schemes" / "blue sky.KVS").string()));

  MenuModel model;
  model.Reset();
  SettingsListener listener;
  EXPECT_TRUE(SchemeFile::LoadByName(true, "Blue Sky", &model, &listener));
  EXPECT_EQ(model.settings.skinName, "Blue Sky");
  EXPECT_EQ(listener.reloads, 1);

  // Failures still tell the listener; names that are not plain file names
  // are refused.
  for (const char* name : {"Missing", "../Blue Sky", "a/b", "..", ""}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(SchemeFile::LoadByName(true, name, &model, &listener));
  }
  // One notification from the successful load and one from each of the five refused names.
  EXPECT_EQ(listener.reloads, 6);
  EXPECT_FALSE(SchemeFile::LoadByName(true, "Blue Sky", nullptr, &listener));
  EXPECT_TRUE(ui.Shown().empty());
}

// ReadIntoMenu takes no quiet flag. For a short file and for an excessive name count alike, the
// false result is all the caller gets.
TEST_F(SchemeFileTest, ReadIntoMenuIsQuiet) {
  MenuModel model;
  model.Reset();
  const std::string cut = Bytes(Filled(2)).substr(0, 50);
  ArchiveReader r(cut);
  EXPECT_FALSE(SchemeFile::ReadIntoMenu(r, model));
  std::string tooMany = Bytes(Filled(2));
  tooMany[4 + 4] = 101;  // level 0's name count
  ArchiveReader refused(tooMany);
  EXPECT_FALSE(SchemeFile::ReadIntoMenu(refused, model));
  EXPECT_TRUE(ui.Shown().empty());
}

}  // namespace
