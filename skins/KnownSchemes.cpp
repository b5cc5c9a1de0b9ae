/*
 * Reads three tab-separated files and registers their schemes, guids and tags in the skin
 * database. ImportInto counts the registered schemes, picks the first folder that holds all three
 * files, parses them into maps, widens the tags through their groups and only then inserts rows.
 * One transaction spans parsing and inserting, so a bad line or a failed statement leaves the
 * database as it was. The mapper is held by reference and must outlive the object.
 */
#include "skins/KnownSchemes.h"

#include <boost/format.hpp>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>

#include "document/ProgramFolder.h"
#include "platform/fs/Files.h"
#include "platform/sqlite/Sqlite3x.h"
#include "skins/SkinDatabaseMapper.h"

namespace {

namespace stdfs = std::filesystem;

const char kGuidFile[] = "kvsguid.tsv";
const char kTagFile[] = "kvstags.tsv";
const char kGroupFile[] = "kvstaggroups.tsv";

// The catalogue that comes with the program is far smaller.
constexpr std::uintmax_t kMaxKnownSchemesFile = 16u << 20;

using Map = std::map<std::string, std::set<std::string>>;

// A folder that cannot be determined is left out, so the list may be shorter or even empty;
// ImportInto then reports the files as not found.
std::vector<std::string> DefaultFolders() {
  std::vector<std::string> folders;
  std::error_code ec;
  const stdfs::path current = stdfs::current_path(ec);
  if (!ec) folders.push_back(current.string());
  // Where the program was started from is anyone's guess; the catalogue
  // lies beside the executable.
  try {
    folders.push_back(GetModuleDirectory());
  } catch (const std::exception&) {
  }
  return folders;
}

// Calls `line` with the fields of each line (split at every tab) and the
// line's number, counted from 1. CR LF ends read like LF.
template <class F>
void ForEachLine(const stdfs::path& file, F line) {
  // Asking for the size first keeps a file above 16 MiB from being read into memory. A missing
  // file, one too large and one that cannot be read give the same error.
  std::error_code ec;
  const std::uintmax_t size = stdfs::file_size(file, ec);
  std::string text;
  if (ec || size > kMaxKnownSchemesFile || !platform::fs::ReadFile(file, text)) {
    throw std::runtime_error("unable to read \"" + file.string() + "\"");
  }
  std::size_t start = 0;
  int number = 0;
  // A line break at the end of the file starts no further line, and a last line without one is
  // still read. An empty line in between counts and is passed on as a single empty field.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string content = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!content.empty() && content.back() == '\r') content.pop_back();
    std::vector<std::string> fields;
    std::size_t from = 0;
    // "a", tab, tab, "b" gives three fields, the middle one empty. At least one field is pushed
    // even for an empty line, so fields[0] exists for each caller.
    for (;;) {
      const std::size_t tab = content.find('\t', from);
      fields.push_back(content.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (tab == std::string::npos) break;
      from = tab + 1;
    }
    line(fields, number, content);
  }
}

[[noreturn]] void Malformed(const stdfs::path& file, int number, const std::string& content, const char* what) {
  throw std::runtime_error(
      (boost::format("\"%1%\"(%2%): \"%3%\", %4%, 2 expected") % file.string() % number % content % what).str());
}

// Exactly two fields a line. A scheme named twice keeps the guid of its last line.
std::map<std::string, std::string> ReadGuids(const stdfs::path& file) {
  std::map<std::string, std::string> guids;
  ForEachLine(file, [&](const std::vector<std::string>& fields, int number, const std::string& content) {
    if (fields.size() > 2) Malformed(file, number, content, "too many tokens");
    if (fields.size() < 2) Malformed(file, number, content, "too few tokens");
    guids[fields[0]] = fields[1];
  });
  return guids;
}

// A line may carry several tags, and a scheme may have several lines; the set merges them and
// drops repeats.
Map ReadTags(const stdfs::path& file) {
  Map tags;
  ForEachLine(file, [&](const std::vector<std::string>& fields, int number, const std::string& content) {
    if (fields.size() < 2) Malformed(file, number, content, "too few tokens");
    tags[fields[0]].insert(fields.begin() + 1, fields.end());
  });
  return tags;
}

// Each line is one group, entered under every member: "blue", tab, "azure" puts {azure, blue}
// under both names. A tag on two lines gets the union, but its partners do not: with the lines a b
// and b c, b leads to {a, b, c}, a only to {a, b}.
Map ReadGroups(const stdfs::path& file) {
  Map groups;
  ForEachLine(file, [&](const std::vector<std::string>& fields, int number, const std::string& content) {
    if (fields.size() < 2) Malformed(file, number, content, "too few tokens");
    for (const std::string& key : fields) groups[key].insert(fields.begin(), fields.end());
  });
  return groups;
}

}  // namespace

KnownSchemes::KnownSchemes(SkinDatabaseMapper& mapper) : KnownSchemes(mapper, DefaultFolders()) {}

