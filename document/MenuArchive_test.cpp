/*
 * Checks the menu archive from both sides: byte strings built by hand fix what the writer must
 * produce and what the reader must accept or refuse, and round trips through a second model show
 * that nothing stored is lost. Trees are compared as the text ArchivedShape makes of them,
 * histories as the text of DumpHistory. The archive holds no placeholders, so the tests add them
 * after a read where the shapes have to match. ReadLegacyLists comes before ReadItems on the same
 * reader, because the lists stand in front of the items. The later tests cover the extension
 * archive, a record table followed by further settings.
 */
#include "document/MenuArchive.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "document/SettingsFields.h"
#include "document/testing/ArchiveTokens.h"
#include "platform/archive/Archive.h"
#include "platform/testing/Sandbox.h"

namespace {

using platform::archive::ArchiveReader;
using platform::archive::ArchiveWriter;
using testing_tokens::Expected;

// The order matters: the history test sets properties in this order and expects the reader to have
// recorded them in the same one.
const char* const kAllProperties[] = {"URL",       "Frame",      "LeftIcon",  "RightIcon",  "PopupBgColor",
                                      "BgColor",   "TextColor",  "PopupWidth", "StatusText", "TextStyle"};

// The tree as text: "text{prop=value,...}[children]", placeholders as "_".
std::string ArchivedShape(const ItemMap& items, ItemId id = kRootId) {
  // Throws when the id is not in the map, so a child list naming a missing item fails the test
  // instead of printing a partial tree.
  const MenuItem& item = items.at(id);
  std::string out = id == kRootId ? "" : (item.IsPlaceholder() ? "_" : item.data.text);
  if (!item.data.properties.empty()) {
    out += "{";
    for (const auto& [name, value] : item.data.properties) out += std::string(name) + "=" + std::string(value) + ",";
    out += "}";
  }
  if (!item.children.empty()) {
    out += "[";
    for (std::size_t i = 0; i < item.children.size(); ++i) out += (i > 0 ? "," : "") + ArchivedShape(items, item.children[i]);
    out += "]";
  }
  return out;
}

// Position -2 puts the item behind its existing siblings: adding A1 and then A2 under A gives the
// shape A[A1,A2].
ItemId Add(MenuModel& m, ItemId parent, const std::string& text) {
  MenuItemData d;
  d.text = text;
  return MenuTree::InsertItem(false, 0, std::move(d), parent, -2, m, nullptr);
}

// A record as stored, built from the layout rather than by the writer.
std::string RecordBytes(const std::string& text, bool hasChildren, const std::string& url = "") {
  ArchiveWriter w;
  w.WriteInt(0x1001);
  // The fifth of these six leading strings is StatusText, and the text follows the sixth.
  for (int i = 0; i < 6; ++i) w.WriteString("");
  w.WriteString(text);
  for (int i = 0; i < 3; ++i) w.WriteString("");
  w.WriteInt(1);
  w.WriteInt(0);
  w.WriteString("");
  // This flag also counts a placeholder as a child, so an item without real children can be stored
  // with 1 and still have no level after it.
  w.WriteInt(hasChildren ? 1 : 0);
  w.WriteString(url);
  w.WriteInt(2);
  w.WriteString("");
  return w.Take();
}

class MenuArchiveTest : public ::testing::Test {
 protected:
  MenuArchiveTest() { model.Reset(); }

  // Writes the settings archive and reads it into a fresh model.
  MenuModel RoundTrip() {
    ArchiveWriter w;
    MenuArchive::WriteSettings(w, model);
    MenuModel back;
    back.Reset();
    ArchiveReader r(w.bytes());
    MenuArchive::ReadSettings(r, back, nullptr);
    // Proves that the reader took exactly what the writer wrote. It must be EXPECT, since a fatal
    // ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(r.AtEnd());
    return back;
  }

