// The second settings record of a menu: the output folder handed over by the
// host, file extension lists, session parameter names, and values carried and
// stored with the menu. Fields are listed in the order of the record's
// reference layout; those without a settled meaning are named after their
// offset there (see SettingsFields.h).
#pragma once

#include <cstdint>
#include <string>

#include "document/StringPair.h"

namespace platform::archive {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform::archive

struct SiteToolsSettings {
  // Constructs every member empty or zero, then sets the defaults.
  SiteToolsSettings();

  // Sets every field to its default; field164 and field588 keep what they
  // hold, since only construction empties them.
  void SetDefaults();

  // The site tools block of a menu file; fields that an older block lacks keep
  // what they hold. A damaged block throws ArchiveReader::Exception.
  void Serialize(platform::archive::ArchiveWriter& archive) const;
  void Deserialize(platform::archive::ArchiveReader& archive);

  std::string field0;
  std::string siteOutputDir;  // output folder; hand-over key "OutputDir"
  StringList field8;
  StringList field36;
  StringList field64;
  StringList field92;
  std::int32_t field120 = 0;
  std::int32_t field124 = 0;
  std::int32_t importKeepDuplicates = 0;  // 0: the structure import merges a node into an item with the same URL
  std::int32_t importSortItems = 0;       // 1: the structure import sorts every level
  StringPairList field136;
  std::int32_t field164 = 0;
  std::string sitemapXmlFile;   // the structure file imported last
  std::string sitemapXsltFile;  // applied to the structure file before import; empty: none
  std::string field176;
  std::int32_t field180 = 0;
  std::int32_t field184 = 0;
  std::int32_t field188 = 0;
  std::int32_t field192 = 0;
  std::int32_t field196 = 0;
  std::int32_t field200 = 0;
  std::int32_t field204 = 0;
  std::int32_t field208 = 0;
  std::int32_t field212 = 0;
  std::int32_t field216 = 0;
  std::int32_t field220 = 0;
  std::int32_t field224 = 0;
  std::int32_t field228 = 0;
  std::int32_t field232 = 0;
  std::int32_t field236 = 0;
  std::int32_t field240 = 0;
  std::int32_t field244 = 0;
  std::int32_t field248 = 0;
  std::int32_t field252 = 0;
  std::string pageExtensions;  // file extensions, each followed by "; "
  StringList field260;
  std::int32_t field288 = 0;
  std::int32_t field292 = 0;
  std::int32_t field296 = 0;
  std::string field300;
  std::int32_t field304 = 0;
  std::int32_t field308 = 0;
  std::int32_t field312 = 0;
  std::int32_t field316 = 0;
  std::int32_t archiveKind = 0;  // 1, 2 or 3: the settings archive carries its marked leading block
  std::int32_t field324 = 0;
  std::int32_t field328 = 0;
  std::string field332;
  std::string field336;
  std::string field340;
  std::string field344;  // stored only while field372 is non-zero
  std::int32_t field348 = 0;
  std::string field352;
  std::string field356;
  std::int32_t field360 = 0;
  std::int32_t field364 = 0;
  std::string field368;
  std::int32_t field372 = 0;
  std::int32_t field376 = 0;
  std::int32_t field380 = 0;
  // The fields below are not stored with the menu, apart from extraExtensions.
  StringList siteIndexPageNames;  // exchanged with MenuSettings::indexPageNames
  std::string extraExtensions;    // a second extension list in the same form
  StringList field416;
  StringList field444;
  StringList field472;
  StringList sessionParameterNames;
  std::int32_t field528 = 0;
  StringList field532;
  StringList field560;
  StringList field588;
  std::int32_t field616 = 0;
};
