/*
 * Writes menu files, both through MenuFile::Write and as hand-built bytes, and checks what
 * MenuFile::Read and a later save make of them. LeU32, Entry and Container build raw containers
 * byte by byte, so the tests can shape files that Write would not produce. Models are compared
 * through a text form of the item tree and through the settings' field tables. The fixture gives
 * each test its own sandbox and points TMPDIR into it, which lets the tests list what an open or a
 * save left behind. Bad input must end in a MenuFile::Exception with the caller's model, the old
 * file and the folders as they were.
 */
#include "document/MenuFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/MenuArchive.h"
#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "document/MenuTreeListener.h"
#include "document/SettingsFields.h"
#include "document/XCompFile.h"
#include "platform/archive/Archive.h"
#include "platform/fs/Files.h"
#include "platform/testing/Fifo.h"
#include "platform/testing/FullDisk.h"
#include "platform/testing/Sandbox.h"
#include "platform/text/NoCase.h"

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;
using platform::archive::ArchiveWriter;

// Writes the tree below `id` as text, so that two models compare without regard to their ids. The
// root gives only its brackets and a placeholder gives "_": a root holding "A", which has one
// placeholder child, and "B" reads "[A[_],B]". Properties follow the text as "{name=value}" in the
// map's order. An id missing from the map throws from at().
std::string LoadedShape(const ItemMap& items, ItemId id = kRootId) {
  const MenuItem& item = items.at(id);
  std::string out = id == kRootId ? "" : (item.IsPlaceholder() ? "_" : item.data.text);
  for (const auto& [name, value] : item.data.properties) out += "{" + std::string(name) + "=" + std::string(value) + "}";
  if (!item.children.empty()) {
    out += "[";
    for (std::size_t i = 0; i < item.children.size(); ++i) out += (i > 0 ? "," : "") + LoadedShape(items, item.children[i]);
    out += "]";
  }
  return out;
}

// Compares the fields that the table lists, each read through the accessor for its kind. A field
// of kind Other is passed over without a word, so the caller has to compare it by name.
template <class Record>
void ExpectSameFields(const Record& a, const Record& b, const FieldTable<Record>& table) {
  for (const FieldInfo& f : table.Fields()) {
    // All fields share the same EXPECT lines; the trace tells which one failed.
    SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(f.offset));
    switch (f.kind) {
      case FieldKind::Int: EXPECT_EQ(*table.Int(a, f.offset), *table.Int(b, f.offset)); break;
      case FieldKind::String: EXPECT_EQ(*table.String(a, f.offset), *table.String(b, f.offset)); break;
      case FieldKind::StringList: EXPECT_EQ(*table.List(a, f.offset), *table.List(b, f.offset)); break;
      case FieldKind::Other: break;
    }
  }
}

// The tables cover numbers, strings and string lists; the members compared by name go beside them.
// A new field that its table marks as Other goes unchecked until it gets a line here.
void ExpectSameSettings(const MenuModel& a, const MenuModel& b) {
  ExpectSameFields(a.siteTools, b.siteTools, SiteToolsSettingsFields());
  EXPECT_EQ(a.siteTools.field136, b.siteTools.field136);
  ExpectSameFields(a.settings, b.settings, MenuSettingsFields());
  EXPECT_EQ(a.settings.searchTexts, b.settings.searchTexts);
  EXPECT_EQ(a.settings.field2460, b.settings.field2460);
  EXPECT_EQ(a.settings.field2564, b.settings.field2564);
  EXPECT_EQ(a.settings.searchFormElements, b.settings.searchFormElements);
  EXPECT_EQ(a.settings.searchResultTemplate, b.settings.searchResultTemplate);
  EXPECT_EQ(a.settings.searchResultsPage, b.settings.searchResultsPage);
  EXPECT_EQ(a.extensionTableName, b.extensionTableName);
  EXPECT_EQ(a.extensionRecords, b.extensionRecords);
}

// Counts reload notices: one is due after a successful read and none after a refused one.
struct CountingListener : MenuTreeListener {
  int reloads = 0;
  void ModelReloaded() override { ++reloads; }
};

// Borrows the archive writer's number format, four bytes with the lowest first: 2 gives 02 00 00
// 00.
std::string LeU32(std::uint32_t v) {
  ArchiveWriter w;
  w.WriteUInt(v);
  return w.Take();
}

