#include "document/MenuArchive.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

#include "document/BulkHistory.h"
#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "document/MenuTreeListener.h"
#include "document/SettingsHooks.h"
#include "platform/archive/Archive.h"
#include "platform/fs/Files.h"

using platform::archive::ArchiveReader;
using platform::archive::ArchiveWriter;

namespace MenuArchive {
namespace {

constexpr std::int32_t kFirstMarker = 2;
constexpr std::int32_t kNextMarker = 1;
constexpr std::int32_t kEndOfLevel = 0;
// The kind bit announcing the six leading strings of a record.
constexpr std::int32_t kLeadingStrings = 0x1000;
// The trailing int of a link record: no nested record, or one follows.
constexpr std::int32_t kNoNestedRecord = 2;
constexpr std::int32_t kNestedRecord = 3;
constexpr std::int32_t kExtensionVersion = 1;

// The six properties stored at the head of a record, in stored order.
constexpr std::string_view kLeadingProperties[] = {"TextColor", "BgColor", "PopupBgColor",
                                                   "PopupWidth", "StatusText", "TextStyle"};

std::string_view PropertyOf(const MenuItem& item, std::string_view name) {
  const auto it = item.data.properties.find(name);
  return it == item.data.properties.end() ? std::string_view() : it->second;
}

// True when the item has a stored child: one that exists and is no
// placeholder. Only then is its level written, since a level with no entry
// would read as the end of its parent's level.
bool HasStoredChildren(const MenuItem& item, const ItemMap& items) {
  return std::any_of(item.children.begin(), item.children.end(), [&](ItemId id) {
    const MenuItem* child = MenuTree::GetItem(id, items);
    return child != nullptr && !child->IsPlaceholder();
  });
}

void WriteItemRecord(ArchiveWriter& w, const MenuItem& item) {
  w.WriteInt(kItemRecordKind);
  for (std::string_view name : kLeadingProperties) w.WriteString(PropertyOf(item, name));
  w.WriteString(item.data.text);
  w.WriteString(PropertyOf(item, "Frame"));
  w.WriteString(PropertyOf(item, "LeftIcon"));
  w.WriteString(PropertyOf(item, "RightIcon"));
  w.WriteInt(1);
  w.WriteInt(0);
  w.WriteString("");
  w.WriteInt(item.children.empty() ? 0 : 1);  // placeholders count here
  w.WriteString(PropertyOf(item, "URL"));
  w.WriteInt(kNoNestedRecord);
  w.WriteString("");
}

void WriteLevel(const ItemMap& items, ArchiveWriter& w, ItemId parentId, int depth) {
  if (depth > kMaxDepth) {
    throw Exception("menu items are nested deeper than " + std::to_string(kMaxDepth) + " levels");
  }
  bool first = true;
  if (const MenuItem* parent = MenuTree::GetItem(parentId, items)) {
    for (ItemId id : parent->children) {
      const MenuItem* child = MenuTree::GetItem(id, items);
      if (child == nullptr || child->IsPlaceholder()) continue;
      w.WriteInt(first ? kFirstMarker : kNextMarker);
      first = false;
      WriteItemRecord(w, *child);
      if (HasStoredChildren(*child, items)) WriteLevel(items, w, id, depth + 1);
    }
  }
  w.WriteInt(kEndOfLevel);
}

[[noreturn]] void Refuse(const std::string& what) { throw ArchiveReader::Exception(what); }

void CheckDepth(int depth) {
  if (depth > kMaxDepth) Refuse("menu items nested deeper than " + std::to_string(kMaxDepth) + " levels");
}

std::int32_t NonNegative(std::int32_t count, const char* what) {
  if (count < 0) Refuse(std::string("invalid count ") + std::to_string(count) + " of " + what);
  return count;
}

// The properties of a record in the order the reader sets them.
constexpr std::string_view kReadProperties[] = {"URL",          "Frame",   "LeftIcon",  "RightIcon",
                                                "PopupBgColor", "BgColor", "TextColor", "PopupWidth",
                                                "StatusText",   "TextStyle"};

// Reads one record and appends its item to `parent`; a nested record that
// follows becomes the item's child.
ItemId ReadItemRecord(ArchiveReader& r, MenuModel& model, BulkHistory& history, MenuTreeListener* listener,
                      ItemId parent, int depth) {
  CheckDepth(depth);
  const std::int32_t kind = r.ReadInt();
  std::string leading[6];
  if ((kind & kLeadingStrings) != 0) {
    for (std::string& s : leading) s = r.ReadString();
  }
  MenuItemData data;
  data.text = r.ReadString();
  std::string frame = r.ReadString();
  std::string leftIcon = r.ReadString();
  std::string rightIcon = r.ReadString();
  r.ReadInt();
  r.ReadInt();
  r.ReadString();
  r.ReadInt();  // has children: the tree itself says so
  std::string url;
  if ((kind & 0xFFF) == 0) {
    // The plain record of older files holds three ints where the link is.
    r.ReadInt();
    r.ReadInt();
    r.ReadInt();
  } else {
    url = r.ReadString();
  }
  const std::int32_t trailing = r.ReadInt();

  // In the order of kReadProperties. An empty value is no property.
  std::string* const values[] = {&url,       &frame,      &leftIcon,   &rightIcon,  &leading[2],
                                 &leading[1], &leading[0], &leading[3], &leading[4], &leading[5]};
  bool set[std::size(values)] = {};
  PropertyMap::Entry entries[std::size(values)];
  std::size_t given = 0;
  for (std::size_t i = 0; i < std::size(values); ++i) {
    if (values[i]->empty()) continue;
    entries[given++] = {kReadProperties[i], *values[i]};
    set[i] = true;
  }
  data.properties.Assign(entries, entries + given);
  const MenuItem* parentItem = MenuTree::GetItem(parent, model.items);
  const std::int32_t position = parentItem != nullptr ? static_cast<std::int32_t>(parentItem->children.size()) : 0;
  const ItemId id = MenuTree::InsertItem(true, 0, std::move(data), parent, -2, model, listener);
  if (id == kNoItem) Refuse("no room for another menu item");
  history.Note({id, parent, position, -1});
  for (std::size_t i = 0; i < std::size(values); ++i) {
    if (!set[i]) continue;
    history.Note({id, parent, position, static_cast<int>(i)});
    if (listener) listener->PropertyChanged(id);
  }

  if (trailing == kNestedRecord) {
    r.ReadInt();  // its marker
    ReadItemRecord(r, model, history, listener, id, depth + 1);
  }
  if (trailing >= kNoNestedRecord) r.ReadString();
  return id;
}

// Reads the level that `marker` opens; returns the int after its end, which
// is the next marker of the level above.
std::int32_t ReadLevel(ArchiveReader& r, MenuModel& model, BulkHistory& history, MenuTreeListener* listener,
                       ItemId parent, std::int32_t marker, int depth) {
  CheckDepth(depth);
  while (marker == kFirstMarker || marker == kNextMarker) {
    const ItemId id = ReadItemRecord(r, model, history, listener, parent, depth);
    marker = r.ReadInt();
    if (marker == kFirstMarker) marker = ReadLevel(r, model, history, listener, id, marker, depth + 1);
  }
  return r.ReadInt();
}

// Named lists of older files. No record layout read here refers to them, so
// they are checked and passed over.
void ReadNamedLists(ArchiveReader& r) {
  const std::int32_t lists = NonNegative(r.ReadInt(), "named lists");
  r.CheckCount(lists, 5);
  for (std::int32_t i = 0; i < lists; ++i) {
    r.ReadString();
    const std::int32_t strings = NonNegative(r.ReadInt(), "a named list");
    r.CheckCount(strings, 1);
    for (std::int32_t j = 0; j < strings; ++j) r.ReadString();
  }
}

// The least an extension record takes: nine ints with the two counts, three
// strings and the 16-byte block.
constexpr std::size_t kExtensionRecordMinBytes = 4 * 8 + 3 + 16 + 4 * 2;

// Reads the table; false (the table left empty) when it exceeds the limits or
// is damaged.
bool ReadExtensionTable(ArchiveReader& r, MenuModel& model) {
  std::string name;
  std::int32_t count = 0;
  try {
    name = r.ReadString();
    count = r.ReadInt();
  } catch (const ArchiveReader::Exception&) {
    return false;
  }
  NonNegative(count, "the extension table");
  if (count > kMaxExtensionEntries) return false;

  std::map<std::int32_t, ExtensionRecord> table;
  try {
    r.CheckCount(count, kExtensionRecordMinBytes);
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int32_t key = r.ReadInt();
      ExtensionRecord rec;
      rec.value1 = r.ReadInt();
      rec.value2 = r.ReadInt();
      rec.value3 = r.ReadInt();
      rec.text1 = r.ReadString();
      rec.text2 = r.ReadString();
      rec.text3 = r.ReadString();
      rec.value4 = r.ReadInt();
      rec.value5 = r.ReadInt();
      const std::string_view block = r.ReadBytes(rec.block.size());
      std::copy(block.begin(), block.end(), rec.block.begin());
      const std::int32_t pairs = r.ReadInt();
      if (pairs > kMaxExtensionEntries) {
        model.extensionRecords.clear();
        return false;
      }
      if (pairs > 0) {
        r.CheckCount(pairs, 2);
        rec.pairs.reserve(static_cast<std::size_t>(pairs));
        for (std::int32_t j = 0; j < pairs; ++j) {
          std::string first = r.ReadString();
          rec.pairs.emplace_back(std::move(first), r.ReadString());
        }
      }
      const std::int32_t ids = r.ReadInt();
      if (ids > kMaxExtensionEntries) {
        model.extensionRecords.clear();
        return false;
      }
      if (ids > 0) {
        r.CheckCount(ids, 4);
        rec.ids.reserve(static_cast<std::size_t>(ids));
        for (std::int32_t j = 0; j < ids; ++j) rec.ids.push_back(r.ReadInt());
      }
      table[key] = std::move(rec);
    }
  } catch (const ArchiveReader::Exception&) {
    model.extensionRecords.clear();
    return false;
  }
  model.extensionTableName = std::move(name);
  model.extensionRecords = std::move(table);
  return true;
}

}  // namespace

