/*
 * Checks the parser on literal text and the writer on real files, comparing whole file contents
 * byte for byte so that a change to any other line shows. Each test that touches the disk makes
 * its own sandbox first. The last one goes through the cached system profile and alternates writes
 * with reads to show that the cache follows the file.
 */
#include "platform/ini/IniFile.h"

#include <gtest/gtest.h>

#include "platform/fs/Files.h"
#include "platform/fs/Locations.h"
#include "platform/testing/Sandbox.h"

namespace platform::ini {
namespace {

// EXPECT is used because ASSERT needs a function returning void; after a failed read the caller's
// comparison still runs.
std::string Read(const fs::Path& p) {
  std::string s;
  EXPECT_TRUE(fs::ReadFile(p, s));
  return s;
}

TEST(IniFileTest, LookupRules) {
  // The orphan key stands before the first header and is dropped. [General] and [GENERAL] name the
  // same section to a lookup, so only the first is searched and "Later" is missing. The backslash
  // ending "Dir" is plain text and does not join the next line.
  const IniFile ini = IniFile::Parse(
      "\xEF\xBB\xBForphan=before any section\r\n"
      "[General]\r\n"
      "  Mode = dreamweaver  \r\n"
      "mode=second\r\n"
      "; comment=no\r\n"
      "Quoted=\" 12\"\r\n"
      "Single='a b'\n"
      "Half=\"open\n"
      "Empty=\r\n"
      "no equals sign here\r\n"
      "[ output ]\r\n"
      "Dir=c:\\web\\\r\n"
      "[GENERAL]\r\n"
      "Later=ignored\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* want;  // nullptr: missing
  };
  for (const Case& c : {Case{"general", "MODE", "dreamweaver"}, Case{"General", "Quoted", " 12"},
                        Case{"General", "Single", "a b"}, Case{"General", "Half", "\"open"},
                        Case{"General", "Empty", ""}, Case{"Output", "dir", "c:\\web\\"},
                        Case{"General", "Later", nullptr}, Case{"General", "; comment", nullptr},
                        Case{"General", "orphan", nullptr}, Case{"Missing", "Mode", nullptr}}) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    const auto v = ini.Get(c.section, c.key);
    // Missing and empty are told apart: "Empty" must be found and hold "", while "Later" must not
    // be found at all.
    if (c.want == nullptr) {
      EXPECT_FALSE(v.has_value());
    } else {
      ASSERT_TRUE(v.has_value());
      EXPECT_EQ(*v, c.want);
    }
  }
  // The list of sections keeps the repeated name, whereas the key list below covers just the first
  // of the two.
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"General", "output", "GENERAL"}));
  EXPECT_EQ(ini.KeyNames("GENERAL"), (std::vector<std::string>{"Mode", "mode", "Quoted", "Single", "Half", "Empty"}));
}

TEST(IniFileTest, MissingAndGarbledFilesReadAsEmpty) {
  testing::Sandbox sandbox;
  EXPECT_FALSE(ReadValue(sandbox.path() / "none.ini", "A", "b").has_value());
  EXPECT_EQ(ReadInt(sandbox.path() / "none.ini", "A", "b", 7), 7);

  const fs::Path garbled = sandbox.path() / "garbled.ini";
  // The length is given because the text starts with a zero byte, where a plain C string would
  // end. "[A" has no closing bracket and still opens section A.
  const std::string bytes("\x00\xff[\x01\n=\n[A\nb=\x00\x80x\n[]]\n\r\r=\n", 24);
  fs::WriteFileAtomic(garbled, bytes);
  const IniFile ini = IniFile::Load(garbled);
  EXPECT_EQ(ini.Get("A", "b"), std::string("\x00\x80x", 3));
  EXPECT_EQ(Read(garbled), bytes);
}

TEST(IniFileTest, IntegersFollowTheProfileRule) {
  struct Case {
    const char* text;
    int want;
  };
  // Only the empty text gives the fallback 99; "abc" has no digits and gives 0. The largest
  // unsigned 32-bit value comes back as -1.
  for (const Case& c : {Case{"12", 12}, Case{" -7 ", -7}, Case{"+3", 3}, Case{"12a", 12}, Case{"abc", 0},
                        Case{"0x1F", 31}, Case{"", 99}, Case{"4294967295", -1}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseProfileInt(c.text, 99), c.want);
  }
}

