// The skins that come with the program: the schemes of the program folder's
// schemes folder that its known-scheme catalogue names, with the snapshot
// pictures made for them when the program was built
// ("Snapshots/<scheme name>.png" in the program folder). The build stores
// them all in a skin database that ships beside them ("skins.db"); a user's
// first start copies it as that user's gallery, so that the gallery is
// complete at once, without a display and without being asked. Later starts
// look only at that database's file to see whether the shipped skins
// changed, and then bring the changes into the gallery. A program folder
// without the database has its shipped files stored one by one.
#pragma once

#include <functional>
#include <set>
#include <string>

class SkinRepository;

class ShippedSkins {
 public:
  using SkipReport = std::function<void(const std::string& file, const std::string& reason)>;

  ShippedSkins(SkinRepository& repository, const std::string& programFolder);

  // Stores every shipped skin that the gallery lacks or holds in an older
  // form; nothing when the shipped skins are those seen last time, or when
  // the gallery is read-only. A scheme that cannot be read is reported and
  // left out. Returns the number of skins stored.
  int Import(const SkipReport& skipped = {});

  // The shipped snapshot picture of a scheme, empty when there is none.
  static std::string SnapshotPath(const std::string& programFolder, const std::string& schemeName);
  // The shipped skin database of the program folder; empty when there is none.
  static std::string DatabasePath(const std::string& programFolder);
  // The build's step: writes the skin database of the shipped files of
  // `programFolder` to `output` (replacing it only once it is complete),
  // stamped with what those files hold. Returns the number of skins.
  static int MakeDatabase(const std::string& programFolder, const std::string& output,
                          const SkipReport& skipped = {});

 private:
  // Brings the shipped database's changes into the gallery.
  int ImportDatabase(const std::string& shippedDatabase);
  // Stores the shipped files one by one.
  int ImportFiles(const SkipReport& skipped);
  // What the shipped files hold: a hash of their names and bytes.
  std::string ContentStamp() const;
  // The scheme files that the program folder's catalogue names.
  std::set<std::string> CataloguedNames() const;
  // What the shipped files look like now: names, sizes and times of the
  // catalogue, the catalogued schemes and the snapshots.
  std::string Fingerprint(const std::set<std::string>& catalogued) const;

  SkinRepository& repository_;
  std::string programFolder_;
};
