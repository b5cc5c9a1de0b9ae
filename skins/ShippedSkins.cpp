#include "skins/ShippedSkins.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/ProgramFolder.h"
#include "generator/GeneratorUtilities.h"
#include "platform/fs/Files.h"
#include "platform/sqlite/Sqlite3x.h"
#include "skins/SchemeDiskMapper.h"
#include "skins/SchemeImporter.h"
#include "skins/SkinRepository.h"
#include "skins/SnapshotRenderer.h"

namespace stdfs = std::filesystem;

namespace {

const char kSnapshotsFolder[] = "Snapshots";
const char kDatabaseFile[] = "skins.db";
const char kFingerprintKey[] = "ShippedSkins";
// The shipped database's stamp of the files it was made from, and the
// gallery's note of the shipped database it took its skins from: that
// stamp and the size and time of the file.
const char kStampKey[] = "ShippedDatabase";
const char kFileKey[] = "ShippedDatabaseFile";
// Part of the stamp: changed whenever the build stores the same files in
// another way (other tags, other components), so galleries take that too.
const char kStoreVersion[] = "1";
const char kCatalogueFile[] = "kvsguid.tsv";
// The catalogue that comes with the program is far smaller.
constexpr std::uintmax_t kMaxCatalogueFile = 16u << 20;

// Snapshots a scheme with the picture that was rendered for it at build
// time; a scheme without one keeps the blank picture.
class ShippedSnapshots : public SnapshotRenderer {
 public:
  explicit ShippedSnapshots(std::string programFolder) : programFolder_(std::move(programFolder)) {}
  gfx::Image TakeSnapshot(const Scheme& scheme) override {
    gfx::Image image(16, 16);
    const std::string path = ShippedSkins::SnapshotPath(programFolder_, scheme.name);
    std::string bytes;
    if (path.empty() || !platform::fs::ReadFile(platform::fs::ToNative(path), bytes)) return image;
    try {
      image.Load(bytes);
    } catch (const std::exception&) {
      // A damaged picture leaves the skin blank, to be rendered later.
    }
    return image;
  }

 private:
  std::string programFolder_;
};

bool IsFolder(const stdfs::path& path) {
  std::error_code ec;
  return stdfs::is_directory(path, ec);
}

}  // namespace

ShippedSkins::ShippedSkins(SkinRepository& repository, const std::string& programFolder)
    : repository_(repository), programFolder_(programFolder) {}

std::string ShippedSkins::SnapshotPath(const std::string& programFolder, const std::string& schemeName) {
  if (!IsPlainFileName(schemeName)) return std::string();
  const stdfs::path folder = platform::fs::ResolveNoCase(platform::fs::ToNative(programFolder) / kSnapshotsFolder);
  const stdfs::path file = platform::fs::ResolveNoCase(folder / (schemeName + ".png"));
  std::error_code ec;
  return stdfs::is_regular_file(file, ec) ? file.string() : std::string();
}

std::set<std::string> ShippedSkins::CataloguedNames() const {
  // The catalogue names what ships; whatever else lies in the schemes folder
  // (skins a user imported or generated with) is the user's, not ours.
  std::set<std::string> names;
  const stdfs::path file = platform::fs::ResolveNoCase(platform::fs::ToNative(programFolder_) / kCatalogueFile);
  std::error_code ec;
  const auto size = stdfs::file_size(file, ec);
  std::string text;
  if (ec || size > kMaxCatalogueFile || !platform::fs::ReadFile(file, text)) return names;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const std::string name = line.substr(0, line.find_first_of("\t\r"));
    if (!name.empty()) names.insert(name);
    start = end + 1;
  }
  return names;
}

std::string ShippedSkins::Fingerprint(const std::set<std::string>& catalogued) const {
  std::string listing;
  const stdfs::path base = platform::fs::ToNative(programFolder_);
  auto stamp = [](const stdfs::directory_entry& entry) {
    std::error_code statError;
    const auto size = entry.file_size(statError);
    const auto time = entry.last_write_time(statError).time_since_epoch().count();
    return entry.path().filename().string() + '\t' + std::to_string(statError ? 0 : size) + '\t' +
           std::to_string(statError ? 0 : time);
  };
  listing += stamp(stdfs::directory_entry(platform::fs::ResolveNoCase(base / kCatalogueFile))) + '\n';
  for (const std::string& name : {SchemesFolderName(), std::string(kSnapshotsFolder)}) {
    const bool schemes = name == SchemesFolderName();
    const stdfs::path folder = platform::fs::ResolveNoCase(base / name);
    std::vector<std::string> entries;
    std::error_code ec;
    for (stdfs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (schemes && !catalogued.count(it->path().filename().string())) continue;
      entries.push_back(stamp(*it));
    }
    std::sort(entries.begin(), entries.end());
    listing += name + '\n';
    for (const std::string& entry : entries) listing += entry + '\n';
  }
  return std::to_string(std::hash<std::string>()(listing));
}

std::string ShippedSkins::DatabasePath(const std::string& programFolder) {
  const stdfs::path file = platform::fs::ToNative(programFolder) / kDatabaseFile;
  std::error_code ec;
  return stdfs::is_regular_file(file, ec) ? file.string() : std::string();
}

