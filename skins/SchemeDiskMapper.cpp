#include "skins/SchemeDiskMapper.h"

#include <algorithm>
#include <boost/format.hpp>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_set>

#include "document/MenuSettings.h"
#include "document/PathNames.h"
#include "document/StoredValues.h"
#include "document/ProgramFolder.h"
#include "document/SchemeFile.h"
#include "document/SiteToolsSettings.h"
#include "generator/GeneratorUtilities.h"
#include "platform/archive/Archive.h"
#include "platform/fs/Files.h"
#include "platform/ini/IniFile.h"
#include "platform/text/NoCase.h"
#include "skins/Skin.h"

namespace {

namespace stdfs = std::filesystem;
using platform::fs::Path;

// No scheme file comes near this; a larger one is refused before it is read.
constexpr std::uintmax_t kMaxComponentSize = 64u << 20;

const char kLoadComponentError[] = "unable to load scheme component \"%1%\", %2%";
const char kLoadSchemeError[] = "unable to load scheme \"%1%\", %2%";

std::string Format(const char* pattern, const std::string& a, const std::string& b) {
  return (boost::format(pattern) % a % b).str();
}

std::string Extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string WithoutExtension(const std::string& name) { return name.substr(0, name.rfind('.')); }

std::string Join(const std::string& folder, const std::string& name) { return (Path(folder) / name).string(); }

// Whether the folder that holds `file`, its links resolved, is `folder` or
// below it (the folder's own links resolved too: an installed program
// folder links to its data).
bool LiesInside(const Path& file, const Path& folder) {
  std::error_code ec;
  const Path holder = stdfs::weakly_canonical(file.parent_path(), ec);
  if (ec) return false;
  const Path root = stdfs::weakly_canonical(folder, ec);
  if (ec) return false;
  auto part = holder.begin();
  for (auto it = root.begin(); it != root.end(); ++it, ++part) {
    if (it->empty()) continue;  // the trailing separator of "dir/"
    if (part == holder.end() || *part != *it) return false;
  }
  return true;
}

bool Exists(const Path& path) {
  std::error_code ec;
  return stdfs::exists(path, ec);
}

std::int32_t TimestampOf(const Path& path) {
  const auto time = platform::fs::ModificationTime(path);
  if (!time) return 0;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time->time_since_epoch()).count();
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(seconds, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// `name` in `folder`, spelt as on disk when the file exists in another case.
Path Locate(const std::string& folder, const std::string& relative) {
  return platform::fs::ResolveNoCase(Path(folder) / relative);
}

// Replaces or creates the file unless it exists and must be kept; then gives
// it the component's time (a time that cannot be set is no failure).
void WriteComponent(const Path& target, const SchemeComponent& component, bool overwrite) {
  const Path path = platform::fs::ResolveNoCaseForWrite(target);
  if (!overwrite && Exists(path)) return;
  platform::fs::WriteFileAtomic(path, component.data);
  platform::fs::SetModificationTime(
      path, std::chrono::system_clock::time_point(std::chrono::seconds(component.timestamp)));
}

}  // namespace

// ---- Kvs ---------------------------------------------------------------------------

Kvs::Kvs(const std::string& bytes)
    : menu_(std::make_unique<MenuSettings>()), siteTools_(std::make_unique<SiteToolsSettings>()) {
  platform::archive::ArchiveReader reader(bytes);
  std::string failure;
  if (!SchemeFile::Read(reader, *menu_, *siteTools_, true, &failure)) {
    throw Exception("unable to load .kvs file, " + failure);
  }
  Document::CheckStoredValues(*menu_, "scheme file", true);
}

Kvs::~Kvs() = default;

// ---- SchemeAdapter -----------------------------------------------------------------

const SkinComponent& SchemeAdapter::GetKvs() const {
  for (const SkinComponent& c : skin_.components) {
    if (c.mimeType == "application/x-kvs") return c;
  }
  throw Exception("unable to access kvs component");
}

const SkinComponent& SchemeAdapter::GetSbs() const {
  for (const SkinComponent& c : skin_.components) {
    if (c.mimeType == "application/x-sbs") return c;
  }
  throw Exception("unable to access sbs component");
}

// ---- SchemeDiskMapper --------------------------------------------------------------

SchemeDiskMapper::SchemeDiskMapper(const std::string& baseFolder) {
  if (baseFolder.empty()) throw Exception("invalid base directory");
  const Path base = platform::fs::ResolveNoCase(platform::fs::ToNative(baseFolder));
  const Path schemes = platform::fs::ResolveNoCase(base / SchemesFolderName());
  const Path graphics = platform::fs::ResolveNoCase(base / GraphicsFolderName());
  // Folders that cannot be made (a read-only data folder) hold nothing to
  // read; a write into them later fails and says so.
  std::error_code ec;
  stdfs::create_directories(schemes, ec);
  stdfs::create_directories(graphics, ec);
  base_ = base.string();
  schemes_ = schemes.string();
  graphics_ = graphics.string();
  Reset();
}

SchemeDiskMapper::~SchemeDiskMapper() = default;

std::string SchemeDiskMapper::ImagePath(const std::string& graphicsFolder, std::string_view name) {
  // Either separator counts, as in the stored names; a drive, a leading
  // separator or a ".." part would reach outside the folder.
  if (name.empty() || name.front() == '\\' || name.front() == '/' || name.find(':') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    return std::string();
  }
  // Joined as text: a path object per part costs more than the rest of a
  // scheme's reading when a scheme names thousands of pictures.
  std::string relative;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find_first_of("\\/", start), name.size());
    const std::string_view part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::string();
    if (!relative.empty()) relative += '/';
    relative += part;
  }
  if (relative.empty()) return std::string();
  if (graphicsFolder.empty()) return relative;
  return graphicsFolder + (graphicsFolder.back() == '/' ? "" : "/") + relative;
}

