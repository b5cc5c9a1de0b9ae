// The skins that come with the program: the schemes of the program folder's
// schemes folder that its known-scheme catalogue names, with the snapshot
// pictures made for them when the program was built
// ("Snapshots/<scheme name>.png" in the program folder). A user's
// first start stores them all in that user's gallery, so that the gallery is
// complete without a display and without being asked; later starts only
// look whether the shipped files changed.
#pragma once

#include <functional>
#include <set>
#include <string>

class SkinRepository;

class ShippedSkins {
 public:
  using SkipReport = std::function<void(const std::string& file, const std::string& reason)>;

  ShippedSkins(SkinRepository& repository, const std::string& programFolder);

  // Stores every shipped scheme that the gallery lacks or holds in an older
  // form; nothing when the shipped files are those seen last time. A scheme
  // that cannot be read is reported and left out. Returns the number of
  // skins stored.
  int Import(const SkipReport& skipped = {});

  // The shipped snapshot picture of a scheme, empty when there is none.
  static std::string SnapshotPath(const std::string& programFolder, const std::string& schemeName);

 private:
  // The scheme files that the program folder's catalogue names.
  std::set<std::string> CataloguedNames() const;
  // What the shipped files look like now: names, sizes and times of the
  // catalogue, the catalogued schemes and the snapshots.
  std::string Fingerprint(const std::set<std::string>& catalogued) const;

  SkinRepository& repository_;
  std::string programFolder_;
};
