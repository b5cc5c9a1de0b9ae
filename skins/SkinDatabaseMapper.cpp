/*
 * Keeps skins in one SQLite file, spread over rows that share a numeric skin_id, which the Guids
 * table ties to the public guid. Opening judges the file first and creates the tables in a new
 * one; after that, methods ask GetConnection for the calling thread's own connection. Stores and
 * merges each run in one write transaction, so a failure leaves the gallery as it was. Damage met
 * while working leaves a mark file beside the database, and the next open that finds it checks the
 * whole content. Searches first collect guids and then read each skin in full.
 */
#include "skins/SkinDatabaseMapper.h"

#include <atomic>
#include <boost/format.hpp>
#include <ctime>
#include <filesystem>
#include <memory>
#include <unordered_map>

#include "platform/fs/Files.h"
#include "platform/text/Collate.h"
#include "platform/sqlite/Sqlite3x.h"

using sqlite3x::sqlite3_connection;
using sqlite3x::sqlite3_cursor;
using sqlite3x::sqlite3_statement;
using sqlite3x::sqlite3_transaction_guard;

namespace {

// Each statement can run again over a finished gallery without changing it. Meta rows with skin_id
// 0 belong to the gallery itself; SQLite numbers new rows from 1, so no skin gets that id. The
// UNIQUE constraints are needed by the REPLACE and INSERT OR IGNORE statements further down, which
// find an existing row through them.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS Skins (skin_id INTEGER NOT NULL PRIMARY KEY, name TEXT NOT NULL, snapshot BLOB NOT "
    "NULL, timestamp INTEGER DEFAULT 0, status TEXT DEFAULT NULL)",
    "CREATE TABLE IF NOT EXISTS Guids (skin_id INTEGER NOT NULL PRIMARY KEY, guid TEXT NOT NULL UNIQUE)",
    "CREATE TABLE IF NOT EXISTS SkinsTags (skin_id INTEGER NOT NULL, tag_id INTEGER NOT NULL, UNIQUE (skin_id, "
    "tag_id))",
    "CREATE TABLE IF NOT EXISTS Tags (tag_id INTEGER NOT NULL PRIMARY KEY, name TEXT NOT NULL UNIQUE)",
    "CREATE TABLE IF NOT EXISTS Components (comp_id INTEGER NOT NULL PRIMARY KEY, skin_id INTEGER NOT NULL, name "
    "TEXT NOT NULL, data BLOB NOT NULL, size INTEGER NOT NULL, mimetype TEXT NOT NULL, timestamp INTEGER NOT NULL, "
    "UNIQUE (skin_id, name))",
    "CREATE TABLE IF NOT EXISTS Meta (skin_id INTEGER NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, UNIQUE "
    "(skin_id, key))",
    "CREATE TABLE IF NOT EXISTS KnownSchemes (kvs TEXT NOT NULL PRIMARY KEY, guid TEXT NOT NULL UNIQUE)",
    "CREATE INDEX IF NOT EXISTS TagsByName ON Tags (name)",
    // Schemes are found by their file names: without it every look-up reads
    // every component, and an import slows down as the gallery grows.
    "CREATE INDEX IF NOT EXISTS ComponentsByName ON Components (name)",
    "INSERT OR IGNORE INTO Meta (skin_id, key, value) VALUES (\"0\", \"SchemaVersion\", \"1.0\")",
};

const char kReadOnlyText[] = "the skin gallery can only be read";
const char kSelectTagId[] = "SELECT tag_id FROM Tags WHERE name = ?";
const char kInsertTag[] = "INSERT INTO Tags (name) VALUES (?)";
// The pair is unique, so tagging a skin twice with the same tag changes nothing.
const char kLinkTag[] = "INSERT OR IGNORE INTO SkinsTags (skin_id, tag_id) VALUES (?, ?)";

// Each thread's connections, by the key of the mapper that opened them; a
// thread's connections close when the thread ends.
thread_local std::unordered_map<std::uint64_t, std::unique_ptr<sqlite3_connection>> t_connections;
// A number is used for one mapper only. Connections of a destroyed mapper can remain in other
// threads' maps, and a reused key would hand them to the next mapper.
std::atomic<std::uint64_t> g_nextSlot{1};

// The pattern takes exactly one argument, or boost::format throws. The argument's text is not read
// as a pattern, so the percent signs of a search query pass through unchanged.
std::string Format(const char* pattern, const std::string& a) { return (boost::format(pattern) % a).str(); }

std::int32_t Now() { return static_cast<std::int32_t>(std::time(nullptr)); }

}  // namespace

// The reason is also kept by itself, without the path and the sentence around it.
SkinDatabaseMapper::Damaged::Damaged(const std::string& path, const std::string& reason)
    : Exception((boost::format("damaged skin database \"%1%\": %2%") % path % reason).str()), reason_(reason) {}

// The mark is written once a run: damage met again says nothing new.
struct SkinDatabaseMapper::DamageWatch {
  std::filesystem::path mark;
  std::atomic<bool> marked{false};