// Two size words come before the name. The first counts the whole entry, both words included; the
// second counts the name with its closing zero byte. Entry("e1", "") therefore starts with 11 (2 +
// 1 + 0 + 8) and 3.
std::string Entry(const std::string& name, const std::string& data) {
  return LeU32(static_cast<std::uint32_t>(name.size() + 1 + data.size() + 8)) +
         LeU32(static_cast<std::uint32_t>(name.size() + 1)) + name + '\0' + data;
}

// The header is the ten bytes of the magic, its zero byte included, and a four-byte count, so the
// first entry starts at offset 14. The `s` suffix matters: a plain literal would end at the zero
// byte.
std::string Container(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out = "XCOMPFILE\0"s + LeU32(static_cast<std::uint32_t>(entries.size()));
  for (const auto& [name, data] : entries) out += Entry(name, data);
  return out;
}

// Gives every test a sandbox with a "tmp" folder that TMPDIR names and a "docs" folder for the
// menu files, and puts TMPDIR back afterwards.
class MenuFileTest : public ::testing::Test {
 protected:
  MenuFileTest() {
    // The text is copied before setenv runs, since changing the environment may invalidate the
    // pointer that getenv returned.
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) oldTmp_ = old;
    fs::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    // Kept once made; made here so listings stay comparable.
    fs::create_directories(platform::fs::PrivateTempRoot() / "KVTemp");
    fs::create_directories(docs);
  }
  // TMPDIR belongs to the whole process, so later tests would inherit a folder that is gone. A
  // variable that was not set is removed again rather than set to an empty text.
  ~MenuFileTest() override {
    if (oldTmp_) {
      ::setenv("TMPDIR", oldTmp_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

  // Placeholders are added here, so a model that was read needs the same EnsurePlaceholders call
  // before its shape can be compared with this one.
  void MakeSample(MenuModel& m) {
    m.Reset();
    m.AddSampleItems(true, nullptr, nullptr);
    MenuTree::EnsurePlaceholders(kRootId, m, nullptr);
  }

  // Every path below the test's folder.
  std::set<std::string> Listing() {
    // Holds paths only, folders included. Two listings show what was added or removed, not whether
    // a file's content changed.
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(sandbox.path())) out.insert(e.path().string());
    return out;
  }

  // The temporary parent folder is kept; what is below it must be gone.
  void ExpectNoTemporaryFolders() {
    const fs::path parent = platform::fs::PrivateTempRoot() / "KVTemp";
    if (fs::exists(parent)) {
      EXPECT_TRUE(fs::is_empty(parent));
    }
  }

  // Joins the names in the order they are stored, with commas between them and none at the end,
  // unlike the `names` helper in the later test, which ends every name with one.
  std::string Entries(const std::string& file) {
    std::uint32_t count = 0;
    EXPECT_TRUE(XCompFile::GetCount(file, count));
    std::string names;
    for (std::uint32_t i = 0; i < count; ++i) {
      std::string name;
      EXPECT_TRUE(XCompFile::GetEntryName(file, i, name));
      names += (i > 0 ? "," : "") + name;
    }
    return names;
  }

  // Must stay the first member: `tmp` and `docs` are initialised from it, and members are
  // initialised in the order of their declaration.
  platform::testing::Sandbox sandbox;
  const fs::path tmp = sandbox.path() / "tmp";
  const fs::path docs = sandbox.path() / "docs";
  // Empty when TMPDIR was not set before the test.
  std::optional<std::string> oldTmp_;
};

// Takes a model through a save and a read, checks the values one by one, then makes a second round
// trip to see that the settings have settled.
TEST_F(MenuFileTest, SampleMenuReadsBackEqual) {
  MenuModel model;
  MakeSample(model);
  // These two texts hold UTF-8 sequences of two, three and four bytes, so a step that handled text
  // byte by byte or in another encoding would show.
  model.settings.skinName = "Blue \xC3\xA9t\xC3\xA9";
  model.settings.pageTitle = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xF0\x9F\x8D\x95";
  model.settings.menuBarWidth = "640px";
  model.siteTools.field136 = {StringPair("a", "b")};
  model.extensionTableName = "carried";
  model.extensionRecords[3].text1 = "kept";
  const std::string path = (docs / "menu.tws").string();
  MenuFile::Write(path, model);
  ExpectNoTemporaryFolders();

  std::string bytes;
  ASSERT_TRUE(platform::fs::ReadFile(path, bytes));
  // Fourteen bytes are the ten of the magic and the count, here 2 for the two archives.
  EXPECT_EQ(bytes.substr(0, 14), "XCOMPFILE\0\x02\0\0\0"s);
  EXPECT_EQ(Entries(path), "settings.kv,settings.TWS");

  MenuModel back;
  // The target is not empty: a read that added to the model instead of replacing it would leave
  // "stale" in the shape compared below.
  MenuTree::InsertItem(true, 0, MenuItemData{"stale", {}}, kRootId, -1, back, nullptr);
  CountingListener listener;
  MenuFile::Read(path, back, &listener);
  ExpectNoTemporaryFolders();
  EXPECT_EQ(listener.reloads, 1);

  // Done to the read model as MakeSample did to the written one; without it the shapes could
  // differ by their "_" items alone.
  MenuTree::EnsurePlaceholders(kRootId, back, nullptr);
  EXPECT_EQ(LoadedShape(back.items), LoadedShape(model.items));
  EXPECT_EQ(back.settings.skinName, model.settings.skinName);
  EXPECT_EQ(back.settings.pageTitle, model.settings.pageTitle);
  EXPECT_EQ(back.settings.menuBarWidth, "640px");
  EXPECT_EQ(back.siteTools.field136, model.siteTools.field136);
  EXPECT_EQ(back.extensionTableName, "carried");
  EXPECT_EQ(back.extensionRecords.at(3).text1, "kept");
  // The writer validates and the reader normalises, so the first round trip
  // may settle derived fields; from then on the settings stay as they are.
  const std::string again = (docs / "again.tws").string();
  MenuFile::Write(again, back);
  MenuModel twice;
  MenuFile::Read(again, twice, nullptr);
  ExpectSameSettings(twice, back);
  EXPECT_GT(back.undo.size(), 0u);  // the read items are recorded
}

// Write takes the model by reference and validates its settings, so the second save starts from
// what the first one left. Equal bytes show that validating again changes nothing more.
TEST_F(MenuFileTest, SavingTheSameMenuTwiceGivesTheSameBytes) {
  MenuModel model;
  MakeSample(model);
  const std::string a = (docs / "a.tws").string();
  const std::string b = (docs / "b.tws").string();
  MenuFile::Write(a, model);
  MenuFile::Write(b, model);
  std::string x, y;
  ASSERT_TRUE(platform::fs::ReadFile(a, x));
  ASSERT_TRUE(platform::fs::ReadFile(b, y));
  EXPECT_EQ(x, y);
}

TEST_F(MenuFileTest, ContainerWithOnlySettingsOrExtraEntriesOpens) {
  MenuModel model;
  MakeSample(model);
  model.settings.menuBarWidth = "640px";
  ArchiveWriter settings;
  MenuArchive::WriteSettings(settings, model);
  ArchiveWriter extension;
  MenuArchive::WriteExtension(extension, model);

  // A model after Reset alone supplies the default width, so the test does not repeat that value.
  const MenuModel fresh = [] {
    MenuModel m;
    m.Reset();
    return m;
  }();
  struct Case {
    const char* name;
    std::string bytes;
    std::string menuBarWidth;
  };
  // With the settings archive alone the items come back but the width falls to its default, which
  // shows that the width travels in the extension archive. The second case also spells both names
  // in another case, and they are still found.
  for (const Case& c : {Case{"settings only", Container({{"settings.kv", settings.bytes()}}), fresh.settings.menuBarWidth},
                        Case{"extra entry", Container({{"readme.txt", "hello"}, {"SETTINGS.KV", settings.bytes()},
                                                       {"settings.tws", extension.bytes()}}),
                             "640px"}}) {
    SCOPED_TRACE(c.name);
    const std::string path = (docs / "c.tws").string();
    platform::fs::WriteFileAtomic(path, c.bytes);
    // A new model for each case, so a width read in one cannot pass for the result of the next.
    MenuModel back;
    MenuFile::Read(path, back, nullptr);
    MenuTree::EnsurePlaceholders(kRootId, back, nullptr);
    EXPECT_EQ(LoadedShape(back.items), LoadedShape(model.items));
    EXPECT_EQ(back.settings.menuBarWidth, c.menuBarWidth);
    ExpectNoTemporaryFolders();
  }
}

// What a file made elsewhere holds besides the two archives, or after their
// ends, survives an open, an edit and a save over it, byte for byte and in
// its place, while the edit is saved.
TEST_F(MenuFileTest, StrangersPartsSurviveAnEditAndASave) {
  MenuModel model;
  MakeSample(model);
  ArchiveWriter settingsWriter;
  MenuArchive::WriteSettings(settingsWriter, model);
  const std::string settings = settingsWriter.bytes();
  ArchiveWriter extensionWriter;
  MenuArchive::WriteExtension(extensionWriter, model);
  const std::string extension = extensionWriter.bytes();
  // The zero byte is appended as a character of its own; inside a plain literal it would cut the
  // text short. Together with 0xFF it shows that the data is carried as bytes, not as text.
  const std::string notes = "Notes of the one who made it.\r\n"s + '\0' + "\xFF\x01";
  std::string eightyBytes;
  // Multiples of 7 cut to one byte give 80 different values, beginning with zero, so a copy that
  // is shifted or cut short cannot match.
  for (int i = 0; i < 80; ++i) eightyBytes.push_back(static_cast<char>(i * 7));
  ArchiveWriter newerFields;  // as a later version might add them
  newerFields.WriteInt(7);
  newerFields.WriteString("a later field");
  newerFields.WriteInt(-1);
  // A later version's extension archive: its own version word, then ours, then
  // its fields.
  const std::string laterExtension = LeU32(3) + extension.substr(4) + newerFields.bytes();

  ArchiveWriter tooLargeTable;  // beyond what is read: the table and the newer settings are not read
  tooLargeTable.WriteInt(1);
  tooLargeTable.WriteString("table");
  // One entry over the limit makes the archive unreadable without making the file invalid. The
  // saved file then keeps it whole and gets a second "settings.TWS" after it.
  tooLargeTable.WriteInt(MenuArchive::kMaxExtensionEntries + 1);

  // Says where the kept bytes are looked for: as a whole entry, at the end of the file, or at the
  // end or start of one archive's data.
  enum class Where { kEntry, kFileEnd, kSettingsEnd, kExtensionEnd, kExtensionStart };
  struct Case {
    const char* name;
    std::string file;
    std::string kept;  // found again in the saved file...
    Where where;       // ...there
    const char* savedNames;
  };
  // savedNames gives the order expected after the save, with a comma after each name. A file
  // without a readable extension archive gains a "settings.TWS" at its end. Of two entries with
  // the same spelling the later one is read, while "Settings.KV" does not displace an exact
  // "settings.kv" before it.
  const Case cases[] = {
      {"extra entry", Container({{"settings.kv", settings}, {"notes.txt", notes}, {"settings.TWS", extension}}),
       Entry("notes.txt", notes), Where::kEntry, "settings.kv,notes.txt,settings.TWS,"},
      {"extra entry first", Container({{"notes.txt", notes}, {"settings.kv", settings}, {"settings.TWS", extension}}),
       Entry("notes.txt", notes), Where::kEntry, "notes.txt,settings.kv,settings.TWS,"},
      {"extra entry, no extension archive", Container({{"notes.txt", notes}, {"SETTINGS.KV", settings}}),
       Entry("notes.txt", notes), Where::kEntry, "notes.txt,SETTINGS.KV,settings.TWS,"},
      {"case-variant duplicate",
       Container({{"settings.kv", settings}, {"Settings.KV", "an older copy"}, {"settings.TWS", extension}}),
       Entry("Settings.KV", "an older copy"), Where::kEntry, "settings.kv,Settings.KV,settings.TWS,"},
      {"earlier entry of the same name",
       Container(
           {{"settings.kv", "replaced by the later one"}, {"settings.kv", settings}, {"settings.TWS", extension}}),
       Entry("settings.kv", "replaced by the later one"), Where::kEntry, "settings.kv,settings.kv,settings.TWS,"},
      {"extension archive that is not read",
       Container({{"settings.kv", settings}, {"settings.TWS", tooLargeTable.bytes()}}),
       Entry("settings.TWS", tooLargeTable.bytes()), Where::kEntry, "settings.kv,settings.TWS,settings.TWS,"},
      {"bytes after the last entry",
       Container({{"settings.kv", settings}, {"settings.TWS", extension}}) + "\0\0trailing"s, "\0\0trailing"s,
       Where::kFileEnd, "settings.kv,settings.TWS,"},
      {"data after the settings archive",
       Container({{"settings.kv", settings + eightyBytes}, {"settings.TWS", extension}}), eightyBytes,
       Where::kSettingsEnd, "settings.kv,settings.TWS,"},
      {"fields of a later version in the extension archive",
       Container({{"settings.kv", settings}, {"settings.TWS", laterExtension}}), newerFields.bytes(),
       Where::kExtensionEnd, "settings.kv,settings.TWS,"},
      {"version word of a later version", Container({{"settings.kv", settings}, {"settings.TWS", laterExtension}}),
       LeU32(3), Where::kExtensionStart, "settings.kv,settings.TWS,"},
  };
  // Works on the bytes in memory, so the same text serves both the order check and the search for
  // the kept part.
  const auto names = [](const std::string& bytes) {
    std::vector<XCompFile::EntryView> entries;
    EXPECT_TRUE(XCompFile::ReadEntries(bytes, entries));
    std::string out;
    for (const XCompFile::EntryView& e : entries) out += e.name + ",";
    return out;
  };
  // Searches from the back and ignores case, so of several matches it returns the last. In the
  // case-variant duplicate that would be the stranger's copy, which is why that case is checked as
  // a whole entry instead. No match gives an empty text, which then fails the comparison.
  const auto data = [](const std::string& bytes, const std::string& name) {
    std::vector<XCompFile::EntryView> entries;
    EXPECT_TRUE(XCompFile::ReadEntries(bytes, entries));
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
      if (platform::text::EqualsNoCase(e->name, name)) return std::string(e->data);
    }
    return std::string();
  };
  // The size is compared first, because the subtraction would wrap round for a text shorter than
  // the end.
  const auto endsWith = [](const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  };

  const std::string path = (docs / "stranger.tws").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::fs::WriteFileAtomic(path, c.file);
    MenuModel opened;
    MenuFile::Read(path, opened, nullptr);
    // One edit in each archive: the item's text is stored with the settings and the width with the
    // extension, so both have to be written anew around the kept bytes.
    MenuTree::SetItemText(true, opened.items.at(kRootId).children[0], "Edited", opened, nullptr);
    opened.settings.menuBarWidth = "321px";
    MenuFile::Write(path, opened);

    std::string saved;
    ASSERT_TRUE(platform::fs::ReadFile(path, saved));
    EXPECT_EQ(names(saved), c.savedNames);
    switch (c.where) {
      // The search is for the whole entry, size words included, at whatever offset; its place
      // among the others is covered by the names above.
      case Where::kEntry: EXPECT_NE(saved.find(c.kept), std::string::npos); break;
      case Where::kFileEnd: EXPECT_TRUE(endsWith(saved, c.kept)); break;
      case Where::kSettingsEnd: EXPECT_TRUE(endsWith(data(saved, "settings.kv"), c.kept)); break;
      case Where::kExtensionEnd: EXPECT_TRUE(endsWith(data(saved, "settings.TWS"), c.kept)); break;
      case Where::kExtensionStart: EXPECT_EQ(data(saved, "settings.TWS").substr(0, 4), c.kept); break;
    }

    // The edit is in the file, and the next save writes the same bytes.
    MenuModel back;
    MenuFile::Read(path, back, nullptr);
    EXPECT_EQ(back.items.at(back.items.at(kRootId).children[0]).data.text, "Edited");
    EXPECT_EQ(back.settings.menuBarWidth, "321px");
    // Saving what was just read must reach a fixed point: if the kept parts were added once more
    // at every save, the file would grow and the bytes would differ.
    MenuFile::Write(path, back);
    std::string again;
    ASSERT_TRUE(platform::fs::ReadFile(path, again));
    EXPECT_EQ(again, saved);
  }
}

