// The skin gallery's SQLite database: its file, its schema, one connection
// per thread, and the operations on skins, tags and searches. Every
// statement runs on the calling thread's own connection; writers that touch
// several tables run in one transaction.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/Version.h"
#include "skins/Skin.h"
#include "skins/SkinsError.h"

namespace sqlite3x {
class sqlite3_connection;
}

class SkinDatabaseMapper {
 public:
  class Exception : public skins::Error {
   public:
    explicit Exception(const std::string& text) : Error("SkinDatabaseMapper", text) {}
    Exception(const std::string& text, const std::exception& cause) : Error("SkinDatabaseMapper", text, cause) {}
  };

  // The file is no skin database, or its content is damaged: it cannot be
  // used, and nothing was written to it.
  class Damaged : public Exception {
   public:
    Damaged(const std::string& path, const std::string& reason);
    const std::string& Reason() const { return reason_; }

   private:
    std::string reason_;
  };

  enum class Access {
    kReadWrite,
    // Read as it is, never written, with no lock and no journal beside it:
    // for a file that cannot be written or that nothing changes.
    kReadOnly,
  };

  // Whether damage met in the file is remembered for the next open.
  enum class DamageMark {
    kNone,
    // Damage that SQLite meets only when a statement reaches a damaged page
    // passes every check of an open. So the first damage met on any of the
    // mapper's connections leaves a mark beside the file (DamageMarkPath),
    // and the open of a marked file whose folder can be written checks its
    // whole content: Damaged when the check finds damage, else the mark
    // goes. An unmarked file costs one look for the mark.
    kKept,
  };
  // The mark beside the database file "<file>.check".
  static std::string DamageMarkPath(const std::string& databasePath);

  // A statement first waits this long for another connection's lock, then
  // ever longer, and fails as busy only after kBusyGiveUpMs in all.
  static constexpr int kBusyTimeoutMs = 5;
  static constexpr int kBusyGiveUpMs = 10000;

  // Checks the file and, for a new file, creates the missing folders above
  // it and the schema (Exception "unable to create skin database structure"
  // wrapping the cause). Damaged when the file is no skin database or is
  // shorter than its content. Writes nothing to a file that has its schema.
  explicit SkinDatabaseMapper(const std::string& databasePath, Access access = Access::kReadWrite,
                              DamageMark mark = DamageMark::kNone);
  // Closes the calling thread's connection; other threads' connections close
  // when those threads end.
  virtual ~SkinDatabaseMapper();
  SkinDatabaseMapper(const SkinDatabaseMapper&) = delete;
  SkinDatabaseMapper& operator=(const SkinDatabaseMapper&) = delete;

  const std::string& GetDatabasePath() const { return path_; }
  bool IsReadOnly() const { return access_ == Access::kReadOnly; }
  // The calling thread's connection, opened on its first use.
  sqlite3x::sqlite3_connection& GetConnection() const;
  void CreateStructure();
  gen::Version GetSchemaVersion() const;

  // The database's own values (skin id 0 of Meta); empty when unset.
  std::string GetDatabaseValue(const std::string& key) const;
  void SetDatabaseValue(const std::string& key, const std::string& value);

  // ---- reading and identity ----
  // A stored skin has this guid; never throws.
  bool Has(const std::string& guid) const;
  // The id of a known guid; sqlite3x::database_error "nothing to read" otherwise.
  std::int64_t GetSkinId(const std::string& guid) const;
  // Exception "unable to get skin ..." when no skin of that guid is stored.
  Skin GetSkin(const std::string& guid) const;
  int Count() const;
  // Catalogued schemes whose guid is registered.
  int CountKnownSchemes() const;
  // The guid of a stored skin with a component named exactly `name`; empty
  // when none.
  std::string FindGuidByComponent(const std::string& name) const;
  // The same, else the one whose component name differs only in the case of
  // ASCII letters ("amberflat.sbs" finds "AmberFlat.sbs"): how a document
  // names its skin. '_' and '%' stay plain characters.
  std::string FindGuidByComponentIgnoringCase(const std::string& name) const;
  // The same as FindGuidByComponent, else the guid the catalogue gives a
  // scheme file of exactly that name.
  std::string FindGuidByComponentOrKnownScheme(const std::string& name) const;
  // The catalogue's tags of a scheme file; empty when none. Never throws.
  std::set<std::string> GetKnownSchemeTags(const std::string& kvsName) const;

  // ---- writing ----
  // Stores the skin, merged over an earlier store of the same guid. Exception
  // "invalid skin ..." for an invalid skin, "unable to put skin ..." wrapping
  // any failure (nothing is then written).
  void PutSkin(const Skin& skin);
  // PutSkin for a skin made from the scheme file `componentName` under a
  // fresh guid: when a skin with a component of that name (or a catalogue
  // guid for it) has come in since, the skin takes that guid and updates
  // it, so that two imports of one scheme at once store it once.
  void PutSkin(const Skin& skin, const std::string& componentName);
  // Links the tag (creating it when new); failures after the guid was found
  // are swallowed.
  void AddTag(const std::string& guid, const std::string& tag);
  // Unlinks the tag; failures after the guid was found are swallowed.
  void RemoveTag(const std::string& guid, const std::string& tag);
  // Exact, case-sensitive tag name.
  bool HasTag(const std::string& guid, const std::string& tag) const;

  // Brings in what another skin database, the one that ships with the
  // program, holds: its catalogue, tags and tag links, the skins this one
  // lacks, and its version of a skin this one holds in another form, unless
  // this one holds a newer version of one of that skin's files. The user's
  // own tags stay. Rows are copied as stored; one transaction. Returns the
  // number of skins written.
  int MergeShipped(const std::string& shippedPath);

  // ---- search ----
  // The SQL selecting the ids of skins that have, for every tag, a tag name
  // or a name containing it (ASCII case ignored; in the name, the words of a
  // tag may stand apart or run together); empty for no tags.
  static std::string BuildTagQuery(const std::set<std::string>& tags);
  // Exception "error while performing search" wrapping any failure.
  int CountByTags(const std::set<std::string>& tags) const;
  // The matching skins; `count` above 0 pages them from `offset`, else all
  // come. On failure `out` keeps what it held.
  void FindByTags(std::vector<Skin>& out, const std::set<std::string>& tags, int count, int offset) const;

 private:
  void Store(const Skin& skin, const std::string& componentName);
  std::int64_t RegisterGuid(const std::string& guid);
  std::int64_t RegisterTag(const std::string& name);
  void WriteSkinEntry(std::int64_t id, const std::string& name, const gfx::Image& snapshot,
                      const std::string& status);
  void WriteComponents(std::int64_t id, const std::vector<SkinComponent>& components);
  void WriteMeta(std::int64_t id, const std::map<std::string, std::string>& meta);
  void WriteTags(std::int64_t id, const std::set<std::string>& tags);
  void ReadSkinEntry(std::int64_t id, Skin& skin) const;
  void ReadComponents(std::int64_t id, std::vector<SkinComponent>& components) const;
  void ReadMeta(std::int64_t id, std::map<std::string, std::string>& meta) const;
  void ReadTags(std::int64_t id, std::set<std::string>& tags) const;

  // Checks what the file holds and makes the schema when it holds nothing.
  void Open();
  // Checks the whole of a marked file; see DamageMark.
  void CheckIfMarked();

  struct DamageWatch;

  std::string path_;
  Access access_;
  // Shared with the damage handlers of the connections, which the threads
  // that opened them keep until they end.
  std::shared_ptr<DamageWatch> watch_;
  std::uint64_t slot_;  // this mapper's key among the calling thread's connections
};