  platform::testing::Sandbox sandbox;
  MenuModel model;
};

TEST_F(MenuArchiveTest, TreeIsStoredLevelByLevelWithoutPlaceholders) {
  const ItemId a = Add(model, kRootId, "A");
  Add(model, a, "A1");
  Add(model, a, "A2");
  Add(model, kRootId, "B");
  MenuTree::EnsurePlaceholders(kRootId, model, nullptr);
  ASSERT_EQ(ArchivedShape(model.items), "[A[A1[_],A2[_],_],B[_],_]");

  ArchiveWriter w;
  MenuArchive::WriteItems(model, w, kRootId);
  // Every item has children, if only its placeholder; only A has a level.
  const Expected e = Expected().Add("I2 A I2 A1 I1 A2 I0 I1 B I0", [&](const std::string& t, ArchiveWriter& out) {
    out.WriteBytes(RecordBytes(t, true));
  });
  EXPECT_TRUE(e.Matches(w.bytes()));
}

TEST_F(MenuArchiveTest, EmptyMenuEndsInFourZeros) {
  model.ValidateSettings();  // the writer validates before it writes
  ArchiveWriter settingsOnly;
  model.siteTools.Serialize(settingsOnly);
  model.settings.Serialize(settingsOnly);
  ArchiveWriter w;
  MenuArchive::WriteSettings(w, model);
  // Four ints of four bytes make the 16 zeros. The first two are the empty list counts that
  // ReadLegacyLists takes, the other two close the empty item tree.
  EXPECT_EQ(w.bytes(), settingsOnly.bytes() + std::string(16, '\0'));

  const MenuModel back = RoundTrip();
  EXPECT_EQ(ArchivedShape(back.items), "");
}

TEST_F(MenuArchiveTest, TreeWithEveryPropertyReadsBack) {
  const ItemId top = Add(model, kRootId, "Top");
  const ItemId mid = Add(model, top, "Middle");
  const ItemId leaf = Add(model, mid, "Leaf \xC3\xA9");
  Add(model, top, "Second");
  Add(model, kRootId, "Last");
  int n = 0;
  for (ItemId id : {top, mid, leaf}) {
    for (const char* name : kAllProperties) {
      // The counter makes all 30 values distinct, from URL-0 on Top to TextStyle-29 on the leaf,
      // so a value landing in the wrong property or item shows in the shape.
      MenuTree::SetItemProperty(false, id, name, std::string(name) + "-" + std::to_string(n++), model, nullptr);
    }
  }
  MenuTree::SetItemProperty(false, leaf, "Custom", "not stored", model, nullptr);
  MenuTree::EnsurePlaceholders(kRootId, model, nullptr);

  MenuModel back = RoundTrip();
  MenuTree::EnsurePlaceholders(kRootId, back, nullptr);
  // Custom has no place in a record, so it is set again on the read leaf to make the shapes
  // comparable. The leaf is reached by position below Top, which relies on the first item read
  // getting the same id as in the original model.
  MenuTree::SetItemProperty(false, MenuTree::GetChild(MenuTree::GetChild(top, 0, back.items), 0, back.items), "Custom",
                            "not stored", back, nullptr);
  EXPECT_EQ(ArchivedShape(back.items), ArchivedShape(model.items));
}

// The history as text, one entry a line.
std::string DumpHistory(const UndoStack& undo) {
  std::string out;
  for (std::size_t i = 0; i < undo.size(); ++i) {
    const UndoEntry& e = undo.at(i);
    out += std::to_string(e.kind) + " " + std::to_string(e.stepStart);
    if (e.kind == UndoEntry::kInsert) {
      // The cast is valid only because kind tells which entry type this is; other kinds are
      // printed without details.
      const auto& item = static_cast<const UndoEntryItem&>(e);
      // The property count is that at insertion. It shows whether the item went in bare, with its
      // properties set by later entries, or already carrying them.
      out += " " + std::to_string(item.itemId) + " in " + std::to_string(item.parentId) + "@" +
             std::to_string(item.position) + " " + item.data.text + " " + std::to_string(item.data.properties.size());
    } else if (e.kind == UndoEntry::kValue) {
      const auto& value = static_cast<const UndoEntryValue&>(e);
      out += " " + std::to_string(value.itemId) + " " + value.name + " " + value.oldValue + ">" + value.newValue;
    }
    out += "\n";
  }
  out += "current " + std::to_string(undo.current()) + "\n";
  return out;
}

// A read leaves the history that editing the menu in by hand, in file
// order, would leave: each item's insertion, then each property it has;
// of a menu larger than the history, its last entries.
TEST_F(MenuArchiveTest, ReadingRecordsTheHistoryOfEnteringTheMenuItemByItem) {
  // 300 items make 550 entries: 300 insertions, 150 TextColor values and 100 URL values.
  for (const int count : {3, 300}) {
    SCOPED_TRACE(count);
    model.Reset();
    ItemId folder = kRootId;
    for (int i = 0; i < count; ++i) {
      // Item 0 is a folder holding Item 1, Item 7 one holding Item 8, and so on; the rest stay at
      // the top. A child is added right after its folder, so the order of adding is also the file
      // order.
      const ItemId id = Add(model, i % 7 == 1 ? folder : kRootId, "Item " + std::to_string(i));
      if (i % 7 == 0) folder = id;
      if (i % 2 == 0) MenuTree::SetItemProperty(false, id, "TextColor", "red", model, nullptr);
      if (i % 3 == 0) MenuTree::SetItemProperty(false, id, "URL", "p" + std::to_string(i) + ".htm", model, nullptr);
    }
    MenuModel read = RoundTrip();

    // By hand: the same items in file order, properties in the reader's order.
    MenuModel byHand;
    byHand.Reset();
    // Translates ids of the source model into those of the model filled by hand. A parent is
    // entered before its children, so the lookup of the parent always succeeds.
    std::map<ItemId, ItemId> ids{{kRootId, kRootId}};
    std::vector<ItemId> pending{kRootId};
    // The lambda gets itself as an argument because it cannot name itself, and the recursive call
    // needs the return type spelled out.
    const auto enter = [&](ItemId parent, const auto& self) -> void {
      for (ItemId child : model.items.at(parent).children) {
        const MenuItem& item = model.items.at(child);
        if (item.IsPlaceholder()) continue;
        MenuItemData text;
        text.text = item.data.text;
        ids[child] = MenuTree::InsertItem(true, 0, std::move(text), ids.at(parent), -2, byHand, nullptr);
        for (const char* name : kAllProperties) {
          std::string value;
          if (item.data.GetProperty(name, value)) MenuTree::SetItemProperty(false, ids[child], name, value, byHand, nullptr);
        }
        self(child, self);
      }
    };
    enter(kRootId, enter);
    EXPECT_EQ(DumpHistory(read.undo), DumpHistory(byHand.undo));
    EXPECT_EQ(read.undo.recording, 1);
  }
  // A model that does not record gets no history from a read.
  MenuModel quiet;
  quiet.Reset();
  // The model written below is the one with 300 items, so an empty history here is not due to an
  // empty menu.
  quiet.undo.recording = 0;
  ArchiveWriter w;
  MenuArchive::WriteSettings(w, model);
  ArchiveReader r(w.bytes());
  MenuArchive::ReadSettings(r, quiet, nullptr);
  EXPECT_EQ(quiet.undo.size(), 0u);
  EXPECT_EQ(quiet.undo.recording, 0);
}

TEST_F(MenuArchiveTest, TextInEveryScriptReadsBackAndWindows1252TextKeepsItsBytes) {
  using namespace std::string_literals;
  struct Case {
    const char* text;     // UTF-8
    std::string stored;   // the string as the file holds it
  };
  // The literals are split because a hex escape takes every hex digit after it: without the break,
  // the b and e of "ber" would join \x9C. Text that fits Windows-1252 is stored as a length byte
  // and its bytes. Other text gets FF FE FF, a count of UTF-16 units and the units, low byte
  // first; the last case is one character but a surrogate pair, hence count 2.
  const Case cases[] = {
      {"\xC3\x9C" "ber uns", "\x08\xDC" "ber uns"s},
      {"Caf\xC3\xA9 \xE2\x80\x9CS\xC3\xBC" "d\xE2\x80\x9D", "\x0A" "Caf\xE9 \x93S\xFC" "d\x94"s},
      {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "\xFF\xFE\xFF\x06\x1C\x04\x3E\x04\x41\x04\x3A\x04\x32\x04\x30\x04"s},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xFF\xFE\xFF\x03\xE5\x65\x2C\x67\x9E\x8A"s},
      {"\xF0\x9F\x8D\x95", "\xFF\xFE\xFF\x02\x3C\xD8\x55\xDF"s},
  };
  std::string expected;
  bool first = true;
  for (const Case& c : cases) {
    const ItemId id = Add(model, kRootId, c.text);
    MenuTree::SetItemProperty(false, id, "StatusText", c.text, model, nullptr);
    MenuTree::SetItemProperty(false, id, "URL", std::string("/") + c.text, model, nullptr);
    ArchiveWriter record;
    // The first record opens the top level with 2, the others continue it with 1.
    record.WriteInt(first ? 2 : 1);
    record.WriteInt(0x1001);
    for (int i = 0; i < 4; ++i) record.WriteString("");
    record.WriteBytes(c.stored);  // StatusText
    record.WriteString("");
    record.WriteBytes(c.stored);  // the text
    for (int i = 0; i < 3; ++i) record.WriteString("");
    record.WriteInt(1);
    record.WriteInt(0);
    record.WriteString("");
    record.WriteInt(1);
    // The link: the stored form of "/" and the text.
    ArchiveWriter link;
    // The stored text cannot be reused with a slash in front, because the length covers the slash
    // too: 8 for the first text, 9 for its link.
    link.WriteString(std::string("/") + c.text);
    record.WriteBytes(link.bytes());
    record.WriteInt(2);
    record.WriteString("");
    expected += record.bytes();
    first = false;
  }
  // Closes the top level. Without the s suffix the literal would end at its first zero byte and
  // add nothing.
  expected += "\0\0\0\0"s;
  // Gives each item a child before writing, which is why the expected records carry 1 as their
  // children flag.
  MenuTree::EnsurePlaceholders(kRootId, model, nullptr);

  ArchiveWriter w;
  MenuArchive::WriteItems(model, w, kRootId);
  EXPECT_EQ(w.bytes(), expected);

  MenuModel back = RoundTrip();
  MenuTree::EnsurePlaceholders(kRootId, back, nullptr);
  EXPECT_EQ(ArchivedShape(back.items), ArchivedShape(model.items));
}

TEST_F(MenuArchiveTest, ReaderAcceptsOlderLayouts) {
  ArchiveWriter w;
  // Older list records, then two named lists.
  w.WriteInt(1);
  w.WriteString("a");
  w.WriteString("b");
  // A count, here of one entry; DamagedItemBlocksThrow puts 100000 in this place.
  w.WriteInt(1);
  w.WriteString("c");
  w.WriteString("d");
  w.WriteInt(5);
  w.WriteInt(0);
  // The number of named lists. Each is a name, a count and that many strings, so "second" with 0
  // is an empty list.
  w.WriteInt(2);
  w.WriteString("first");
  w.WriteInt(1);
  w.WriteString("x");
  w.WriteString("second");
  w.WriteInt(0);
  // A record without the leading strings, carrying a nested record.
  w.WriteInt(2);
  // The int that is 0x1001 in a current record selects the layout: with 1 the text comes first and
  // Frame follows it.
  w.WriteInt(1);
  w.WriteString("Parent");
  w.WriteString("frame");
  w.WriteString("");
  w.WriteString("");
  w.WriteInt(1);
  w.WriteInt(0);
  w.WriteString("");
  w.WriteInt(1);
  w.WriteString("parent.htm");
  // A current record has 2 here. With 3 another record is embedded, and it must come out as a
  // child of Parent.
  w.WriteInt(3);
  w.WriteInt(2);
  w.WriteBytes(RecordBytes("Nested", false, "nested.htm"));
  w.WriteString("");
  // A plain record: three ints where the link is.
  w.WriteInt(1);
  w.WriteInt(0);
  w.WriteString("Plain");
  for (int i = 0; i < 3; ++i) w.WriteString("");
  w.WriteInt(1);
  w.WriteInt(0);
  w.WriteString("");
  w.WriteInt(0);
  // These ints must be consumed without becoming a link: Plain is expected to have no URL.
  w.WriteInt(7);
  w.WriteInt(8);
  w.WriteInt(9);
  w.WriteInt(1);
  // The first zero closes the top level, the second ends the item block.
  w.WriteInt(0);
  w.WriteInt(0);

  ArchiveReader r(w.bytes());
  MenuArchive::ReadLegacyLists(r);
  MenuArchive::ReadItems(r, model, nullptr);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(ArchivedShape(model.items), "[Parent{Frame=frame,URL=parent.htm,}[Nested{URL=nested.htm,}],Plain]");
}

// `depth` levels, each holding one item.
std::string NestedLevels(int depth) {
  ArchiveWriter w;
  w.WriteInt(0);
  w.WriteInt(0);
  for (int i = 0; i < depth; ++i) {
    w.WriteInt(2);
    w.WriteBytes(RecordBytes("x", i + 1 < depth));
  }
  // One zero for each open level and one for the end of the block: depth 2 gives 0 0, 2 x, 2 x, 0
  // 0 0.
  for (int i = 0; i <= depth; ++i) w.WriteInt(0);
  return w.Take();
}

TEST_F(MenuArchiveTest, NestingIsLimited) {
  {
    const std::string bytes = NestedLevels(MenuArchive::kMaxDepth);
    ArchiveReader r(bytes);
    MenuArchive::ReadLegacyLists(r);
    MenuArchive::ReadItems(r, model, nullptr);
    EXPECT_TRUE(r.AtEnd());
    // The extra one is the root, which is in the map but is not a level of its own.
    EXPECT_EQ(model.items.size(), static_cast<std::size_t>(MenuArchive::kMaxDepth) + 1);

    ArchiveWriter w;
    MenuArchive::WriteItems(model, w, kRootId);
    // Items are read from the top down, so the last id given belongs to the deepest item and the
    // new one exceeds the limit by one level.
    Add(model, model.lastId, "one more");
    ArchiveWriter deeper;
    EXPECT_THROW(MenuArchive::WriteItems(model, deeper, kRootId), MenuArchive::Exception);
  }
  const std::string bytes = NestedLevels(MenuArchive::kMaxDepth + 1);
  ArchiveReader r(bytes);
  MenuModel m;
  MenuArchive::ReadLegacyLists(r);
  // Reading too deep throws the archive reader's exception, while writing too deep throws the one
  // of MenuArchive.
  EXPECT_THROW(MenuArchive::ReadItems(r, m, nullptr), ArchiveReader::Exception);
}

std::string Ints(std::initializer_list<std::int32_t> values) {
  ArchiveWriter w;
  for (std::int32_t v : values) w.WriteInt(v);
  return w.Take();
}

TEST_F(MenuArchiveTest, DamagedItemBlocksThrow) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The first two ints are the counts of older list records and of named lists. A "\0"s is an
  // empty string as stored, its length byte alone. The last two cases pass the lists and fail in
  // the items.
  for (const Case& c : {Case{"negative named list count", Ints({0, -1})},
                        Case{"negative named list size", Ints({0, 1}) + "\0"s + Ints({-5})},
                        Case{"huge named list count", Ints({0, 0x7FFFFFFF})},
                        Case{"legacy list count past the end", Ints({1}) + "\0\0"s + Ints({100000})},
                        Case{"record cut short", Ints({0, 0, 2, 0x1001})}, Case{"no end of level", Ints({0, 0})}}) {
    SCOPED_TRACE(c.name);
    ArchiveReader r(c.bytes);
    MenuModel m;
    EXPECT_THROW(
        {
          MenuArchive::ReadLegacyLists(r);
          MenuArchive::ReadItems(r, m, nullptr);
        },
        ArchiveReader::Exception);
  }
}