  void Met(const sqlite3x::database_error& error) {
    // The exchange reads and sets the flag in one step, so when several threads meet damage at
    // once, one of them writes the mark.
    if (marked.exchange(true)) return;
    try {
      platform::fs::WriteFileAtomic(mark, std::string("damage met: ") + error.what() + "\n");
    } catch (const std::exception&) {
      // A folder that takes no mark cannot take a new gallery either: the
      // error met is reported all the same.
    }
  }
};

// For "skins.db" this is "skins.db.check" in the same folder.
std::string SkinDatabaseMapper::DamageMarkPath(const std::string& databasePath) { return databasePath + ".check"; }

SkinDatabaseMapper::SkinDatabaseMapper(const std::string& databasePath, Access access, DamageMark mark)
    : path_(databasePath), access_(access), slot_(g_nextSlot++) {
  if (mark == DamageMark::kKept) {
    // Shared because connections of other threads can outlive the mapper, and their damage
    // callbacks still use the watch. Without kKept there is no watch, so marks are neither written
    // nor looked for.
    watch_ = std::make_shared<DamageWatch>();
    watch_->mark = platform::fs::ToNative(DamageMarkPath(path_));
  }
  try {
    Open();
  } catch (...) {
    // No destructor runs for an object whose constructor threw, so the connection opened for the
    // checks is closed here.
    t_connections.erase(slot_);
    throw;
  }
}

// This reaches only the map of the thread that destroys the mapper; connections opened in other
// threads stay until those threads end.
SkinDatabaseMapper::~SkinDatabaseMapper() { t_connections.erase(slot_); }

// Opens the calling thread's connection at its first use and returns the same one afterwards. It
// enters the map only once it is fully set up: when a step throws, the slot stays empty and the
// next call starts over.
sqlite3_connection& SkinDatabaseMapper::GetConnection() const {
  std::unique_ptr<sqlite3_connection>& slot = t_connections[slot_];
  if (!slot) {
    const std::string file = platform::fs::ToNative(path_).string();
    const bool readOnly = access_ == Access::kReadOnly;
    // Immutable promises SQLite that the file does not change while it is open, so SQLite takes no
    // locks and looks for no journal.
    auto connection = std::make_unique<sqlite3_connection>(
        file, readOnly ? sqlite3x::open_mode::immutable : sqlite3x::open_mode::read_write);
    if (watch_) {
      connection->on_damage([watch = watch_](const sqlite3x::database_error& error) { watch->Met(error); });
    }
    if (!readOnly) {
      connection->set_busy_retry(kBusyTimeoutMs, kBusyGiveUpMs);
      // With the write-ahead journal this keeps the database whole; only the
      // last stores before a power cut may be lost.
      connection->execute("PRAGMA synchronous=NORMAL");
    }
    // The search compares folded texts: LIKE alone folds only ASCII.
    connection->define_text_function("fold", [](std::string_view text) { return platform::text::FoldCase(text); });
    slot = std::move(connection);
  }
  return *slot;
}

// Sorts the file by its content: without tables it is new, with a SchemaVersion row in Meta it is
// a gallery, and with tables but no such row it is some other database and is refused. Tables are
// created or changed only once that is settled.
void SkinDatabaseMapper::Open() {
  const std::filesystem::path file = platform::fs::ToNative(path_);
  std::error_code ec;
  // Asked before the first connection, since opening may create the file.
  const bool existed = std::filesystem::exists(file, ec);
  // A gallery that lost all its bytes is damaged, not new; nothing of ours
  // ever leaves an empty file behind.
  if (existed && std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) == 0 && !ec) {
    throw Damaged(path_, "the file is empty");
  }
  // SQLite creates files but not folders, so the folder must exist before the connection is
  // opened.
  if (!existed && access_ == Access::kReadWrite && file.has_parent_path()) {
    try {
      std::filesystem::create_directories(file.parent_path());
    } catch (const std::exception& e) {
      throw Exception("unable to create skin database structure", e);
    }
  }
  int tables = 0;
  bool ours = false;
  try {
    sqlite3_connection& connection = GetConnection();
    // Opening a database does not yet read it; this first query does, so a file that is no
    // database fails here.
    tables = connection.execute_int("SELECT COUNT(*) FROM sqlite_master");
    // The header tells how long the content is; a file cut short misses
    // pages that SQLite would only miss when it reads them. Pages written
    // since the last checkpoint may lie in the journal instead.
    const std::uintmax_t journal = std::filesystem::file_size(std::filesystem::path(file.string() + "-wal"), ec);
    // A missing journal sets the error code and an emptied one has size 0. In both cases the file
    // itself has to hold all its pages.
    if (existed && (ec || journal == 0)) {
      const std::uintmax_t pages = static_cast<std::uintmax_t>(connection.execute_int("PRAGMA page_count"));
      const std::uintmax_t pageSize = static_cast<std::uintmax_t>(connection.execute_int("PRAGMA page_size"));
      const std::uintmax_t size = std::filesystem::file_size(file, ec);
      // With 10 pages of 4096 bytes the file needs at least 40960 bytes; a longer one passes.
      if (!ec && size < pages * pageSize) throw Damaged(path_, "the file is truncated");
    }
    if (tables > 0) {
      const char kHasMeta[] = "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'Meta'";
      const char kHasVersion[] = "SELECT COUNT(*) FROM Meta WHERE skin_id = 0 AND key = \"SchemaVersion\"";
      // The version is asked for only when Meta exists, because a query on a missing table would
      // fail and be reported as another kind of error.
      ours = connection.execute_int(kHasMeta) > 0 && connection.execute_int(kHasVersion) > 0;
    }
  } catch (const sqlite3x::database_error& e) {
    // Damage is told apart from other failures, so a gallery that is merely locked is not reported
    // as damaged.
    if (e.damaged()) throw Damaged(path_, e.what());
    throw Exception("unable to create skin database structure", e);
  }
  if (tables > 0 && !ours) throw Damaged(path_, "the file holds no skin gallery");
  if (ours && watch_) CheckIfMarked();
  if (access_ == Access::kReadOnly) {
    // Tables cannot be created through a read-only connection, so here even a database without any
    // tables is refused.
    if (!ours) throw Damaged(path_, "the file holds no skin gallery");
    return;
  }
  if (!ours) {
    CreateStructure();
    return;
  }
  try {
    sqlite3_connection& connection = GetConnection();
    // The file remembers its journal mode, so the switch is needed once and later opens only ask.
    if (connection.execute_string("PRAGMA journal_mode") != "wal") connection.execute("PRAGMA journal_mode=WAL");
    // Galleries made before the index got one; made once, then found.
    connection.execute("CREATE INDEX IF NOT EXISTS ComponentsByName ON Components (name)");
  } catch (const sqlite3x::database_error& e) {
    if (e.damaged()) throw Damaged(path_, e.what());
    throw Exception("unable to create skin database structure", e);
  }
}