// Runs many broken containers against one model that already has content. After each, the model,
// its undo history, the listener and the sandbox must be as they were before the read.
TEST_F(MenuFileTest, DamagedFilesAreRefusedAndChangeNothing) {
  MenuModel model;
  MakeSample(model);
  ArchiveWriter settingsWriter;
  MenuArchive::WriteSettings(settingsWriter, model);
  const std::string settings = settingsWriter.bytes();
  ArchiveWriter extension;
  MenuArchive::WriteExtension(extension, model);
  const std::string good = Container({{"settings.kv", settings}, {"settings.TWS", extension.bytes()}});
  // The third value is the table's entry count. A negative count makes the whole file invalid,
  // while the count over the limit in the test above only leaves the archive unread.
  ArchiveWriter negativeTable;
  negativeTable.WriteInt(1);
  negativeTable.WriteString("");
  negativeTable.WriteInt(-1);

  struct Case {
    std::string name;
    std::string bytes;
  };
  // The cuts follow the layout: 12 falls inside the count, which fills bytes 10 to 13, and 20
  // falls inside the first entry's two size words, bytes 14 to 21. The cut in the settings skips
  // those 14 + 8 bytes and the 12 of the name before it halves the data.
  std::vector<Case> cases = {
      {"empty file", ""},
      {"text file", "This is not a menu.\r\n"},
      {"wrong magic", "XCOMPFILX\0"s + good.substr(10)},
      {"container cut in its header", good.substr(0, 12)},
      {"container cut in an entry header", good.substr(0, 20)},
      {"container cut in the settings", good.substr(0, 14 + 8 + 12 + settings.size() / 2)},
      {"huge entry count", "XCOMPFILE\0"s + LeU32(0x7FFFFFF0) + good.substr(14)},
      {"huge entry size", "XCOMPFILE\0"s + LeU32(1) + LeU32(0xFFFFFFF0) + LeU32(12) + "settings.kv\0"s},
      {"entry named with a parent folder", Container({{"../escaped", "x"}, {"settings.kv", settings}})},
      {"entry named with an absolute path", Container({{"/tmp/escaped", "x"}, {"settings.kv", settings}})},
      {"entry named like the copy of the file", Container({{"in.ses", "x"}, {"settings.kv", settings}})},
      {"no settings entry", Container({{"settings.TWS", extension.bytes()}})},
      {"negative extension table count", Container({{"settings.kv", settings}, {"settings.TWS", negativeTable.bytes()}})},
      {"huge string length in the settings",
       Container({{"settings.kv", "\xFF\xFF\xFF\xFF\xFF\xFF\x7F"s + settings.substr(1)}})},
  };
  // From an empty archive to one that lacks only its last byte, so a short end counts as damage as
  // much as a missing start.
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{100}, settings.size() / 2, settings.size() - 1}) {
    cases.push_back({"settings cut at " + std::to_string(cut), Container({{"settings.kv", settings.substr(0, cut)}})});
  }

  // Shared by all cases and never reset, so a change made by any one of them would show in the
  // checks that follow. The skin name and the item text set it apart from the sample that the
  // damaged files are built from.
  MenuModel target;
  MakeSample(target);
  target.settings.skinName = "unchanged";
  MenuTree::SetItemText(true, target.items.at(kRootId).children[0], "Mine", target, nullptr);
  const std::string before = LoadedShape(target.items);
  const std::size_t undoBefore = target.undo.size();
  const std::string path = (docs / "bad.tws").string();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::fs::WriteFileAtomic(path, c.bytes);
    // Taken after the damaged file is written, so any difference later comes from the read.
    const std::set<std::string> listing = Listing();
    CountingListener listener;
    try {
      MenuFile::Read(path, target, &listener);
      // Reports the failure without leaving the test, so the checks below still show what the
      // unexpected read changed.
      ADD_FAILURE() << "no exception";
    } catch (const MenuFile::Exception& e) {
      const std::string text = e.what();
      // rfind with position 0 tests for a beginning: it matches at offset 0 or not at all.
      EXPECT_EQ(text.rfind(MenuFile::kInvalidFormat, 0), 0u) << text;
      EXPECT_NE(text.find(path), std::string::npos) << text;
    }
    EXPECT_EQ(LoadedShape(target.items), before);
    EXPECT_EQ(target.settings.skinName, "unchanged");
    EXPECT_EQ(target.undo.size(), undoBefore);
    EXPECT_EQ(listener.reloads, 0);
    ExpectNoTemporaryFolders();
    EXPECT_EQ(Listing(), listing);
  }
  // Listing() sees only the sandbox, so the entry named with an absolute path needs a check of its
  // own.
  EXPECT_FALSE(fs::exists(fs::path("/tmp/escaped")));
}

