// The two archives inside a menu file.
//
// "settings.kv", the settings archive: the site tools block, the menu settings
// block, two list blocks kept for older files (written empty) and the item
// tree. The tree is a sequence of levels; a level is a run of entries, each a
// marker (2 for the first of its level, 1 for the others) and an item record,
// closed by 0. An item with stored children is followed at once by their
// level. Placeholders are never stored; they come back by the model's rule.
//
// "settings.TWS", the extension archive: a version word, the extension record
// table that the model carries unchanged, and the newer menu settings.
//
// Bytes after the end of either archive (what a later version adds) are kept
// in the model's KeptFileParts and written back after the archive's end, as
// is the extension archive's version word.
//
// Readers throw platform::archive::ArchiveReader::Exception for damaged bytes,
// a negative count, or a tree nested deeper than kMaxDepth levels.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "document/MenuItem.h"

class MenuModel;
class MenuTreeListener;

namespace platform::archive {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform::archive

namespace MenuArchive {

// Refused on writing as well, so that every file written can be read.
class Exception : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Deepest nesting of items read or written.
constexpr int kMaxDepth = 1000;
// Most entries of the extension record table, and most pairs and ids of one.
constexpr std::int32_t kMaxExtensionEntries = 1000;

// Item record kind: a link record announcing the six leading strings.
constexpr std::int32_t kItemRecordKind = 0x1001;

// ---- settings archive ------------------------------------------------------------

// Validates the model's settings, then writes the whole settings archive.
void WriteSettings(platform::archive::ArchiveWriter& archive, MenuModel& model);
// The level of `parent`'s stored children, with the levels below them.
void WriteItems(const MenuModel& model, platform::archive::ArchiveWriter& archive, ItemId parent);

// Reads the whole settings archive into `model`, which should be reset; items
// are inserted through the model's edits, with `listener`.
void ReadSettings(platform::archive::ArchiveReader& archive, MenuModel& model, MenuTreeListener* listener);
// The block of older list records, read and discarded.
void ReadLegacyLists(platform::archive::ArchiveReader& archive);
// The named list block, then the item tree below the root.
void ReadItems(platform::archive::ArchiveReader& archive, MenuModel& model, MenuTreeListener* listener);

// ---- extension archive ---------------------------------------------------------------

void WriteExtension(platform::archive::ArchiveWriter& archive, const MenuModel& model);
// False when the file could not be written.
bool WriteExtension(const std::string& path, const MenuModel& model);

// True when the extension record table was read. A table beyond the limits
// is refused, leaving the model's table empty, and then the newer settings
// are not read either: they would be read from the wrong place. A damaged
// newer settings block ends quietly, keeping what was read. Throws only for a
// negative table count.
bool ReadExtension(platform::archive::ArchiveReader& archive, MenuModel& model);
// False as well when the file cannot be read.
bool ReadExtension(const std::string& path, MenuModel& model);

}  // namespace MenuArchive
