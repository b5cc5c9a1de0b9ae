#include "generator/SiteFiles.h"

#include <cstring>
#include <new>

#include "generator/GeneratorUtilities.h"
#include "generator/OutputContext.h"
#include "platform/fs/Files.h"
#include "platform/text/NoCase.h"

namespace OutputCreator {
namespace {

bool At(std::string_view bytes, std::size_t offset, std::string_view magic) {
  return bytes.size() >= offset + magic.size() && bytes.compare(offset, magic.size(), magic) == 0;
}

unsigned Byte(std::string_view b, std::size_t i) { return static_cast<unsigned char>(b[i]); }

unsigned Le16(std::string_view b, std::size_t i) { return Byte(b, i) | Byte(b, i + 1) << 8; }

std::uint32_t Le32(std::string_view b, std::size_t i) {
  return Le16(b, i) | static_cast<std::uint32_t>(Le16(b, i + 2)) << 16;
}

// "BM" alone begins many texts: the header's reserved words are zero and
// its second part has the size of one of the known header versions.
bool IsBmp(std::string_view b) {
  if (b.size() < 18 || !At(b, 0, "BM") || Le32(b, 6) != 0) return false;
  const std::uint32_t info = Le32(b, 14);
  return info == 12 || info == 40 || info == 52 || info == 56 || info == 64 || info == 108 || info == 124;
}

// An icon directory: reserved 0, type 1, at least one entry whose reserved
// byte is 0.
bool IsIco(std::string_view b) {
  return b.size() >= 22 && Le16(b, 0) == 0 && Le16(b, 2) == 1 && Le16(b, 4) > 0 && Byte(b, 9) == 0;
}

const char* const kPictureExtensions[] = {".gif", ".png",  ".jpg", ".jpeg", ".jpe", ".jfif",
                                          ".webp", ".bmp", ".dib", ".ico",  nullptr};

}  // namespace

std::string_view PictureFormat(std::string_view b) {
  if (At(b, 0, "GIF87a") || At(b, 0, "GIF89a")) return "GIF";
  if (At(b, 0, "\x89PNG\r\n\x1a\n")) return "PNG";
  if (At(b, 0, "\xFF\xD8\xFF")) return "JPEG";
  if (At(b, 0, "RIFF") && At(b, 8, "WEBP")) return "WebP";
  if (IsBmp(b)) return "BMP";
  if (IsIco(b)) return "ICO";
  return std::string_view();
}

const SiteFileKind kPictureFile = {"picture", kPictureExtensions, ".gif, .png, .jpg, .webp, .bmp, .ico",
                                   "GIF, PNG, JPEG, WebP, BMP or ICO", kMaxPictureBytes, PictureFormat};

bool HasExtensionOf(const SiteFileKind& kind, const std::string& name) {
  const std::string_view n(name);
  for (const char* const* extension = kind.extensions; *extension != nullptr; ++extension) {
    const std::size_t k = std::strlen(*extension);
    // Something must come before the extension: ".gif" alone names nothing.
    if (n.size() > k && platform::text::EqualsNoCase(n.substr(n.size() - k), *extension)) return true;
  }
  return false;
}

std::string ReadSiteFile(const SiteFileKind& kind, const std::string& path, std::string& bytes) {
  bytes.clear();
  if (!HasExtensionOf(kind, GetFileNamePart(path))) {
    return "\"" + path + "\" is not named as a " + kind.noun + " file (" + kind.extensionExamples + ")";
  }
  try {
    bytes = platform::fs::ReadRegularFile(platform::fs::ResolveNoCase(platform::fs::ToNative(path)), kind.maxBytes,
                                          platform::fs::FinalLink::Refuse);
  } catch (const platform::fs::Error& e) {
    return e.what();
  } catch (const std::bad_alloc&) {
    return "cannot read \"" + path + "\"";
  }
  if (kind.format(bytes).empty()) {
    bytes.clear();
    return "\"" + path + "\" is not a " + kind.noun + " (" + kind.formats + ")";
  }
  return std::string();
}

std::string AddSiteFile(OutputContext& context, const SiteFileKind& kind, const std::string& option,
                        const std::string& path) {
  if (path.empty()) return std::string();
  std::vector<OutputContext::SiteFileUse>& uses = context.siteFileUses[path];
  bool known = false;
  for (const OutputContext::SiteFileUse& use : uses) known = known || use.kind == &kind;
  if (!known) uses.push_back({&kind, option});
  return context.fileMap.Add(path);
}

const char* ItemIconOption(ItemIcon icon) {
  return icon == ItemIcon::Left ? "Main (left) Icon" : "Additional (right) Icon";
}

}  // namespace OutputCreator