// A save that cannot be completed says why and leaves the old file whole,
// with no temporary file beside it.
TEST_F(MenuFileTest, FailedSaveKeepsTheOldFile) {
  MenuModel small;
  MakeSample(small);

  enum class Fault { kFolderInPlace, kReadOnlyDisk, kFullDisk };
  struct Case {
    const char* name;
    Fault fault;
    const char* reason;
  };
  // The folder case comes first because it needs no mounted disk: the skip below ends the whole
  // test, not just the current case.
  for (const Case& c : {Case{"a folder in the file's place", Fault::kFolderInPlace, "not a regular file"},
                        Case{"read-only disk", Fault::kReadOnlyDisk, "Read-only file system"},
                        Case{"full disk", Fault::kFullDisk, "No space left on device"}}) {
    SCOPED_TRACE(c.name);
    platform::testing::SmallDisk disk(sandbox.path() / "disk");
    const bool onDisk = c.fault == Fault::kReadOnlyDisk || c.fault == Fault::kFullDisk;
    if (onDisk && !disk.mounted()) GTEST_SKIP() << "no right to mount a small file system";
    const fs::path folder = onDisk ? disk.path() : docs;
    // For the folder case the target path itself is made a folder, so there is no old file to
    // compare afterwards.
    const std::string path = (folder / (c.fault == Fault::kFolderInPlace ? "folder.tws" : "menu.tws")).string();
    std::string old;
    if (c.fault == Fault::kFolderInPlace) {
      fs::create_directories(path);
    } else {
      // The old file has to be saved before the disk is made read-only or full; afterwards there
      // would be nothing for the failed save to preserve.
      MenuFile::Write(path, small);
      ASSERT_TRUE(platform::fs::ReadFile(path, old));
    }
    if (c.fault == Fault::kReadOnlyDisk) {
      ASSERT_TRUE(disk.MakeReadOnly());
    }
    if (c.fault == Fault::kFullDisk) disk.Fill();
    // Listed after the fault is set up, so whatever filling the disk put in this folder counts as
    // already there.
    std::set<std::string> before;
    for (const auto& e : fs::directory_iterator(folder)) before.insert(e.path().filename().string());

    // Makes the new content differ from the old, so that equal bytes afterwards prove the file was
    // not replaced.
    small.settings.pageTitle += " changed";
    try {
      MenuFile::Write(path, small);
      ADD_FAILURE() << "no exception";
    } catch (const MenuFile::Exception& e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind("cannot save \"" + path + "\"", 0), 0u) << text;
      EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
    if (c.fault != Fault::kFolderInPlace) {
      std::string after;
      ASSERT_TRUE(platform::fs::ReadFile(path, after));
      EXPECT_EQ(after, old);
    }
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    // A temporary file left beside the target would appear here as an extra name.
    EXPECT_EQ(names, before);
    ExpectNoTemporaryFolders();
  }
}