// ---- extension archive ------------------------------------------------------------

ExtensionRecord SampleRecord(int seed) {
  ExtensionRecord rec;
  rec.value1 = seed;
  rec.value2 = seed + 1;
  rec.value3 = -seed;
  rec.text1 = "one";
  // Longer than a one-byte length can express, so the longer form of a stored string is exercised
  // too.
  rec.text3 = std::string(300, 't');
  rec.value4 = 4;
  rec.value5 = 5;
  // The cast keeps the low byte: with seed 7, i = 15 gives 262, stored as 6.
  for (std::size_t i = 0; i < rec.block.size(); ++i) rec.block[i] = static_cast<std::uint8_t>(i * 17 + seed);
  rec.pairs = {StringPair("k", "v"), StringPair("", "w")};
  // Deliberately unsorted, so that a reader or writer that sorted the ids would fail the
  // comparison.
  rec.ids = {3, 1, 2};
  return rec;
}

const char kNewerTokens[] =
    "I1 S2980 I2984 S2988 S2992 I2996 I3000 I3032 I3036 I3040 I3044 I3048 I3092 S3096 I3100 I3104 S3108 S3112 "
    "S3116 I3140 I3144 I3148 I3192 I3204 S3196 I3208 I3212 I3216 S3304 I3308 I3312 I3316 I3320 I3324 I3332 I3336 "
    "I3364 I4 I0 I3360 I3328";

