// The user's skin gallery at a start. Whatever state its file is in, the
// program starts: a new user's gallery is a copy of the skin database that
// ships with the program; a damaged file is kept aside under a new name and
// replaced by that copy, and so is one in which an earlier run met damage
// that a check now finds (see SkinDatabaseMapper::DamageMark); a gallery that
// cannot be written is read as it is; and when the user's folder can hold no
// gallery, the shipped database is read in its place. What the user should
// know comes back as notices.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "skins/SkinRepository.h"

struct UserGallery {
  std::unique_ptr<SkinRepository> repository;
  std::vector<std::string> notices;

  // The gallery at `databasePath`, with the shipped database of
  // `programFolder`. Throws only when neither the gallery nor a shipped
  // database can be opened.
  static UserGallery Open(const std::string& databasePath, const std::string& programFolder);

  // Renames a database file, with the journal files that belong to it, to
  // the first free name "<name>.damaged-<date and time>[-<n>]" beside it,
  // and returns that name; its mark of damage met goes. Throws
  // std::filesystem::filesystem_error.
  static std::string SetAside(const std::string& databasePath);
};
