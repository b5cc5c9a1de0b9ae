// The menu itself: the item tree, the history of its edits, the settings
// records and the extension records carried by menu files.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "document/MenuItem.h"
#include "document/MenuSettings.h"
#include "document/SiteToolsSettings.h"
#include "document/StringPair.h"
#include "document/UndoStack.h"

class MenuTreeListener;
class MenuViewState;

// A record of the menu file's extension table. The program only carries these:
// a table read from a file is written back unchanged.
struct ExtensionRecord {
  std::int32_t value1 = 0;
  std::int32_t value2 = 0;
  std::int32_t value3 = 0;
  std::string text1;
  std::string text2;
  std::string text3;
  std::int32_t value4 = 0;
  std::int32_t value5 = 0;
  std::array<std::uint8_t, 16> block{};
  StringPairList pairs;
  std::vector<std::int32_t> ids;

  friend bool operator==(const ExtensionRecord& a, const ExtensionRecord& b);
};

// What a menu file held besides what this program reads: entries of other
// names (a second spelling of an archive's name among them), bytes after the
// last entry, and bytes after the end of either archive (fields of a later
// version). Saving the menu writes them back where they stood, byte for byte,
// so a file made elsewhere loses nothing by being saved here.
struct KeptFileParts {
  enum class Role { kOther, kSettings, kExtension };
  struct Entry {
    Role role = Role::kOther;
    std::string name;  // as the file spelt it
    std::string data;  // only for kOther; the archives are written anew
  };
  // In file order; empty for a menu that was not read from a file.
  std::vector<Entry> entries;
  std::string afterEntries;
  std::string settingsTail;
  std::string extensionTail;
  std::int32_t extensionVersion = 1;
};

class MenuModel {
 public:
  // Settings at their defaults, recording on, and the root in place (a model
  // is never without its root).
  MenuModel();

  // Back to an empty menu: settings at their defaults with the adjustments of
  // a new document, only the root, no history.
  bool Reset();
  // Only the root; ids, settings and history are kept.
  void ResetItems();
  // The sample menu, one undo step; `links` gives its items web addresses.
  void AddSampleItems(bool links, MenuTreeListener* listener, MenuViewState* viewState);

  // Derives the per-level arrays and flags from the edited settings, applies
  // defaults and limits, and completes the frame names; before the settings
  // are saved or generated. Validating twice changes nothing more.
  void ValidateSettings();
  // The other way: derives the edited settings from the per-level arrays;
  // after settings were read.
  void NormalizeSettings();

  ItemId lastId = 1;  // the highest id handed out
  ItemMap items;
  UndoStack undo;
  SiteToolsSettings siteTools;
  MenuSettings settings;
  std::map<std::int32_t, ExtensionRecord> extensionRecords;
  std::string extensionTableName;
  std::array<PropertyMap, 2> namedValues;
  KeptFileParts kept;
};