TEST_F(MenuArchiveTest, ExtensionArchiveStoresTheTableAndTheNewerSettings) {
  // Gives each field a value derived from its own offset, so a field written in the wrong place
  // produces different bytes.
  testing_tokens::FillByOffset(model.settings, MenuSettingsFields());
  model.extensionTableName = "table";
  model.extensionRecords[7] = SampleRecord(7);
  model.extensionRecords[-2] = SampleRecord(2);
  ArchiveWriter w;
  MenuArchive::WriteExtension(w, model);

  ArchiveWriter table;
  table.WriteInt(1);
  table.WriteString("table");
  table.WriteInt(2);
  const std::string& bytes = w.bytes();
  ASSERT_EQ(bytes.substr(0, table.bytes().size()), table.bytes());
  // FE FF FF FF is -2 with the low byte first. It precedes 7, so the keys are ordered as signed
  // numbers.
  EXPECT_EQ(bytes.substr(table.bytes().size(), 4), std::string("\xFE\xFF\xFF\xFF", 4));  // ascending keys
  const Expected newer = Expected().Add(kNewerTokens);
  // Found from the end, because the length of the records between the table header and these
  // settings is not worked out here.
  const std::size_t newerAt = bytes.size() - newer.Bytes().size();
  EXPECT_TRUE(newer.Matches(bytes.substr(newerAt)));

  MenuModel back;
  back.Reset();
  ArchiveReader r(bytes);
  EXPECT_TRUE(MenuArchive::ReadExtension(r, back));
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(back.extensionTableName, "table");
  EXPECT_EQ(back.extensionRecords, model.extensionRecords);
  for (std::uint32_t offset : newer.Numbers('I')) {
    if (offset > 1000) {  // not one of the constants
      EXPECT_EQ(*MenuSettingsFields().Int(back.settings, offset), static_cast<std::int32_t>(offset));
    }
  }
  for (std::uint32_t offset : newer.Numbers('S')) {
    EXPECT_EQ(*MenuSettingsFields().String(back.settings, offset), testing_tokens::StringFor(offset));
  }
}

