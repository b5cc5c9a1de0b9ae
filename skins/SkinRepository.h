// The skin gallery as the rest of the program sees it: the skin database in
// its place below the common application-data folder, with the known-scheme
// catalogue loaded, searches by the user's search text, the default skin and
// the rotated counterpart of a skin.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "skins/SkinDatabaseMapper.h"

// Turns search text into tags: terms are separated by blanks; a phrase in
// double or single quotes is one tag.
class TagParser {
 public:
  static std::set<std::string> ParseString(const std::string& text);
  // The words of a skin's name as tags, in lower case: split at blanks and
  // punctuation, where a capital follows a small letter ("ForestTab"), before
  // the last capital of a run that a small letter follows ("HTMLMenu"), and
  // between letters and digits ("Blue2"). Single letters and the favourite
  // tag, which is the user's to give, are left out.
  static std::set<std::string> WordsOf(const std::string& name);
};

class SkinRepository : public SkinDatabaseMapper {
 public:
  class Exception : public skins::Error {
   public:
    explicit Exception(const std::string& text) : Error("SkinRepository", text) {}
    Exception(const std::string& text, const std::exception& cause) : Error("SkinRepository", text, cause) {}
  };

  static constexpr const char* kDefaultGuid = "2B943C70A6E14C2991BF859C5377D5E5";

  // The database at GetDefaultDatabasePath; the catalogue is imported.
  SkinRepository();
  explicit SkinRepository(const std::string& databasePath);
  // With the folders the catalogue is looked for in.
  SkinRepository(const std::string& databasePath, const std::vector<std::string>& catalogueFolders);
  // A read-only repository loads no catalogue: the file holds what it holds.
  SkinRepository(const std::string& databasePath, const std::vector<std::string>& catalogueFolders, Access access,
                 DamageMark mark = DamageMark::kNone);

  // "Common AppData"/Quandor/Tarnwick/skins; Exception "internal error"
  // wrapping a failed look-up.
  static std::string GetDefaultDatabasePath();

  // The skins matching every term of the search text, by tag or by name;
  // all stored skins for blank text. `count` above 0 pages from `offset`.
  std::vector<Skin> Find(const std::string& searchText, int count = 0, int offset = 0) const;
  using SkinDatabaseMapper::Count;
  int Count(const std::string& searchText) const;

  struct SearchResult {
    std::vector<Skin> skins;  // the page asked for
    int total = 0;            // how many skins match in all
  };
  // Find and Count in one: the page and the number of matches are read
  // together, so they agree while another thread or program stores skins.
  SearchResult Search(const std::string& searchText, int count, int offset) const;
  Skin Get(const std::string& guid) const { return GetSkin(guid); }
  Skin GetDefault() const { return Get(kDefaultGuid); }
  // The stored skin whose component name is the rotated form of `name`
  // (horizontal and vertical prefixes swapped); an invalid skin when there is
  // none. Exception "unable to find pair" for an empty name.
  Skin FindPair(const std::string& name) const;
};