// The shared temporary folder may hold a "KVTemp" of another user's (here a
// file, which no one could make a folder in); saving and opening never go
// there.
TEST_F(MenuFileTest, SaveAndOpenNeverUseTheSharedTemporaryFolder) {
  // The blocker is written under another name and then moved, because the fixture has already made
  // "KVTemp" as a folder, which must be gone before a file can take its name.
  platform::fs::WriteFileAtomic(tmp / "KVTemp-blocker", "x");
  fs::remove_all(tmp / "KVTemp");
  fs::rename(tmp / "KVTemp-blocker", tmp / "KVTemp");
  MenuModel model;
  MakeSample(model);
  const std::string path = (docs / "menu.tws").string();
  MenuFile::Write(path, model);
  MenuModel back;
  MenuFile::Read(path, back, nullptr);
  MenuTree::EnsurePlaceholders(kRootId, back, nullptr);
  EXPECT_EQ(LoadedShape(back.items), LoadedShape(model.items));
  // The file is still there, so neither call removed it to make a folder in its place.
  EXPECT_TRUE(fs::is_regular_file(tmp / "KVTemp"));
  ExpectNoTemporaryFolders();
}

TEST_F(MenuFileTest, MissingFileIsAnError) {
  MenuModel model;
  EXPECT_THROW(MenuFile::Read((docs / "missing.tws").string(), model, nullptr), MenuFile::Exception);
}