void WriteSettings(ArchiveWriter& archive, MenuModel& model) {
  ValidateMenuSettings(model);
  model.siteTools.Serialize(archive);
  model.settings.Serialize(archive, nullptr);
  archive.WriteInt(0);  // older list records
  archive.WriteInt(0);  // named lists
  WriteItems(model, archive, kRootId);
  archive.WriteInt(0);
  archive.WriteBytes(model.kept.settingsTail);
}

void WriteItems(const MenuModel& model, ArchiveWriter& archive, ItemId parent) {
  WriteLevel(model.items, archive, parent, 1);
}

void ReadSettings(ArchiveReader& archive, MenuModel& model, MenuTreeListener* listener) {
  model.siteTools.Deserialize(archive);
  model.settings.Deserialize(archive, nullptr);
  ReadLegacyLists(archive);
  ReadItems(archive, model, listener);
  model.kept.settingsTail.assign(archive.ReadBytes(archive.Remaining()));
}

void ReadLegacyLists(ArchiveReader& r) {
  // Each record: two strings and a list of (string, string, int). Every pass
  // reads at least one byte, so the loop ends with the data.
  for (std::int32_t n = r.ReadInt(); n != 0; n = r.ReadInt()) {
    r.ReadString();
    r.ReadString();
    const std::int32_t count = r.ReadInt();
    if (count > 0) r.CheckCount(count, 6);
    for (std::int32_t i = 0; i < count; ++i) {
      r.ReadString();
      r.ReadString();
      r.ReadInt();
    }
  }
}