int ShippedSkins::Import(const SkipReport& skipped) {
  if (repository_.IsReadOnly()) return 0;
  const std::string shipped = DatabasePath(programFolder_);
  if (!shipped.empty()) return ImportDatabase(shipped);
  return ImportFiles(skipped);
}

int ShippedSkins::ImportDatabase(const std::string& shippedDatabase) {
  // One look at the shipped database's file decides whether anything changed.
  std::error_code ec;
  const stdfs::path file(shippedDatabase);
  const auto size = stdfs::file_size(file, ec);
  const auto time = stdfs::last_write_time(file, ec).time_since_epoch().count();
  if (ec) return 0;
  const std::string fileStamp = std::to_string(size) + ':' + std::to_string(time);
  if (repository_.GetDatabaseValue(kFileKey) == fileStamp) return 0;

  std::string stamp;
  {
    sqlite3x::sqlite3_connection shipped(shippedDatabase, sqlite3x::open_mode::immutable);
    sqlite3x::sqlite3_statement select(shipped, "SELECT value FROM Meta WHERE skin_id = 0 AND key = ?");
    select.bind(1, std::string(kStampKey));
    stamp = select.execute_string();
  }
  int stored = 0;
  if (repository_.GetDatabaseValue(kStampKey) != stamp) {
    stored = repository_.MergeShipped(shippedDatabase);
    repository_.SetDatabaseValue(kStampKey, stamp);
  }
  repository_.SetDatabaseValue(kFileKey, fileStamp);
  return stored;
}

int ShippedSkins::ImportFiles(const SkipReport& skipped) {
  const stdfs::path base = platform::fs::ToNative(programFolder_);
  // The mappers below would make a missing schemes folder, and a program
  // folder is no place to write.
  if (!IsFolder(platform::fs::ResolveNoCase(base / SchemesFolderName())) ||
      !IsFolder(platform::fs::ResolveNoCase(base / GraphicsFolderName()))) {
    return 0;
  }
  const std::set<std::string> catalogued = CataloguedNames();
  const std::string fingerprint = Fingerprint(catalogued);
  if (repository_.GetDatabaseValue(kFingerprintKey) == fingerprint) return 0;

  std::vector<Scheme> schemes;
  SchemeDiskMapper shipped(programFolder_);
  while (shipped.Next()) {
    if (!catalogued.count(shipped.CurrentName())) continue;
    try {
      schemes.push_back(shipped.Current());
    } catch (const std::exception& e) {
      if (skipped) skipped(shipped.CurrentName(), e.what());
    }
  }
  const std::string folder = programFolder_;
  SchemeImporter importer(repository_, programFolder_, programFolder_,
                          [folder](SchemeDiskMapper&) { return std::make_unique<ShippedSnapshots>(folder); });
  const int stored = importer.ImportSchemes(schemes);
  repository_.SetDatabaseValue(kFingerprintKey, fingerprint);
  return stored;
}

std::string ShippedSkins::ContentStamp() const {
  // FNV-1a over the names and bytes of the files, in name order: the same
  // files give the same stamp on every machine.
  std::uint64_t hash = 14695981039346656037ull;
  auto add = [&hash](std::string_view bytes) {
    for (const char c : bytes) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ull;
    }
    hash ^= 0xFF;  // ends the field, so that two fields never read as one
    hash *= 1099511628211ull;
  };
  add(kStoreVersion);
  const stdfs::path base = platform::fs::ToNative(programFolder_);
  std::vector<stdfs::path> files;
  for (const char* name : {"kvsguid.tsv", "kvstags.tsv", "kvstaggroups.tsv"}) {
    files.push_back(platform::fs::ResolveNoCase(base / name));
  }
  for (const std::string& folder : {SchemesFolderName(), GraphicsFolderName(), std::string(kSnapshotsFolder)}) {
    std::vector<stdfs::path> found;
    std::error_code ec;
    const stdfs::path root = platform::fs::ResolveNoCase(base / folder);
    for (stdfs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file(ec)) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  for (const stdfs::path& path : files) {
    std::string bytes;
    if (!platform::fs::ReadFile(path, bytes)) continue;
    add(path.lexically_relative(base).generic_string());
    add(bytes);
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

int ShippedSkins::MakeDatabase(const std::string& programFolder, const std::string& output,
                               const SkipReport& skipped) {
  const stdfs::path target = platform::fs::ToNative(output);
  const stdfs::path temp = target.string() + ".new";
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) stdfs::remove(temp.string() + suffix);
  int stored = 0;
  {
    SkinRepository repository(temp.string(), {programFolder});
    ShippedSkins shipped(repository, programFolder);
    stored = shipped.ImportFiles(skipped);
    repository.SetDatabaseValue(kStampKey, shipped.ContentStamp());
  }
  {
    // One file that opens from a read-only folder: no write-ahead journal,
    // and no free pages.
    sqlite3x::sqlite3_connection connection(temp.string());
    connection.execute("PRAGMA journal_mode=DELETE");
    connection.execute("VACUUM");
    connection.close();
  }
  stdfs::rename(temp, target);
  return stored;
}