TEST_F(MenuArchiveTest, ExtensionTableBeyondItsLimitsIsRefusedAndTheNewerSettingsSkipped) {
  const MenuSettings defaults = [] {
    MenuModel m;
    m.Reset();
    return m.settings;
  }();
  // Differs from the default, so the check below can tell skipped settings from read ones.
  model.settings.menuBarWidth = "777px";
  struct Case {
    const char* name;
    int entries;
    int pairs;
    int ids;
  };
  for (const Case& c : {Case{"1001 entries", 1001, 0, 0}, Case{"1001 pairs", 1, 1001, 0}, Case{"1001 ids", 1, 0, 1001}}) {
    SCOPED_TRACE(c.name);
    model.extensionRecords.clear();
    for (int i = 0; i < c.entries; ++i) {
      ExtensionRecord rec;
      rec.pairs.assign(static_cast<std::size_t>(c.pairs), StringPair("a", "b"));
      rec.ids.assign(static_cast<std::size_t>(c.ids), 9);
      model.extensionRecords[i] = rec;
    }
    ArchiveWriter w;
    MenuArchive::WriteExtension(w, model);
    MenuModel back;
    back.Reset();
    back.extensionRecords[5] = SampleRecord(5);
    ArchiveReader r(w.bytes());
    EXPECT_FALSE(MenuArchive::ReadExtension(r, back));
    EXPECT_EQ(back.settings.menuBarWidth, defaults.menuBarWidth);
    // Too many entries are refused before the old table is touched, so record 5 survives. With a
    // single entry the refusal comes while its contents are read, when the old records are already
    // gone.
    EXPECT_EQ(back.extensionRecords.size(), c.entries == 1 ? 0u : 1u);
  }

  // A negative count is no table at all: an error.
  ArchiveWriter w;
  w.WriteInt(1);
  w.WriteString("");
  w.WriteInt(-1);
  ArchiveReader r(w.bytes());
  EXPECT_THROW(MenuArchive::ReadExtension(r, model), ArchiveReader::Exception);
}