std::string SchemeDiskMapper::ForeignFileReason(const std::string& folder, const std::string& file) {
  if (!LiesInside(file, folder)) return "file lies outside the scheme's folder";
  std::error_code ec;
  if (stdfs::is_symlink(file, ec)) return "file is a symbolic link";
  return std::string();
}

SchemeComponent SchemeDiskMapper::LoadComponent(const std::string& name) const {
  const std::string extension = Extension(name);
  SchemeComponent component;
  std::string path;
  if (extension == ".kvs" || extension == ".sbs") {
    component.kind = extension == ".kvs" ? SchemeComponent::kKvs : SchemeComponent::kSbs;
    if (!IsPlainFileName(name)) throw Exception(Format(kLoadComponentError, name, "invalid file name"));
    path = Join(schemes_, name);
  } else if (extension == ".gif" || extension == ".png" || extension == ".jpg" || extension == ".jpeg") {
    component.kind = SchemeComponent::kImage;
    path = ImagePath(graphics_, name);
    if (path.empty()) throw Exception(Format(kLoadComponentError, name, "invalid file name"));
  } else {
    throw Exception(Format(kLoadComponentError, name, "unknown component type: " + extension));
  }
  const Path file = platform::fs::ResolveNoCase(path);
  const std::string foreign =
      ForeignFileReason(component.kind == SchemeComponent::kImage ? graphics_ : schemes_, file.string());
  if (!foreign.empty()) throw Exception(Format(kLoadComponentError, path, foreign));
  std::error_code ec;
  if (!stdfs::is_regular_file(file, ec)) throw Exception(Format(kLoadComponentError, path, "file does not exist"));
  const std::uintmax_t size = stdfs::file_size(file, ec);
  if (ec || size > kMaxComponentSize) throw Exception(Format(kLoadComponentError, path, "file is too large"));
  try {
    component.data = platform::fs::ReadRegularFile(file, kMaxComponentSize, platform::fs::FinalLink::Refuse);
  } catch (const platform::fs::Error&) {
    throw Exception(Format(kLoadComponentError, path, "file cannot be read"));
  }
  component.name = name;
  component.timestamp = TimestampOf(file);
  return component;
}