// Without a mark this returns at once, which spares ordinary starts the reading of the whole file.
// With one, a clean result removes the mark, while damage throws and leaves it in place.
void SkinDatabaseMapper::CheckIfMarked() {
  const std::filesystem::path& mark = watch_->mark;
  std::error_code ec;
  // The status is that of the entry itself, so a link standing in the mark's place counts even
  // when its target is gone.
  if (!std::filesystem::exists(std::filesystem::symlink_status(mark, ec))) return;
  // A mark that cannot go would make every start check the whole file; a
  // damaged file there could not be set aside anyway.
  if (!platform::fs::IsWritableFolder(mark.has_parent_path() ? mark.parent_path() : std::filesystem::path("."))) {
    return;
  }
  std::string finding;
  try {
    // The first finding is enough to know; the check stops there.
    finding = GetConnection().execute_string("PRAGMA integrity_check(1)");
  } catch (const sqlite3x::database_error& e) {
    if (e.damaged()) throw Damaged(path_, e.what());
    // Busy or failing for another reason: the mark stays for the next open.
    return;
  }
  if (finding != "ok") {
    // "*** in database main ***" heads the findings; the first one follows.
    std::string first = finding;
    // For "*** in database main ***\nfirst\nsecond" the search finds the last three stars and the
    // line break, erasing through those four characters leaves "first\nsecond", and the cut at the
    // line break leaves "first". Without a heading the text is only cut to its first line.
    const std::size_t heading = first.rfind("***\n");
    if (heading != std::string::npos) first.erase(0, heading + 4);
    first = first.substr(0, first.find('\n'));
    constexpr std::size_t kLongest = 200;
    if (first.size() > kLongest) first = first.substr(0, kLongest) + "...";
    throw Damaged(path_, "a check of its content found: " + first);
  }
  // A failure to remove goes into the error code and is not reported; the mark then costs one more
  // check at the next open.
  std::filesystem::remove(mark, ec);
}

void SkinDatabaseMapper::CreateStructure() {
  try {
    const std::filesystem::path file = platform::fs::ToNative(path_);
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    sqlite3_connection& connection = GetConnection();
    // Readers then never wait for a writer, and a writer only for another.
    connection.execute("PRAGMA journal_mode=WAL");
    // The journal mode is switched before this point because SQLite does not change to WAL inside
    // a transaction. The schema goes in whole or not at all: tables without the version row would
    // make the next Open refuse the file.
    sqlite3_transaction_guard guard(connection, true, true);
    for (const char* statement : kSchema) connection.execute(statement);
    guard.commit();
  } catch (const std::exception& e) {
    throw Exception("unable to create skin database structure", e);
  }
}

gen::Version SkinDatabaseMapper::GetSchemaVersion() const {
  return gen::Version(GetConnection().execute_string("SELECT value FROM Meta WHERE key = \"SchemaVersion\""));
}

// A key that is not stored gives an empty text, just like one stored with an empty value.
std::string SkinDatabaseMapper::GetDatabaseValue(const std::string& key) const {
  sqlite3_statement select(GetConnection(), "SELECT value FROM Meta WHERE skin_id = 0 AND key = ?");
  select.bind(1, key);
  sqlite3_cursor cursor = select.open_cursor();
  return cursor.step() ? cursor.get_text(0) : std::string();
}

void SkinDatabaseMapper::SetDatabaseValue(const std::string& key, const std::string& value) {
  if (IsReadOnly()) throw Exception(kReadOnlyText);
  // The pair of skin_id and key is unique, so an earlier value of the key is replaced and not
  // joined by a second one.
  sqlite3_statement replace(GetConnection(), "REPLACE INTO Meta (skin_id, key, value) VALUES (0, ?, ?)");
  replace.bind(1, key);
  replace.bind(2, value);
  replace.execute();
}

