// Schemes as loose files below a base folder: the style files (.kvs) and
// bitmap-scheme files (.sbs) in its "Schemes" folder, the images of bitmap
// schemes in its "Graphics" folder at the paths the .sbs file's section
// [BitmapPaths] gives. Names read from these files or from the skin database
// never lead out of the two folders: such a name fails the load or the save.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "skins/Scheme.h"
#include "skins/SkinsError.h"

struct MenuSettings;
struct SiteToolsSettings;
class Skin;
struct SkinComponent;

// The settings a .kvs file carries, read quietly into fresh records.
class Kvs {
 public:
  class Exception : public skins::Error {
   public:
    explicit Exception(const std::string& text) : Error("Kvs", text) {}
  };

  // Exception "unable to load .kvs file" when the bytes are no scheme file.
  explicit Kvs(const std::string& bytes);
  ~Kvs();
  Kvs(const Kvs&) = delete;
  Kvs& operator=(const Kvs&) = delete;

  const MenuSettings& GetMenuSettings() const { return *menu_; }
  const SiteToolsSettings& GetSiteToolsSettings() const { return *siteTools_; }

 private:
  std::unique_ptr<MenuSettings> menu_;
  std::unique_ptr<SiteToolsSettings> siteTools_;
};

// Finds the style and bitmap-scheme components of a skin.
class SchemeAdapter {
 public:
  class Exception : public skins::Error {
   public:
    explicit Exception(const std::string& text) : Error("SchemeAdapter", text) {}
  };

  explicit SchemeAdapter(const Skin& skin) : skin_(skin) {}

  // The first component of type "application/x-kvs"; else Exception "unable
  // to access kvs component".
  const SkinComponent& GetKvs() const;
  // The first of type "application/x-sbs"; else "unable to access sbs component".
  const SkinComponent& GetSbs() const;

 private:
  const Skin& skin_;
};

class SchemeDiskMapper {
 public:
  class Exception : public skins::Error {
   public:
    explicit Exception(const std::string& text) : Error("SchemeDiskMapper", text) {}
    Exception(const std::string& text, const std::exception& cause) : Error("SchemeDiskMapper", text, cause) {}
  };

  // Creates the base folder and its "Schemes" and "Graphics" folders when
  // missing (a folder spelt in another case is taken as it is); Exception
  // "invalid base directory" for an empty text. File-system failures pass
  // through as std::filesystem::filesystem_error.
  explicit SchemeDiskMapper(const std::string& baseFolder);
  virtual ~SchemeDiskMapper();
  SchemeDiskMapper(const SchemeDiskMapper&) = delete;
  SchemeDiskMapper& operator=(const SchemeDiskMapper&) = delete;

  const std::string& GetBaseFolder() const { return base_; }
  const std::string& GetSchemesFolder() const { return schemes_; }
  const std::string& GetGraphicsFolder() const { return graphics_; }

  // The scheme of the .kvs file `kvsName` in the schemes folder, with its
  // .sbs file and images for a bitmap scheme; any failure throws and no
  // partial scheme comes back.
  Scheme Load(const std::string& kvsName) const;
  // One file, its kind taken from its extension (".kvs", ".sbs", or in lower
  // case ".gif", ".png", ".jpg", ".jpeg").
  SchemeComponent LoadComponent(const std::string& name) const;
  // Writes the scheme's files, each with its timestamp as last-write time;
  // without `overwrite` existing files stay untouched. Any failure becomes
  // Exception "unable to save scheme ..." with the cause below it.
  void Save(const Scheme& scheme, bool overwrite) const;
  // Deletes the scheme's files; never fails, stopping at the first failure.
  void Remove(const std::string& kvsName) const noexcept;

  // What the files of a loaded scheme look like on disk now: each file's
  // kind, name, size and time, one a line. An equal stamp later tells that
  // none of them changed, without reading them.
  std::string Stamp(const Scheme& scheme) const;
  // The stamp of the files that `stamp` names, as they are now; names that
  // would lead out of the folders count as missing files.
  std::string Restamp(const std::string& stamp) const;
  // One value for the two folders as a whole: the names, sizes and times of
  // every file in the schemes folder and below the graphics folder.
  std::string FolderStamp() const;

  // Walks the schemes folder in name order: Next moves to the next supported
  // .kvs file (false at the end), Current loads it, Reset starts over. The
  // folder is listed at the first Next after construction or Reset.
  bool Next();
  Scheme Current() const;
  // The file name that Current loads.
  const std::string& CurrentName() const { return listing_.at(position_); }
  void Reset();

  // Extension ".kvs" exactly, at least 4 bytes, and a first little-endian
  // 32-bit word of 2.
  static bool IsSupported(const std::string& path);
  // The picture names of the section [BitmapPaths] of .sbs bytes: each key's
  // first value, each name once, in file order.
  static std::vector<std::string> ReadBitmapPaths(std::string_view sbsBytes);
  // The file-system path of an image name below `graphicsFolder`; empty when
  // the name is absolute or would leave the folder.
  static std::string ImagePath(const std::string& graphicsFolder, std::string_view name);
  // Why `file` may not be read as a file of the scheme folder `folder`
  // ("file is a symbolic link", "file lies outside the scheme's folder"), or
  // empty when it may: a skin folder someone sent may hold links, and the
  // bytes they lead to would land in the gallery and the user's sites. The
  // folder's own links count as the folder (an installed program's links to
  // its data).
  static std::string ForeignFileReason(const std::string& folder, const std::string& file);

 private:
  std::string base_;
  std::string schemes_;
  std::string graphics_;
  std::vector<std::string> listing_;  // file names of the schemes folder, sorted
  std::size_t position_ = 0;
  bool started_ = false;
};