// A FIFO, a device or a file too large for a menu given as the document is
// refused at once, never waited on, and the message says what it is.
TEST_F(MenuFileTest, FifosDevicesAndHugeFilesAreRefusedAtOnce) {
  // Opening a FIFO that has no writer normally blocks, and /dev/zero has no end, so a read that
  // did not check the file's type first would hang instead of failing.
  const platform::testing::UnwrittenFifo fifo(docs / "pipe.tws");
  // Larger than a menu file may be: refused before a byte is read (the file
  // is sparse, and reading it whole would take a quarter of a gigabyte).
  const fs::path huge = docs / "huge.tws";
  platform::fs::WriteFileAtomic(huge, "XCOMPFILE");
  // One byte over the limit, the smallest size that must be refused.
  fs::resize_file(huge, MenuFile::kMaxFileBytes + 1);
  struct Case {
    std::string path;
    const char* reason;
  };
  for (const Case& c : {Case{fifo.path().string(), "not a regular file"}, Case{"/dev/zero", "not a regular file"},
                        Case{huge.string(), "the file is larger than 256 MiB, the most a menu file may hold"}}) {
    SCOPED_TRACE(c.path);
    MenuModel model;
    try {
      MenuFile::Read(c.path, model, nullptr);
      ADD_FAILURE() << "no exception";
    } catch (const MenuFile::Exception& e) {
      // The whole message is compared, so the path, the quotes and the reason are all fixed by
      // this test.
      EXPECT_EQ(std::string(e.what()), "cannot read \"" + c.path + "\": " + c.reason);
    }
  }
}