KnownSchemes::KnownSchemes(SkinDatabaseMapper& mapper, std::vector<std::string> folders)
    : mapper_(mapper), folders_(std::move(folders)) {}

bool KnownSchemes::Import() {
  // Damage met here is the gallery's, not a passing failure: it takes the
  // way of a gallery found damaged when opened (set aside, then made anew).
  // Busy, locked, full or read-only files are never taken for damaged.
  try {
    return ImportInto();
  } catch (const sqlite3x::database_error& e) {
    // Only damage changes the type of the exception. A malformed line is no database_error and
    // passes by this handler.
    if (e.damaged()) throw SkinDatabaseMapper::Damaged(mapper_.GetDatabasePath(), e.what());
    throw;
  }
}

bool KnownSchemes::ImportInto() {
  // The number of rows is the only sign of completeness, so a database with fewer schemes reads
  // the files again at each call.
  if (mapper_.CountKnownSchemes() >= kCatalogueSize) return false;

  stdfs::path folder;
  bool found = false;
  for (const std::string& candidate : folders_) {
    std::error_code ec;
    const stdfs::path f = platform::fs::ToNative(candidate);
    // All three must lie in the same folder. With the error code, a folder that cannot be examined
    // counts as one without the files instead of ending the search.
    if (stdfs::exists(f / kGuidFile, ec) && stdfs::exists(f / kTagFile, ec) && stdfs::exists(f / kGroupFile, ec)) {
      folder = f;
      found = true;
      break;
    }
  }
  if (!found) {
    throw Exception((boost::format("required files not found in \"%1%\"") %
                     (folders_.empty() ? std::string() : folders_.front()))
                        .str());
  }

  sqlite3x::sqlite3_connection& connection = mapper_.GetConnection();
  // Opened before parsing and committed after the last insert; an exception on the way leaves it
  // uncommitted.
  sqlite3x::sqlite3_transaction_guard guard(connection, true, true);
  const std::map<std::string, std::string> guids = ReadGuids(folder / kGuidFile);
  Map tags = ReadTags(folder / kTagFile);
  const Map groups = ReadGroups(folder / kGroupFile);
  // With the group {azure, blue}, the tags {blue, glossy} become {azure, blue}. The result is
  // built aside because the scheme's own set is being walked.
  for (auto& [scheme, own] : tags) {
    // Each group holds all its members, so a grouped tag keeps itself; a tag
    // of no group is dropped.
    std::set<std::string> expanded;
    for (const std::string& tag : own) {
      const auto group = groups.find(tag);
      if (group != groups.end()) expanded.insert(group->second.begin(), group->second.end());
    }
    own = std::move(expanded);
  }

  // The statements are prepared once and bound anew for each row. OR IGNORE skips a row that
  // clashes with one already there, which lets an import be repeated; Tags needs none, as a name
  // is looked up before it is inserted.
  sqlite3x::sqlite3_statement insertScheme(connection, "INSERT OR IGNORE INTO KnownSchemes (kvs, guid) VALUES (?, ?)");
  sqlite3x::sqlite3_statement insertGuid(connection, "INSERT OR IGNORE INTO Guids (guid) VALUES (?)");
  sqlite3x::sqlite3_statement selectGuid(connection, "SELECT skin_id FROM Guids WHERE guid = ?");
  sqlite3x::sqlite3_statement insertTag(connection, "INSERT INTO Tags (name) VALUES (?)");
  sqlite3x::sqlite3_statement linkTag(connection, "INSERT OR IGNORE INTO SkinsTags (skin_id, tag_id) VALUES (?, ?)");
  sqlite3x::sqlite3_statement selectTag(connection, "SELECT tag_id FROM Tags WHERE name = ?");
  // The guid file leads: tags of a scheme without a guid are never used, while a scheme without
  // tags is still registered.
  for (const auto& [scheme, guid] : guids) {
    insertScheme.bind(1, scheme);
    insertScheme.bind(2, guid);
    insertScheme.execute();
    insertGuid.bind(1, guid);
    insertGuid.execute();
    // The row's id, whether it is new or was registered before.
    selectGuid.bind(1, guid);
    // The last insert id would not do here, since an ignored insert does not set it.
    const std::int64_t skinId = selectGuid.execute_int();
    const auto schemeTags = tags.find(scheme);
    if (schemeTags == tags.end()) continue;
    for (const std::string& tag : schemeTags->second) {
      std::int64_t tagId = 0;
      // A name not yet in Tags makes execute_int throw, which is taken as the sign to insert it.
      // Damage is thrown on, so that Import can report it.
      try {
        selectTag.bind(1, tag);
        tagId = selectTag.execute_int();
      } catch (const sqlite3x::database_error& e) {
        if (e.damaged()) throw;
        insertTag.bind(1, tag);
        insertTag.execute();
        tagId = connection.last_insert_id();
      }
      linkTag.bind(1, skinId);
      linkTag.bind(2, tagId);
      linkTag.execute();
    }
  }
  guard.commit();
  return true;
}
