// A gallery file (".gal" in the schemes folder): a list of scheme names, one
// a line, which this class reads, edits and loads the schemes of.
#pragma once

#include <string>
#include <vector>

#include "skins/SchemeDiskMapper.h"

class SchemeGallery : public SchemeDiskMapper {
 public:
  class Exception : public skins::Error {
   public:
    explicit Exception(const std::string& text) : Error("SchemeGallery", text) {}
  };

  // Exception "invalid filename" for an empty name or one that is not a
  // plain file name.
  SchemeGallery(const std::string& baseFolder, const std::string& galleryFileName);

  const std::string& GetPath() const { return path_; }

  // Each takes a scheme file name or path; the entry is its file name without
  // the extension, compared exactly.
  bool Has(const std::string& scheme) const;
  // Appends the entry when it is not listed yet.
  void Add(const std::string& scheme);
  // Removes every occurrence; a gallery left empty is deleted.
  void Remove(const std::string& scheme);
  // The schemes the gallery names, in file order; one that cannot be loaded
  // is left out.
  std::vector<Scheme> GetSchemes() const;

  // A file that cannot be read gives no entries.
  static std::vector<std::string> ReadEntries(const std::string& path);
  // Replaces the file with the entries, each ended by CR LF; throws
  // platform::fs::Error when it cannot be written.
  static void WriteEntries(const std::string& path, const std::vector<std::string>& entries);

 private:
  std::string path_;
};