// A container of more entries than a menu file holds (a million empty ones
// took half a minute and as many temporary files) is refused before anything
// is extracted, even when its settings are among them.
TEST_F(MenuFileTest, ContainersWithMoreEntriesThanAMenuFileHoldsAreRefused) {
  MenuModel model;
  MakeSample(model);
  ArchiveWriter settings;
  MenuArchive::WriteSettings(settings, model);
  // `count` includes the settings entry: the loop adds count - 1 empty ones named "e1", "e2" and
  // so on. The header therefore tells the truth, and only the number itself can be the reason for
  // a refusal.
  const auto container = [&settings](std::uint32_t count) {
    std::string out = "XCOMPFILE\0"s + LeU32(count) + Entry("settings.kv", settings.bytes());
    for (std::uint32_t i = 1; i < count; ++i) out += Entry("e" + std::to_string(i), "");
    return out;
  };
  const std::string path = (docs / "many.tws").string();
  // Exactly the limit must still open; the loop below starts one above it.
  platform::fs::WriteFileAtomic(path, container(MenuFile::kMaxEntries));
  MenuModel back;
  MenuFile::Read(path, back, nullptr);
  MenuTree::EnsurePlaceholders(kRootId, back, nullptr);
  EXPECT_EQ(LoadedShape(back.items), LoadedShape(model.items));
  ExpectNoTemporaryFolders();

  for (std::uint32_t count : {MenuFile::kMaxEntries + 1, 1000000u}) {
    SCOPED_TRACE(count);
    platform::fs::WriteFileAtomic(path, container(count));
    try {
      MenuFile::Read(path, back, nullptr);
      ADD_FAILURE() << "no exception";
    } catch (const MenuFile::Exception& e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind(MenuFile::kInvalidFormat, 0), 0u) << text;
      // The message repeats the count from the file's header, so each case looks for its own
      // number.
      EXPECT_NE(text.find("claims " + std::to_string(count) + " entries"), std::string::npos) << text;
    }
    ExpectNoTemporaryFolders();
  }
}

