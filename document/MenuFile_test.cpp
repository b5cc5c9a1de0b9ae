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

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;
using platform::archive::ArchiveWriter;

std::string Dump(const ItemMap& items, ItemId id = kRootId) {
  const MenuItem& item = items.at(id);
  std::string out = id == kRootId ? "" : (item.IsPlaceholder() ? "_" : item.data.text);
  for (const auto& [name, value] : item.data.properties) out += "{" + name + "=" + value + "}";
  if (!item.children.empty()) {
    out += "[";
    for (std::size_t i = 0; i < item.children.size(); ++i) out += (i > 0 ? "," : "") + Dump(items, item.children[i]);
    out += "]";
  }
  return out;
}

template <class Record>
void ExpectSameFields(const Record& a, const Record& b, const FieldTable<Record>& table) {
  for (const FieldInfo& f : table.Fields()) {
    SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(f.offset));
    switch (f.kind) {
      case FieldKind::Int: EXPECT_EQ(*table.Int(a, f.offset), *table.Int(b, f.offset)); break;
      case FieldKind::String: EXPECT_EQ(*table.String(a, f.offset), *table.String(b, f.offset)); break;
      case FieldKind::StringList: EXPECT_EQ(*table.List(a, f.offset), *table.List(b, f.offset)); break;
      case FieldKind::Other: break;
    }
  }
}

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

struct CountingListener : MenuTreeListener {
  int reloads = 0;
  void ModelReloaded() override { ++reloads; }
};

std::string U32(std::uint32_t v) {
  ArchiveWriter w;
  w.WriteUInt(v);
  return w.Take();
}

std::string Entry(const std::string& name, const std::string& data) {
  return U32(static_cast<std::uint32_t>(name.size() + 1 + data.size() + 8)) +
         U32(static_cast<std::uint32_t>(name.size() + 1)) + name + '\0' + data;
}

std::string Container(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string out = "XCOMPFILE\0"s + U32(static_cast<std::uint32_t>(entries.size()));
  for (const auto& [name, data] : entries) out += Entry(name, data);
  return out;
}