Scheme SchemeDiskMapper::Load(const std::string& kvsName) const {
  const std::string path = Join(schemes_, kvsName);
  if (!IsPlainFileName(kvsName)) throw Exception(Format(kLoadSchemeError, path, "invalid file name"));
  if (!Exists(Locate(schemes_, kvsName))) throw Exception(Format(kLoadSchemeError, path, "file does not exist"));
  if (!IsSupported(path)) throw Exception(Format(kLoadSchemeError, path, "file is not supported"));

  Scheme scheme;
  scheme.kvs = LoadComponent(kvsName);
  std::unique_ptr<const Kvs> kvs;
  try {
    kvs = std::make_unique<const Kvs>(scheme.kvs.data);
  } catch (const Kvs::Exception& e) {
    throw Exception(Format(kLoadSchemeError, path, "file is not supported"), e);
  }
  const MenuSettings& settings = kvs->GetMenuSettings();
  switch (settings.verticalNoPopups) {
    case 0: scheme.type = Scheme::kDropDown; break;
    case 1: scheme.type = Scheme::kTree; break;
    default: scheme.type = Scheme::kUnknownType;
  }
  switch (settings.hasBitmapScheme) {
    case 0: scheme.style = Scheme::kSimple; break;
    case 1: scheme.style = Scheme::kBitmap; break;
    default:
      throw Exception((boost::format("unknown scheme style in \"%1%\", neither simple nor bitmap") % path).str());
  }
  switch (settings.orientation) {
    case 0: scheme.orientation = Scheme::kHorizontal; break;
    case 1: scheme.orientation = Scheme::kVertical; break;
    default: scheme.orientation = Scheme::kNoOrientation;
  }
  scheme.name = WithoutExtension(kvsName);
  if (scheme.style == Scheme::kBitmap) {
    scheme.sbs = LoadComponent(settings.skinName + ".sbs");
    for (const std::string& image : ReadBitmapPaths(scheme.sbs.data)) {
      // An empty name is a part the scheme leaves out, as for the skin check
      // before a run; whether the bar can do without it is the bar's check.
      if (!image.empty()) scheme.images.insert(LoadComponent(image));
    }
  }
  return scheme;
}

void SchemeDiskMapper::Save(const Scheme& scheme, bool overwrite) const {
  try {
    if (scheme.kvs.data.empty()) throw Exception("invalid scheme");
    auto inSchemes = [&](const SchemeComponent& c) {
      if (!IsPlainFileName(c.name)) throw Exception("invalid file name \"" + c.name + "\"");
      return Path(schemes_) / c.name;
    };
    WriteComponent(inSchemes(scheme.kvs), scheme.kvs, overwrite);
    if (!scheme.sbs.name.empty()) WriteComponent(inSchemes(scheme.sbs), scheme.sbs, overwrite);
    for (const SchemeComponent& image : scheme.images) {
      const std::string path = ImagePath(graphics_, image.name);
      if (path.empty()) throw Exception("invalid file name \"" + image.name + "\"");
      // Images may lie in folders of their own below the graphics folder.
      const Path folder = platform::fs::ResolveNoCaseForWrite(Path(path).parent_path());
      stdfs::create_directories(folder);
      WriteComponent(folder / Path(path).filename(), image, overwrite);
    }
  } catch (const std::exception& e) {
    throw Exception((boost::format("unable to save scheme \"%1%\"") % scheme.kvs.name).str(), e);
  }
}

void SchemeDiskMapper::Remove(const std::string& kvsName) const noexcept {
  try {
    const Scheme scheme = Load(kvsName);
    stdfs::remove(Locate(schemes_, scheme.kvs.name));
    if (!scheme.sbs.name.empty()) stdfs::remove(Locate(schemes_, scheme.sbs.name));
    for (const SchemeComponent& image : scheme.images) {
      stdfs::remove(platform::fs::ResolveNoCase(ImagePath(graphics_, image.name)));
    }
  } catch (...) {
    // Removing is best effort by design: what could not go stays.
  }
}

namespace {

// "<size>\t<time in ns>" of a file, links followed; "-1\t0" when missing.
std::string SizeAndTime(const Path& file) {
  std::error_code ec;
  const std::uintmax_t size = stdfs::file_size(file, ec);
  if (ec) return "-1\t0";
  const auto time = stdfs::last_write_time(file, ec);
  if (ec) return "-1\t0";
  return std::to_string(size) + '\t' + std::to_string(time.time_since_epoch().count());
}

}  // namespace