// Neither an open nor a save needs the temporary folder, so a full one, or
// one that cannot be made, stops neither.
TEST_F(MenuFileTest, TemporaryFolderStopsNoOpenAndNoSave) {
  MenuModel model;
  MakeSample(model);
  const std::string path = (docs / "menu.tws").string();
  // Saved while the temporary folder still works; these bytes are the reference for the saves made
  // without one.
  MenuFile::Write(path, model);
  std::string saved;
  ASSERT_TRUE(platform::fs::ReadFile(path, saved));

  const platform::testing::FullDisk full(sandbox.path() / "full");
  platform::fs::WriteFileAtomic(tmp / "file", "x");
  std::vector<fs::path> temporaries = {tmp / "file"};  // no folder can be made below a file
  // Where no full disk can be mounted the test still runs with the unusable path alone instead of
  // being skipped.
  if (full.mounted()) temporaries.push_back(full.path());
  for (const fs::path& temporary : temporaries) {
    SCOPED_TRACE(temporary.string());
    ::setenv("TMPDIR", temporary.c_str(), 1);
    MenuModel target;
    MenuFile::Read(path, target, nullptr);
    MenuTree::EnsurePlaceholders(kRootId, target, nullptr);
    EXPECT_EQ(LoadedShape(target.items), LoadedShape(model.items));
    MenuFile::Write(path, target);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    // The same bytes again show that the model was read whole and that the save came through.
    // TMPDIR is put back first, so the next round starts from a folder that works.
    std::string after;
    ASSERT_TRUE(platform::fs::ReadFile(path, after));
    EXPECT_EQ(after, saved);
  }
}

}  // namespace
