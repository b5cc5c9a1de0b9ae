// The catalogue of known schemes: for each scheme file name a fixed guid and
// its tags, loaded into the skin database so that a scheme imported later is
// given its catalogue guid and found under its catalogue tags.
#pragma once

#include <string>
#include <vector>

#include "skins/SkinsError.h"

class SkinDatabaseMapper;

class KnownSchemes {
 public:
  class Exception : public skins::Error {
   public:
    explicit Exception(const std::string& text) : Error("KnownSchemes", text) {}
  };

  // Registered known schemes from which on the catalogue is not read again.
  static constexpr int kCatalogueSize = 820;

  // The catalogue is looked for in each folder in turn; by default the
  // current folder, then the executable's folder.
  explicit KnownSchemes(SkinDatabaseMapper& mapper);
  KnownSchemes(SkinDatabaseMapper& mapper, std::vector<std::string> folders);

  // False, reading nothing, once the database holds the catalogue; else
  // imports "kvsguid.tsv", "kvstags.tsv" and "kvstaggroups.tsv" in one
  // transaction and returns true. Exception "required files not found in ..."
  // when no folder holds all three; a malformed line throws a runtime error
  // naming the file and the line, and nothing is written.
  // SkinDatabaseMapper::Damaged when the database proves damaged on the way.
  bool Import();

 private:
  bool ImportInto();

  SkinDatabaseMapper& mapper_;
  std::vector<std::string> folders_;
};