void ReadItems(ArchiveReader& archive, MenuModel& model, MenuTreeListener* listener) {
  ReadNamedLists(archive);
  const std::int32_t marker = archive.ReadInt();
  // Each item read is entered into the history as if inserted with its text
  // and then given each property, in the order of kReadProperties.
  BulkHistory history(model);
  ReadLevel(archive, model, history, listener, kRootId, marker, 1);
  history.Record([&model](const BulkHistory::Edit& e) -> std::unique_ptr<UndoEntry> {
    const MenuItem* item = MenuTree::GetItem(e.id, model.items);
    if (item == nullptr) return nullptr;
    if (e.what < 0) {
      MenuItemData data;
      data.text = item->data.text;
      return std::make_unique<UndoEntryItem>(UndoEntry::kInsert, true, e.parent, e.position, std::move(data), e.id);
    }
    const std::string_view name = kReadProperties[e.what];
    std::string value;
    item->data.GetProperty(name, value);
    return std::make_unique<UndoEntryValue>(false, std::string(name), std::string(), std::move(value), e.id);
  });
}

void WriteExtension(ArchiveWriter& archive, const MenuModel& model) {
  archive.WriteInt(model.kept.extensionVersion);
  archive.WriteString(model.extensionTableName);
  archive.WriteInt(static_cast<std::int32_t>(model.extensionRecords.size()));
  for (const auto& [key, rec] : model.extensionRecords) {
    archive.WriteInt(key);
    archive.WriteInt(rec.value1);
    archive.WriteInt(rec.value2);
    archive.WriteInt(rec.value3);
    archive.WriteString(rec.text1);
    archive.WriteString(rec.text2);
    archive.WriteString(rec.text3);
    archive.WriteInt(rec.value4);
    archive.WriteInt(rec.value5);
    archive.WriteBytes(std::string_view(reinterpret_cast<const char*>(rec.block.data()), rec.block.size()));
    archive.WriteInt(static_cast<std::int32_t>(rec.pairs.size()));
    for (const StringPair& p : rec.pairs) {
      archive.WriteString(p.first);
      archive.WriteString(p.second);
    }
    archive.WriteInt(static_cast<std::int32_t>(rec.ids.size()));
    for (std::int32_t id : rec.ids) archive.WriteInt(id);
  }
  model.settings.SerializeNewer(archive);
  archive.WriteBytes(model.kept.extensionTail);
}

