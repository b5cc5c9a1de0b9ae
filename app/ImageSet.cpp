#include "app/ImageSet.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "generator/GeneratorUtilities.h"
#include "platform/fs/Files.h"

namespace stdfs = std::filesystem;

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the digit run that starts at `i`.
std::size_t RunEnd(std::string_view s, std::size_t i) {
  while (i < s.size() && IsDigit(s[i])) ++i;
  return i;
}

// Compares two digit runs by their numbers, whatever their length: leading
// zeros are skipped, then the longer number is the larger, then the digits.
int CompareNumbers(std::string_view a, std::string_view b) {
  a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
  b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace

bool NaturalNameLess::operator()(std::string_view a, std::string_view b) const {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      const std::size_t ie = RunEnd(a, i);
      const std::size_t je = RunEnd(b, j);
      if (const int c = CompareNumbers(a.substr(i, ie - i), b.substr(j, je - j)); c != 0) return c < 0;
      i = ie;
      j = je;
      continue;
    }
    // A digit run against any other character compares as its first digit:
    // every digit lies on the same side of a character that is no digit.
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    if (ca != cb) return ca < cb;
    ++i;
    ++j;
  }
  if (i < a.size() || j < b.size()) return i == a.size();
  // The same names but for leading zeros.
  return a < b;
}

void ImageSet::Clear() { images_.clear(); }

void ImageSet::AddFiles(const std::string& pattern) {
  const std::size_t separator = pattern.find_last_of("\\/");
  const std::string folder = separator == std::string::npos ? std::string() : pattern.substr(0, separator);
  const std::string wildcards = separator == std::string::npos ? pattern : pattern.substr(separator + 1);
  const stdfs::path listed = folder.empty() ? stdfs::path(".") : platform::fs::ResolveNoCase(platform::fs::ToNative(folder));

  std::error_code ec;
  stdfs::directory_iterator it(listed, ec);
  if (ec) return;
  for (; it != stdfs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const std::string name = it->path().filename().string();
    std::error_code kindError;
    if (it->is_directory(kindError) || !WildcardMatch(name, wildcards)) continue;
    const std::string path = folder.empty() ? name : listed.string() + "/" + name;

    std::unique_ptr<gfx::Image> image;
    std::string bytes;
    if (platform::fs::ReadFile(it->path(), bytes)) {
      try {
        auto loaded = std::make_unique<gfx::Image>(1, 1);
        loaded->Load(bytes);
        image = std::move(loaded);
      } catch (const std::exception&) {
        // Listed without a picture.
      }
    }
    if (image) {
      minWidth_ = std::min(minWidth_, image->GetWidth());
      minHeight_ = std::min(minHeight_, image->GetHeight());
      maxWidth_ = std::max(maxWidth_, image->GetWidth());
      maxHeight_ = std::max(maxHeight_, image->GetHeight());
    }
    images_[path] = std::move(image);
  }
}

const gfx::Image* ImageSet::GetImage(const std::string& path) const {
  const auto found = images_.find(path);
  return found == images_.end() ? nullptr : found->second.get();
}

std::vector<std::string> ImageSet::Paths() const {
  std::vector<std::string> paths;
  paths.reserve(images_.size());
  for (const auto& entry : images_) paths.push_back(entry.first);
  return paths;
}

const platform::graphics::Surface* ImageSet::Find(const std::string& path) const {
  static const platform::graphics::Surface kNothing;
  const auto found = images_.find(path);
  if (found == images_.end()) return nullptr;
  return found->second ? &found->second->Pixels() : &kNothing;
}