std::string SchemeDiskMapper::Restamp(const std::string& stamp) const {
  std::string out;
  std::size_t start = 0;
  while (start < stamp.size()) {
    const std::size_t end = std::min(stamp.find('\n', start), stamp.size());
    const std::string line = stamp.substr(start, end - start);
    start = end + 1;
    const std::size_t tab = line.find('\t', 2);
    if (line.size() < 3 || line[1] != '\t' || tab == std::string::npos) continue;
    const char kind = line[0];
    const std::string name = line.substr(2, tab - 2);
    std::string path;
    if (kind == 'i') {
      path = ImagePath(graphics_, name);
    } else if (IsPlainFileName(name)) {
      path = Join(schemes_, name);
    }
    out += std::string(1, kind) + '\t' + name + '\t' +
           (path.empty() ? std::string("-1\t0") : SizeAndTime(platform::fs::ResolveNoCase(path))) + '\n';
  }
  return out;
}

std::string SchemeDiskMapper::Stamp(const Scheme& scheme) const {
  std::string named = "k\t" + scheme.kvs.name + "\t\n";
  if (!scheme.sbs.name.empty()) named += "s\t" + scheme.sbs.name + "\t\n";
  for (const SchemeComponent& image : scheme.images) named += "i\t" + image.name + "\t\n";
  return Restamp(named);
}

std::string SchemeDiskMapper::FolderStamp() const {
  std::vector<std::string> entries;
  std::error_code ec;
  for (stdfs::directory_iterator it(schemes_, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back("s\t" + it->path().filename().string() + '\t' + SizeAndTime(it->path()));
  }
  ec.clear();
  for (stdfs::recursive_directory_iterator it(graphics_, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back("g\t" + it->path().lexically_relative(graphics_).string() + '\t' + SizeAndTime(it->path()));
  }
  std::sort(entries.begin(), entries.end());
  std::string listing;
  for (const std::string& entry : entries) listing += entry + '\n';
  return std::to_string(entries.size()) + ':' + std::to_string(std::hash<std::string>()(listing));
}

void SchemeDiskMapper::Reset() {
  // The folder is listed by the walk's first step: most mappers never walk,
  // and a schemes folder may hold thousands of files.
  listing_.clear();
  position_ = 0;
  started_ = false;
}

bool SchemeDiskMapper::Next() {
  if (!started_) {
    listing_.clear();
    for (const stdfs::directory_entry& entry : stdfs::directory_iterator(schemes_)) {
      listing_.push_back(entry.path().filename().string());
    }
    // The file system lists in no particular order; name order keeps imports
    // and the database's rows the same from run to run.
    std::sort(listing_.begin(), listing_.end());
    position_ = 0;
  }
  if (started_ && position_ < listing_.size()) ++position_;
  started_ = true;
  for (; position_ < listing_.size(); ++position_) {
    const std::string path = Join(schemes_, listing_[position_]);
    if (IsSupported(path)) return true;
  }
  return false;
}

Scheme SchemeDiskMapper::Current() const { return Load(listing_.at(position_)); }

bool SchemeDiskMapper::IsSupported(const std::string& path) {
  if (Extension(Path(path).filename().string()) != ".kvs") return false;
  // Only regular files: opening a pipe that happens to bear the name would
  // wait for a writer forever.
  const Path file = platform::fs::ResolveNoCase(path);
  std::error_code ec;
  if (!stdfs::is_regular_file(file, ec)) return false;
  std::ifstream in(file, std::ios::binary);
  unsigned char word[4];
  if (!in.read(reinterpret_cast<char*>(word), sizeof word)) return false;
  return (word[0] | word[1] << 8 | word[2] << 16 | static_cast<std::uint32_t>(word[3]) << 24) == 2;
}

std::vector<std::string> SchemeDiskMapper::ReadBitmapPaths(std::string_view sbsBytes) {
  const platform::ini::IniFile ini = platform::ini::IniFile::Parse(sbsBytes);
  // Every key counts; a key named twice reads its first value, as the INI
  // reader of the Windows program does. Each name is given once: a scheme
  // that repeats one long name on many lines would otherwise cost its length
  // times the lines, and every caller reads, checks or copies each picture.
  std::map<std::string_view, std::string_view, platform::text::NoCaseLess> firstValues;
  std::unordered_set<std::string_view> given;
  std::vector<std::string> paths;
  for (const platform::ini::IniFile::Entry& entry : ini.Entries("BitmapPaths")) {
    const std::string_view value = firstValues.emplace(entry.key, entry.value).first->second;
    if (given.insert(value).second) paths.emplace_back(value);
  }
  return paths;
}