class MenuFileTest : public ::testing::Test {
 protected:
  MenuFileTest() {
    const char* old = std::getenv("TMPDIR");
    if (old != nullptr) oldTmp_ = old;
    fs::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    // Kept once made; made here so listings stay comparable.
    fs::create_directories(platform::fs::PrivateTempRoot() / "KVTemp");
    fs::create_directories(docs);
  }
  ~MenuFileTest() override {
    if (oldTmp_) {
      ::setenv("TMPDIR", oldTmp_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

  void MakeSample(MenuModel& m) {
    m.Reset();
    m.AddSampleItems(true, nullptr, nullptr);
    MenuTree::EnsurePlaceholders(kRootId, m, nullptr);
  }

  // Every path below the test's folder.
  std::set<std::string> Listing() {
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

  platform::testing::Sandbox sandbox;
  const fs::path tmp = sandbox.path() / "tmp";
  const fs::path docs = sandbox.path() / "docs";
  std::optional<std::string> oldTmp_;
};

TEST_F(MenuFileTest, SampleMenuReadsBackEqual) {
  MenuModel model;
  MakeSample(model);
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
  EXPECT_EQ(bytes.substr(0, 14), "XCOMPFILE\0\x02\0\0\0"s);
  EXPECT_EQ(Entries(path), "settings.kv,settings.TWS");

  MenuModel back;
  MenuTree::InsertItem(true, 0, MenuItemData{"stale", {}}, kRootId, -1, back, nullptr);
  CountingListener listener;
  MenuFile::Read(path, back, &listener);
  ExpectNoTemporaryFolders();
  EXPECT_EQ(listener.reloads, 1);

  MenuTree::EnsurePlaceholders(kRootId, back, nullptr);
  EXPECT_EQ(Dump(back.items), Dump(model.items));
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
  for (const Case& c : {Case{"settings only", Container({{"settings.kv", settings.bytes()}}), fresh.settings.menuBarWidth},
                        Case{"extra entry", Container({{"readme.txt", "hello"}, {"SETTINGS.KV", settings.bytes()},
                                                       {"settings.tws", extension.bytes()}}),
                             "640px"}}) {
    SCOPED_TRACE(c.name);
    const std::string path = (docs / "c.tws").string();
    platform::fs::WriteFileAtomic(path, c.bytes);
    MenuModel back;
    MenuFile::Read(path, back, nullptr);
    MenuTree::EnsurePlaceholders(kRootId, back, nullptr);
    EXPECT_EQ(Dump(back.items), Dump(model.items));
    EXPECT_EQ(back.settings.menuBarWidth, c.menuBarWidth);
    ExpectNoTemporaryFolders();
  }
}

TEST_F(MenuFileTest, DamagedFilesAreRefusedAndChangeNothing) {
  MenuModel model;
  MakeSample(model);
  ArchiveWriter settingsWriter;
  MenuArchive::WriteSettings(settingsWriter, model);
  const std::string settings = settingsWriter.bytes();
  ArchiveWriter extension;
  MenuArchive::WriteExtension(extension, model);
  const std::string good = Container({{"settings.kv", settings}, {"settings.TWS", extension.bytes()}});
  ArchiveWriter negativeTable;
  negativeTable.WriteInt(1);
  negativeTable.WriteString("");
  negativeTable.WriteInt(-1);

  struct Case {
    std::string name;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"empty file", ""},
      {"text file", "This is not a menu.\r\n"},
      {"wrong magic", "XCOMPFILX\0"s + good.substr(10)},
      {"container cut in its header", good.substr(0, 12)},
      {"container cut in an entry header", good.substr(0, 20)},
      {"container cut in the settings", good.substr(0, 14 + 8 + 12 + settings.size() / 2)},
      {"huge entry count", "XCOMPFILE\0"s + U32(0x7FFFFFF0) + good.substr(14)},
      {"huge entry size", "XCOMPFILE\0"s + U32(1) + U32(0xFFFFFFF0) + U32(12) + "settings.kv\0"s},
      {"entry named with a parent folder", Container({{"../escaped", "x"}, {"settings.kv", settings}})},
      {"entry named with an absolute path", Container({{"/tmp/escaped", "x"}, {"settings.kv", settings}})},
      {"entry named like the copy of the file", Container({{"in.ses", "x"}, {"settings.kv", settings}})},
      {"no settings entry", Container({{"settings.TWS", extension.bytes()}})},
      {"negative extension table count", Container({{"settings.kv", settings}, {"settings.TWS", negativeTable.bytes()}})},
      {"huge string length in the settings",
       Container({{"settings.kv", "\xFF\xFF\xFF\xFF\xFF\xFF\x7F"s + settings.substr(1)}})},
  };
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{100}, settings.size() / 2, settings.size() - 1}) {
    cases.push_back({"settings cut at " + std::to_string(cut), Container({{"settings.kv", settings.substr(0, cut)}})});
  }

  MenuModel target;
  MakeSample(target);
  target.settings.skinName = "unchanged";
  MenuTree::SetItemText(true, target.items.at(kRootId).children[0], "Mine", target, nullptr);
  const std::string before = Dump(target.items);
  const std::size_t undoBefore = target.undo.size();
  const std::string path = (docs / "bad.tws").string();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::fs::WriteFileAtomic(path, c.bytes);
    const std::set<std::string> listing = Listing();
    CountingListener listener;
    try {
      MenuFile::Read(path, target, &listener);
      ADD_FAILURE() << "no exception";
    } catch (const MenuFile::Exception& e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind(MenuFile::kInvalidFormat, 0), 0u) << text;
      EXPECT_NE(text.find(path), std::string::npos) << text;
    }
    EXPECT_EQ(Dump(target.items), before);
    EXPECT_EQ(target.settings.skinName, "unchanged");
    EXPECT_EQ(target.undo.size(), undoBefore);
    EXPECT_EQ(listener.reloads, 0);
    ExpectNoTemporaryFolders();
    EXPECT_EQ(Listing(), listing);
  }
  EXPECT_FALSE(fs::exists(fs::path("/tmp/escaped")));
}