TEST_F(MenuArchiveTest, DamagedNewerSettingsKeepWhatWasRead) {
  model.settings.menuBarWidth = "640px";
  model.settings.popupUnderlineLinks = 5;
  model.settings.extraBgColors = "red";
  ArchiveWriter w;
  MenuArchive::WriteExtension(w, model);
  // Cut inside extraBgColors: the two fields before it are kept.
  const std::string bytes = w.bytes().substr(0, w.bytes().find("red") + 1);
  MenuModel back;
  back.Reset();
  ArchiveReader r(bytes);
  EXPECT_TRUE(MenuArchive::ReadExtension(r, back));
  EXPECT_EQ(back.settings.menuBarWidth, "640px");
  EXPECT_EQ(back.settings.popupUnderlineLinks, 5);
  EXPECT_NE(back.settings.extraBgColors, "red");

  // A table cut short is refused like one beyond the limits.
  model.extensionRecords[1] = SampleRecord(1);
  ArchiveWriter t;
  MenuArchive::WriteExtension(t, model);
  // 40 bytes end inside the only record, whose text of 300 characters alone is longer than that.
  const std::string cut = t.bytes().substr(0, 40);
  ArchiveReader rc(cut);
  MenuModel back2;
  EXPECT_FALSE(MenuArchive::ReadExtension(rc, back2));
  EXPECT_TRUE(back2.extensionRecords.empty());
}

}  // namespace