// ---- reading and identity ---------------------------------------------------------

bool SkinDatabaseMapper::Has(const std::string& guid) const {
  try {
    sqlite3_statement select(GetConnection(),
                             "SELECT * FROM Skins s, Guids g WHERE s.skin_id = g.skin_id AND g.guid = ?");
    select.bind(1, guid);
    // A query that finds no row throws, and that is the "no" of this method. The join with Skins
    // matters: a guid that only the catalogue registered does not count as a skin.
    select.execute_string();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Looks in Guids alone, so it also answers for a guid whose skin is not stored. An unknown guid
// throws.
std::int64_t SkinDatabaseMapper::GetSkinId(const std::string& guid) const {
  sqlite3_statement select(GetConnection(), "SELECT skin_id FROM Guids WHERE guid = ?");
  select.bind(1, guid);
  return select.execute_int();
}

int SkinDatabaseMapper::Count() const { return GetConnection().execute_int("SELECT COUNT(*) FROM Skins"); }

// Counts catalogue entries whose guid is registered, whether or not the skin itself is stored.
int SkinDatabaseMapper::CountKnownSchemes() const {
  return GetConnection().execute_int("SELECT COUNT(*) FROM KnownSchemes ks, Guids g WHERE ks.guid = g.guid");
}

std::string SkinDatabaseMapper::FindGuidByComponent(const std::string& name) const {
  try {
    sqlite3_statement select(GetConnection(),
                             "SELECT g.guid FROM Skins s, Guids g, Components c WHERE s.skin_id = g.skin_id AND "
                             "s.skin_id = c.skin_id AND c.name = ?");
    select.bind(1, name);
    return select.execute_string();
  } catch (const std::exception&) {
    return std::string();
  }
}

std::string SkinDatabaseMapper::FindGuidByComponentIgnoringCase(const std::string& name) const {
  // The exact name first, through the index; the case-blind pass reads every
  // component name, and only when that one fails.
  std::string guid = FindGuidByComponent(name);
  if (!guid.empty()) return guid;
  try {
    sqlite3_statement select(GetConnection(),
                             "SELECT g.guid FROM Skins s, Guids g, Components c WHERE s.skin_id = g.skin_id AND "
                             "s.skin_id = c.skin_id AND c.name = ? COLLATE NOCASE ORDER BY c.comp_id");
    select.bind(1, name);
    return select.execute_string();
  } catch (const std::exception&) {
    return std::string();
  }
}

// Unlike the two look-ups above, this can return the guid of a skin that is not stored yet, when
// just the catalogue knows the file. UNION drops repeats, so a scheme found both ways under one
// guid gives one row.
std::string SkinDatabaseMapper::FindGuidByComponentOrKnownScheme(const std::string& name) const {
  try {
    sqlite3_statement select(GetConnection(),
                             "SELECT g.guid FROM Skins s, Guids g, Components c WHERE s.skin_id = g.skin_id AND "
                             "s.skin_id = c.skin_id AND c.name = ? UNION SELECT guid FROM KnownSchemes WHERE kvs = ?");
    select.bind(1, name);
    select.bind(2, name);
    return select.execute_string();
  } catch (const std::exception&) {
    return std::string();
  }
}

// The query does not ask for a row in Skins: tags tied to a catalogued guid are found before its
// skin is stored.
std::set<std::string> SkinDatabaseMapper::GetKnownSchemeTags(const std::string& kvsName) const {
  std::set<std::string> tags;
  try {
    sqlite3_statement select(GetConnection(),
                             "SELECT t.name FROM Tags t, SkinsTags st, Guids g, KnownSchemes ks WHERE t.tag_id = "
                             "st.tag_id AND st.skin_id = g.skin_id AND g.guid = ks.guid AND ks.kvs = ?");
    select.bind(1, kvsName);
    sqlite3_cursor cursor = select.open_cursor();
    while (cursor.step()) tags.insert(cursor.get_text(0));
  } catch (const std::exception&) {
    // A failure halfway gives no tags at all rather than some of them.
    return {};
  }
  return tags;
}

Skin SkinDatabaseMapper::GetSkin(const std::string& guid) const {
  // Has comes first because GetSkinId would also accept a guid that is registered without a skin.
  if (!Has(guid)) throw Exception(Format("unable to get skin \"%1%\"", guid));
  const std::int64_t id = GetSkinId(guid);
  Skin skin;
  skin.guid = guid;
  ReadSkinEntry(id, skin);
  ReadComponents(id, skin.components);
  ReadMeta(id, skin.meta);
  ReadTags(id, skin.tags);
  return skin;
}

void SkinDatabaseMapper::ReadSkinEntry(std::int64_t id, Skin& skin) const {
  sqlite3_statement select(GetConnection(), "SELECT name, snapshot FROM Skins WHERE skin_id = ?");
  select.bind(1, id);
  sqlite3_cursor cursor = select.open_cursor();
  if (!cursor.step()) throw Exception("unable to read skin entry");
  skin.name = cursor.get_text(0);
  try {
    skin.snapshot.Load(cursor.get_blob(1));
  } catch (const gfx::Image::Exception&) {
    // A damaged snapshot, or one refused for the size it claims, leaves the
    // skin usable with the blank one rather than hiding it from every search.
    skin.snapshot = Skin().snapshot;
  }
}

void SkinDatabaseMapper::ReadComponents(std::int64_t id, std::vector<SkinComponent>& components) const {
  components.clear();
  // In the order they were stored: left to itself SQLite would return them
  // by name through the table's unique index, and a skin read back would
  // differ from the one stored.
  sqlite3_statement select(GetConnection(), "SELECT name, data, mimetype, timestamp FROM Components WHERE skin_id = ? ORDER BY comp_id");
  select.bind(1, id);
  sqlite3_cursor cursor = select.open_cursor();
  while (cursor.step()) {
    components.push_back({cursor.get_text(0), cursor.get_blob(1), cursor.get_text(2), cursor.get_int(3)});
  }
}

void SkinDatabaseMapper::ReadMeta(std::int64_t id, std::map<std::string, std::string>& meta) const {
  meta.clear();
  sqlite3_statement select(GetConnection(), "SELECT key, value FROM Meta WHERE skin_id = ?");
  select.bind(1, id);
  sqlite3_cursor cursor = select.open_cursor();
  while (cursor.step()) meta[cursor.get_text(0)] = cursor.get_text(1);
}

void SkinDatabaseMapper::ReadTags(std::int64_t id, std::set<std::string>& tags) const {
  tags.clear();
  sqlite3_statement select(GetConnection(),
                           "SELECT t.name FROM Tags t, SkinsTags st WHERE t.tag_id = st.tag_id AND st.skin_id = ?");
  select.bind(1, id);
  sqlite3_cursor cursor = select.open_cursor();
  while (cursor.step()) tags.insert(cursor.get_text(0));
}

// ---- writing ----------------------------------------------------------------------

void SkinDatabaseMapper::PutSkin(const Skin& skin) { Store(skin, std::string()); }

void SkinDatabaseMapper::PutSkin(const Skin& skin, const std::string& componentName) { Store(skin, componentName); }

// Writes a skin under its own guid, or under one already tied to the file. When that guid is not
// stored and a component name is given, the skin takes the guid that a stored component or the
// catalogue has for the name. Importing "Blue.kvs" again under a fresh guid thus updates the skin
// that has the file and adds no second one.
void SkinDatabaseMapper::Store(const Skin& skin, const std::string& componentName) {
  if (!skin.IsValid()) throw Exception(Format("invalid skin \"%1%\"", skin.name));
  if (IsReadOnly()) {
    throw Exception(Format("unable to put skin \"%1%\"", skin.name), std::runtime_error(kReadOnlyText));
  }
  try {
    sqlite3_transaction_guard guard(GetConnection(), true, true);
    std::string guid = skin.guid;
    // The write lock is held from here: no one else stores in between.
    if (!componentName.empty() && !Has(guid)) {
      const std::string known = FindGuidByComponentOrKnownScheme(componentName);
      if (!known.empty()) guid = known;
    }
    // Asked before WriteSkinEntry, whose row would make the answer yes for a new skin too. A guid
    // that was only registered still counts as new.
    const std::string status = Has(guid) ? "udpated" : "new";
    const std::int64_t id = RegisterGuid(guid);
    WriteSkinEntry(id, skin.name, skin.snapshot, status);
    WriteComponents(id, skin.components);
    WriteMeta(id, skin.meta);
    WriteTags(id, skin.tags);
    // Leaving before this line, by an exception from any step above, rolls all the writes back.
    guard.commit();
  } catch (const std::exception& e) {
    throw Exception(Format("unable to put skin \"%1%\"", skin.name), e);
  }
}

// Inserts first and lets the UNIQUE constraint refuse a guid that is known. SQLite undoes only the
// refused statement, so the transaction of Store goes on, and the existing id is looked up
// instead.
std::int64_t SkinDatabaseMapper::RegisterGuid(const std::string& guid) {
  try {
    sqlite3_statement insert(GetConnection(), "INSERT INTO Guids (guid) VALUES (?)");
    insert.bind(1, guid);
    insert.execute();
    return GetConnection().last_insert_id();
  } catch (const std::exception&) {
    // Known already: the catalogue or an earlier store registered it.
  }
  try {
    return GetSkinId(guid);
  } catch (const std::exception& e) {
    throw Exception("unable to register guid", e);
  }
}

// Works as RegisterGuid does: the insert is tried first, and a refusal leads to the look-up.
std::int64_t SkinDatabaseMapper::RegisterTag(const std::string& name) {
  try {
    sqlite3_statement insert(GetConnection(), kInsertTag);
    insert.bind(1, name);
    insert.execute();
    return GetConnection().last_insert_id();
  } catch (const std::exception&) {
    // Known already.
  }
  try {
    sqlite3_statement select(GetConnection(), kSelectTagId);
    select.bind(1, name);
    return select.execute_int();
  } catch (const std::exception& e) {
    throw Exception("unable to register tag", e);
  }
}

void SkinDatabaseMapper::WriteSkinEntry(std::int64_t id, const std::string& name, const gfx::Image& snapshot,
                                        const std::string& status) {
  std::string png;
  // The picture is stored as PNG whatever format it was loaded from. MergeShipped compares these
  // stored bytes, not pixels, when it looks for changed skins.
  snapshot.Save(png, "image/png");
  sqlite3_statement replace(GetConnection(),
                            "REPLACE INTO Skins (skin_id, name, snapshot, timestamp, status) VALUES (?, ?, ?, ?, ?)");
  replace.bind(1, id);
  replace.bind(2, name);
  replace.bind(3, png);
  replace.bind(4, Now());
  replace.bind(5, status);
  replace.execute();
}

void SkinDatabaseMapper::WriteComponents(std::int64_t id, const std::vector<SkinComponent>& components) {
  // A component of the same name is deleted and inserted anew, which gives it a new comp_id. After
  // a store the given components therefore stand in the order of the vector, and ReadComponents
  // returns them so.
  sqlite3_statement replace(GetConnection(),
                            "REPLACE INTO Components (skin_id, name, data, size, mimetype, timestamp) VALUES (?, ?, "
                            "?, ?, ?, ?)");
  for (const SkinComponent& c : components) {
    // One component without a name, bytes or type stops the whole store: the exception leaves the
    // transaction uncommitted, and none of the skin is kept.
    if (c.name.empty() || c.data.empty() || c.mimeType.empty()) {
      throw Exception(Format("invalid component \"%1%\"", c.name));
    }
    replace.bind(1, id);
    replace.bind(2, c.name);
    replace.bind(3, c.data);
    replace.bind(4, static_cast<int>(c.data.size()));
    replace.bind(5, c.mimeType);
    replace.bind(6, c.timestamp);
    replace.execute();
  }
}

void SkinDatabaseMapper::WriteMeta(std::int64_t id, const std::map<std::string, std::string>& meta) {
  sqlite3_statement replace(GetConnection(), "REPLACE INTO Meta (skin_id, key, value) VALUES (?, ?, ?)");
  for (const auto& [key, value] : meta) {
    replace.bind(1, id);
    replace.bind(2, key);
    replace.bind(3, value);
    replace.execute();
  }
}

// Only adds links. Tags that the skin object does not carry stay on the stored skin, which is how
// a user's own tags survive when a shipped skin is stored again.
void SkinDatabaseMapper::WriteTags(std::int64_t id, const std::set<std::string>& tags) {
  sqlite3_statement link(GetConnection(), kLinkTag);
  for (const std::string& tag : tags) {
    const std::int64_t tagId = RegisterTag(tag);
    link.bind(1, id);
    link.bind(2, tagId);
    link.execute();
  }
}

void SkinDatabaseMapper::AddTag(const std::string& guid, const std::string& tag) {
  // Outside the try block, so an unknown guid does reach the caller; failures further down do not.
  const std::int64_t id = GetSkinId(guid);
  try {
    sqlite3_connection& connection = GetConnection();
    sqlite3_transaction_guard guard(connection, true, true);
    std::int64_t tagId = 0;
    // The tag is looked for first and inserted only when missing. The look-up runs inside the
    // write transaction, so no other connection can add the tag in between.
    try {
      sqlite3_statement select(connection, kSelectTagId);
      select.bind(1, tag);
      tagId = select.execute_int();
    } catch (const std::exception&) {
      sqlite3_statement insert(connection, kInsertTag);
      insert.bind(1, tag);
      insert.execute();
      tagId = connection.last_insert_id();
    }
    sqlite3_statement link(connection, kLinkTag);
    link.bind(1, id);
    link.bind(2, tagId);
    link.execute();
    guard.commit();
  } catch (const std::exception&) {
    // Tagging is best effort; the transaction has been rolled back.
  }
}

void SkinDatabaseMapper::RemoveTag(const std::string& guid, const std::string& tag) {
  // An unknown guid throws to the caller, as it does in AddTag.
  const std::int64_t id = GetSkinId(guid);
  try {
    sqlite3_statement select(GetConnection(), kSelectTagId);
    select.bind(1, tag);
    const std::int64_t tagId = select.execute_int();
    // Only the link goes. The row in Tags stays, since other skins may use it.
    sqlite3_statement unlink(GetConnection(), "DELETE FROM SkinsTags WHERE skin_id = ? AND tag_id = ?");
    unlink.bind(1, id);
    unlink.bind(2, tagId);
    unlink.execute();
  } catch (const std::exception&) {
    // A tag that does not exist has nothing to unlink.
  }
}

// Compares the whole name exactly, case included, unlike the search. An unknown guid or tag simply
// counts 0 and gives false.
bool SkinDatabaseMapper::HasTag(const std::string& guid, const std::string& tag) const {
  try {
    sqlite3_statement select(GetConnection(),
                             "SELECT COUNT(t.name) FROM Guids g, SkinsTags st, Tags t WHERE g.skin_id = st.skin_id AND "
                             "st.tag_id = t.tag_id AND g.guid = ? AND t.name = ?");
    select.bind(1, guid);
    select.bind(2, tag);
    return select.execute_int() > 0;
  } catch (const std::exception& e) {
    throw Exception((boost::format("unable to check if skin \"%1%\" is tagged with \"%2%\"") % guid % tag).str(), e);
  }
}

// ---- the shipped skins -------------------------------------------------------------

int SkinDatabaseMapper::MergeShipped(const std::string& shippedPath) {
  // The merge runs as SQL over both files: the shipped one is attached, its skins are matched to
  // the gallery's, those to be left alone are struck off, and the rest are copied. The same skin
  // can have different ids in the two files, so rows are matched across them by guid or name.
  if (IsReadOnly()) throw Exception("unable to take the shipped skins", std::runtime_error(kReadOnlyText));
  sqlite3_connection& connection = GetConnection();
  {
    sqlite3_statement attach(connection, "ATTACH DATABASE ? AS shipped");
    // Opened as immutable, the shipped file is only read. The path is bound as a value, so a quote
    // in it cannot disturb the statement.
    attach.bind(1, sqlite3x::file_uri(platform::fs::ToNative(shippedPath).string(), sqlite3x::open_mode::immutable));
    attach.execute();
  }
  // Declared outside the try block so that it runs after the guard there has committed or rolled
  // back; SQLite refuses to detach a database that a transaction still uses.
  struct Detach {
    sqlite3_connection& connection;
    ~Detach() {
      try {
        connection.execute("DETACH DATABASE shipped");
      } catch (const std::exception&) {
        // Only a statement still open keeps it attached; the connection
        // closes with the mapper.
      }
    }
  } detach{connection};

  // The order matters: guids and tags come first because the links and the list of skins join on
  // them. ShippedTaken then starts with every shipped skin, and the two DELETEs strike off those
  // to leave alone. Both ask for present, so a skin the gallery lacks is always taken. A user's
  // file of time 500 against a shipped one of 300 keeps the skin if the bytes differ; the same
  // bytes with a later time do not. Tags are linked even for skins that are struck off.
  static const char* const kCatalogue[] = {
      "INSERT OR IGNORE INTO main.Guids (guid) SELECT guid FROM shipped.Guids",
      "INSERT OR IGNORE INTO main.KnownSchemes (kvs, guid) SELECT kvs, guid FROM shipped.KnownSchemes",
      "INSERT OR IGNORE INTO main.Tags (name) SELECT name FROM shipped.Tags",
      "INSERT OR IGNORE INTO main.SkinsTags (skin_id, tag_id) SELECT g.skin_id, t.tag_id FROM shipped.SkinsTags x, "
      "shipped.Guids xg, shipped.Tags xt, main.Guids g, main.Tags t WHERE xg.skin_id = x.skin_id AND xt.tag_id = "
      "x.tag_id AND g.guid = xg.guid AND t.name = xt.name",
      // The shipped skins and their ids here (xid there, uid here).
      "CREATE TEMP TABLE ShippedTaken (xid INTEGER NOT NULL, uid INTEGER NOT NULL PRIMARY KEY, present INTEGER NOT "
      "NULL)",
      "INSERT INTO temp.ShippedTaken SELECT xs.skin_id, g.skin_id, EXISTS (SELECT * FROM main.Skins s WHERE "
      "s.skin_id = g.skin_id) FROM shipped.Skins xs, shipped.Guids xg, main.Guids g WHERE xg.skin_id = xs.skin_id "
      "AND g.guid = xg.guid",
      // A newer file of the user's own keeps the skin as it is.
      "DELETE FROM temp.ShippedTaken WHERE present AND EXISTS (SELECT * FROM main.Components c, shipped.Components "
      "xc WHERE c.skin_id = uid AND xc.skin_id = xid AND c.name = xc.name AND c.timestamp > xc.timestamp AND c.data "
      "<> xc.data)",
      // So does a skin that is the same already.
      "DELETE FROM temp.ShippedTaken WHERE present AND EXISTS (SELECT * FROM main.Skins s, shipped.Skins xs WHERE "
      "s.skin_id = uid AND xs.skin_id = xid AND s.name = xs.name AND s.snapshot = xs.snapshot) AND NOT EXISTS "
      "(SELECT * FROM shipped.Components xc WHERE xc.skin_id = xid AND NOT EXISTS (SELECT * FROM main.Components c "
      "WHERE c.skin_id = uid AND c.name = xc.name AND c.data = xc.data AND c.mimetype = xc.mimetype)) AND NOT EXISTS "
      "(SELECT * FROM shipped.Meta xm WHERE xm.skin_id = xid AND NOT EXISTS (SELECT * FROM main.Meta m WHERE "
      "m.skin_id = uid AND m.key = xm.key AND m.value = xm.value))",
  };
  // Runs over what is left in ShippedTaken. Components are inserted in the order of their shipped
  // comp_id, so the new ids rise the same way and ReadComponents returns the shipped order.
  // SkinsTags is not cleared here, which keeps the user's own tags.
  static const char* const kSkins[] = {
      "REPLACE INTO main.Skins (skin_id, name, snapshot, timestamp, status) SELECT uid, xs.name, xs.snapshot, ?, "
      "CASE WHEN present THEN \"udpated\" ELSE \"new\" END FROM temp.ShippedTaken, shipped.Skins xs WHERE "
      "xs.skin_id = xid",
      // Whole: files of an older version that the new one lacks go with it.
      "DELETE FROM main.Components WHERE skin_id IN (SELECT uid FROM temp.ShippedTaken)",
      "INSERT INTO main.Components (skin_id, name, data, size, mimetype, timestamp) SELECT uid, xc.name, xc.data, "
      "xc.size, xc.mimetype, xc.timestamp FROM temp.ShippedTaken, shipped.Components xc WHERE xc.skin_id = xid "
      "ORDER BY uid, xc.comp_id",
      "DELETE FROM main.Meta WHERE skin_id IN (SELECT uid FROM temp.ShippedTaken)",
      ("INSERT INTO main.Meta (skin_id, key, value) SELECT uid, xm.key, xm.value FROM temp.ShippedTaken, shipped.Meta "
       "xm WHERE xm.skin_id = xid"),
  };
  try {
    sqlite3_transaction_guard guard(connection, true, true);
    for (const char* statement : kCatalogue) connection.execute(statement);
    // Counted after the strikes, so with three shipped skins and one held back by a newer file of
    // the user's the result is 2.
    const int taken = connection.execute_int("SELECT COUNT(*) FROM temp.ShippedTaken");
    for (const char* statement : kSkins) {
      sqlite3_statement run(connection, statement);
      // The first statement is the one with a parameter, the time of the store; comparing the
      // pointers picks it out.
      if (statement == kSkins[0]) run.bind(1, Now());
      run.execute();
    }
    // A temporary table lives as long as its connection, so it has to go before this thread can
    // merge again. After a failure the rollback removes it.
    connection.execute("DROP TABLE temp.ShippedTaken");
    guard.commit();
    return taken;
  } catch (const std::exception& e) {
    throw Exception("unable to take the shipped skins", e);
  }
}

// ---- search -----------------------------------------------------------------------

std::string SkinDatabaseMapper::BuildTagQuery(const std::set<std::string>& tags) {
  // Each term stands inside a double-quoted text of the statement: a quote
  // of its own is doubled, so search text can never end that text early.
  auto quoted = [](const std::string& term, bool name) {
    std::string out;
    for (const char c : term) {
      // In a name the words of a term may stand apart or run together:
      // "forest tab" and "forest-tab" find "ForestTab".
      if (name && (c == ' ' || c == '-' || c == '.')) {
        // A run of separators gives a single wildcard: "forest - tab" becomes "forest%tab", which
        // with the outer signs reads "%forest%tab%". Tag names are matched with the separators as
        // typed.
        if (out.empty() || out.back() != '%') out.push_back('%');
        continue;
      }
      out.push_back(c);
      if (c == '"') out.push_back('"');
    }
    return out;
  };
  // Each term gives one SELECT of skin ids, and INTERSECT keeps the skins that match all terms,
  // each by name or by tag. No terms give an empty text, which is no statement, so callers handle
  // that case themselves.
  std::string query;
  for (const std::string& tag : tags) {
    if (!query.empty()) query += " INTERSECT ";
    // Both sides folded alike, so case is ignored in every script.
    const std::string folded = platform::text::FoldCase(tag);
    query += "SELECT s.skin_id FROM Skins s WHERE fold(s.name) LIKE \"%" + quoted(folded, true) +
             "%\" OR EXISTS (SELECT * FROM SkinsTags st, Tags t WHERE st.skin_id = s.skin_id AND st.tag_id = "
             "t.tag_id AND fold(t.name) LIKE \"%" +
             quoted(folded, false) + "%\")";
  }
  return query;
}

int SkinDatabaseMapper::CountByTags(const std::set<std::string>& tags) const {
  try {
    // No terms means every skin.
    if (tags.empty()) return GetConnection().execute_int("SELECT COUNT(*) FROM Skins");
    return GetConnection().execute_int(Format("SELECT COUNT(*) FROM (%1%)", BuildTagQuery(tags)));
  } catch (const std::exception& e) {
    throw Exception("error while performing search", e);
  }
}

void SkinDatabaseMapper::FindByTags(std::vector<Skin>& out, const std::set<std::string>& tags, int count,
                                    int offset) const {
  try {
    // SQLite's short form puts the offset first: a count of 20 from offset 40 gives "LIMIT 40,
    // 20". A count of 0 or less returns everything, and the offset is then ignored.
    const std::string limit =
        count > 0 ? "LIMIT " + std::to_string(offset) + ", " + std::to_string(count) : std::string();
    const std::string query =
        tags.empty() ? Format("SELECT g.guid FROM Skins s, Guids g WHERE s.skin_id = g.skin_id %1%", limit)
                     : (boost::format("SELECT g.guid FROM Guids g WHERE g.skin_id IN (%1%) %2%") % BuildTagQuery(tags) %
                        limit)
                           .str();
    // The guids are collected and the cursor is closed before GetSkin runs its own queries on the
    // same connection.
    std::vector<std::string> guids;
    {
      sqlite3_statement select(GetConnection(), query);
      sqlite3_cursor cursor = select.open_cursor();
      while (cursor.step()) guids.push_back(cursor.get_text(0));
    }
    // The caller's vector is replaced only when every skin has been read; a failure before that
    // leaves its old content.
    std::vector<Skin> found;
    found.reserve(guids.size());
    for (const std::string& guid : guids) found.push_back(GetSkin(guid));
    out = std::move(found);
  } catch (const std::exception& e) {
    throw Exception("error while performing search", e);
  }
}
