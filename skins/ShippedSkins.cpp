#include "skins/ShippedSkins.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/ProgramFolder.h"
#include "generator/GeneratorUtilities.h"
#include "platform/fs/Files.h"
#include "skins/SchemeDiskMapper.h"
#include "skins/SchemeImporter.h"
#include "skins/SkinRepository.h"
#include "skins/SnapshotRenderer.h"

namespace stdfs = std::filesystem;

namespace {

const char kSnapshotsFolder[] = "Snapshots";
const char kFingerprintKey[] = "ShippedSkins";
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

int ShippedSkins::Import(const SkipReport& skipped) {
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