bool WriteExtension(const std::string& path, const MenuModel& model) {
  ArchiveWriter archive;
  WriteExtension(archive, model);
  try {
    platform::fs::WriteFileAtomic(path, archive.bytes());
    return true;
  } catch (const platform::fs::Error&) {
    return false;
  }
}

bool ReadExtension(ArchiveReader& archive, MenuModel& model) {
  std::int32_t version = kExtensionVersion;
  try {
    version = archive.ReadInt();  // not looked at, but written back as read
  } catch (const ArchiveReader::Exception&) {
    return false;
  }
  if (!ReadExtensionTable(archive, model)) return false;
  model.kept.extensionVersion = version;
  model.kept.extensionTail.clear();
  try {
    model.settings.DeserializeNewer(archive);
  } catch (const ArchiveReader::Exception&) {
    // An older or damaged block ends here; what was read stays. Nothing after
    // it can be placed again, so nothing is kept.
    return true;
  }
  model.kept.extensionTail.assign(archive.ReadBytes(archive.Remaining()));
  return true;
}

bool ReadExtension(const std::string& path, MenuModel& model) {
  std::string bytes;
  if (!platform::fs::ReadFile(path, bytes)) return false;
  ArchiveReader archive(bytes);
  return ReadExtension(archive, model);
}

}  // namespace MenuArchive