TEST(IniFileTest, WritesKeepTheRestOfTheFile) {
  testing::Sandbox sandbox;
  const fs::Path file = sandbox.path() / "temp.ini";

  // A new file gets the section and the key.
  ASSERT_TRUE(WriteValue(file, "Web Menu", "Saved As", "c:\\menus\\a.tws"));
  EXPECT_EQ(Read(file), "[Web Menu]\r\nSaved As=c:\\menus\\a.tws\r\n");

  fs::WriteFileAtomic(file,
                      "; hand-over\n[Output]\nOutputDir = /srv/web\nobjectnumber=1\n\n[General]\nMode=x\n"
                      "[Output]\nObjectNumber=9");
  // An existing key changes in place, keeping its spelling; the duplicate
  // section later in the file is left alone.
  ASSERT_TRUE(WriteValue(file, "OUTPUT", "ObjectNumber", "3"));
  // A new key goes after the last key of its section.
  ASSERT_TRUE(WriteValue(file, "output", "OutputName", "menu.html"));
  // A new section is appended after a line break.
  ASSERT_TRUE(WriteValue(file, "Web Menu", "Saved As", "/m/a.tws"));
  // The replaced line keeps its LF, while added lines end in CR LF even in this LF file.
  // OutputName goes in before the blank line, because only keys move the insertion point. The
  // unterminated last line gets a CR LF before the new section.
  EXPECT_EQ(Read(file),
            "; hand-over\n[Output]\nOutputDir = /srv/web\nobjectnumber=3\nOutputName=menu.html\r\n\n"
            "[General]\nMode=x\n[Output]\nObjectNumber=9\r\n[Web Menu]\r\nSaved As=/m/a.tws\r\n");
  // Finds the 3 in the first [Output], not the 9 in the repeated one.
  EXPECT_EQ(ReadValue(file, "Output", "OBJECTNUMBER"), "3");
}

// A CR alone ends a line as CR LF and LF do, on reading and on writing.
TEST(IniFileTest, LoneCarriageReturnsEndLines) {
  testing::Sandbox sandbox;
  const fs::Path file = sandbox.path() / "temp.ini";
  fs::WriteFileAtomic(file, "[Output]\rOutputDir=/srv/web\rOutputName=index.htm\r[Web Menu]\rSaved As=old\r");
  // If a CR did not end the line, this value would run on through the rest of the file.
  EXPECT_EQ(ReadValue(file, "Output", "OutputDir"), "/srv/web");
  EXPECT_EQ(ReadValue(file, "Output", "OutputName"), "index.htm");
  ASSERT_TRUE(WriteValue(file, "Web Menu", "Saved As", "/m/a.tws"));
  ASSERT_TRUE(WriteValue(file, "General", "Mode", "x"));
  // The changed line keeps its CR, and [General] follows at once because the file already ended
  // with a line break.
  EXPECT_EQ(Read(file),
            "[Output]\rOutputDir=/srv/web\rOutputName=index.htm\r[Web Menu]\rSaved As=/m/a.tws\r[General]\r\nMode=x\r\n");
}

TEST(IniFileTest, RefusedWritesChangeNothing) {
  testing::Sandbox sandbox;
  const fs::Path file = sandbox.path() / "a.ini";
  fs::WriteFileAtomic(file, "[A]\r\nb=1\r\n");
  EXPECT_FALSE(WriteValue(file, "A", "b", "two\r\nlines"));
  EXPECT_FALSE(WriteValue(file, "A", "b=c", "1"));
  EXPECT_FALSE(WriteValue(file, "A]", "b", "1"));
  // Missing folders are not created by a write, so this one fails and reports false.
  EXPECT_FALSE(WriteValue(sandbox.path() / "no" / "such" / "folder.ini", "A", "b", "1"));
  EXPECT_EQ(Read(file), "[A]\r\nb=1\r\n");
}

TEST(IniFileTest, SystemProfileIsReadAfresh) {
  testing::Sandbox sandbox;
  // No profile exists yet, so the fallback comes back; that absence must not be remembered, or the
  // 5 below would be missed.
  EXPECT_EQ(SystemProfileInt("Settings", "UndoSize", 200), 200);
  // Needed because WriteValue creates the file but not its folder.
  std::filesystem::create_directories(fs::SystemProfilePath().parent_path());
  ASSERT_TRUE(WriteValue(fs::SystemProfilePath(), "Settings", "UndoSize", "5"));
  EXPECT_EQ(SystemProfileInt("settings", "undosize", 200), 5);
  ASSERT_TRUE(WriteValue(fs::SystemProfilePath(), "Settings", "UndoSize", "300"));
  // Going from "5" to "300" changes the file's size, so the reload does not depend on the clock
  // having moved on between the writes.
  EXPECT_EQ(SystemProfileInt("Settings", "UndoSize", 200), 300);
}

}  // namespace
}  // namespace platform::ini