TEST_F(MenuFileTest, FailedSaveKeepsTheOldFile) {
  MenuModel model;
  MakeSample(model);
  const std::string path = (docs / "menu.tws").string();
  platform::fs::WriteFileAtomic(path, "old content");

  // No temporary folder can be made below a file.
  platform::fs::WriteFileAtomic(tmp / "file", "x");
  ::setenv("TMPDIR", (tmp / "file").c_str(), 1);
  EXPECT_THROW(MenuFile::Write(path, model), MenuFile::Exception);
  ::setenv("TMPDIR", tmp.c_str(), 1);

  // A folder in the target's place cannot be replaced.
  const std::string folder = (docs / "folder.tws").string();
  fs::create_directories(folder);
  EXPECT_THROW(MenuFile::Write(folder, model), MenuFile::Exception);
  ExpectNoTemporaryFolders();

  std::string bytes;
  ASSERT_TRUE(platform::fs::ReadFile(path, bytes));
  EXPECT_EQ(bytes, "old content");
  std::set<std::string> names;  // no temporary file left beside the target
  for (const auto& e : fs::directory_iterator(docs)) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"folder.tws", "menu.tws"}));
}

// The shared temporary folder may hold a "KVTemp" of another user's (here a
// file, which no one could make a folder in); saving and opening never go
// there.
TEST_F(MenuFileTest, SaveAndOpenNeverUseTheSharedTemporaryFolder) {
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
  EXPECT_EQ(Dump(back.items), Dump(model.items));
  EXPECT_TRUE(fs::is_regular_file(tmp / "KVTemp"));
  ExpectNoTemporaryFolders();
}

TEST_F(MenuFileTest, MissingFileIsAnError) {
  MenuModel model;
  EXPECT_THROW(MenuFile::Read((docs / "missing.tws").string(), model, nullptr), MenuFile::Exception);
}

// A FIFO or a device given as the document is refused at once, never waited
// on, and the message says what it is.
TEST_F(MenuFileTest, FifosAndDevicesAreRefusedAtOnce) {
  const platform::testing::UnwrittenFifo fifo(docs / "pipe.tws");
  for (const std::string& path : {fifo.path().string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    MenuModel model;
    try {
      MenuFile::Read(path, model, nullptr);
      ADD_FAILURE() << "no exception";
    } catch (const MenuFile::Exception& e) {
      EXPECT_EQ(std::string(e.what()), "cannot read \"" + path + "\": not a regular file");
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
  const auto container = [&settings](std::uint32_t count) {
    std::string out = "XCOMPFILE\0"s + U32(count) + Entry("settings.kv", settings.bytes());
    for (std::uint32_t i = 1; i < count; ++i) out += Entry("e" + std::to_string(i), "");
    return out;
  };
  const std::string path = (docs / "many.tws").string();
  platform::fs::WriteFileAtomic(path, container(MenuFile::kMaxEntries));
  MenuModel back;
  MenuFile::Read(path, back, nullptr);
  MenuTree::EnsurePlaceholders(kRootId, back, nullptr);
  EXPECT_EQ(Dump(back.items), Dump(model.items));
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
      EXPECT_NE(text.find("claims " + std::to_string(count) + " entries"), std::string::npos) << text;
    }
    ExpectNoTemporaryFolders();
  }
}

// An open unpacks nothing into the temporary folder, so a full one does not
// stop it; a save says it is full (it does not call the file damaged) and
// keeps the old file.
TEST_F(MenuFileTest, AFullTemporaryFolderStopsNoOpenAndIsReportedBySave) {
  MenuModel model;
  MakeSample(model);
  const std::string path = (docs / "menu.tws").string();
  MenuFile::Write(path, model);
  std::string saved;
  ASSERT_TRUE(platform::fs::ReadFile(path, saved));

  const platform::testing::FullDisk full(sandbox.path() / "full");
  if (!full.mounted()) GTEST_SKIP() << "no right to mount a small file system";
  ::setenv("TMPDIR", full.path().c_str(), 1);
  MenuModel target;
  MenuFile::Read(path, target, nullptr);
  MenuTree::EnsurePlaceholders(kRootId, target, nullptr);
  EXPECT_EQ(Dump(target.items), Dump(model.items));
  try {
    MenuFile::Write(path, model);
    ADD_FAILURE() << "no exception";
  } catch (const MenuFile::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
  }
  ::setenv("TMPDIR", tmp.c_str(), 1);
  std::string after;
  ASSERT_TRUE(platform::fs::ReadFile(path, after));
  EXPECT_EQ(after, saved);
}

}  // namespace
