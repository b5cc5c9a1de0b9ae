// Files that a document or a skin names and that the generation copies into
// the site (item icons, tree pictures, sounds). Whoever made the document may
// name any file the user can read; the site is put on the web, so only a file
// of the expected kind goes there: a regular file (no link, FIFO or device is
// followed or opened), within a size bound, whose name and first bytes both
// say it is of that kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct OutputContext;

namespace OutputCreator {

struct SiteFileKind {
  const char* noun;                   // "sound", "picture"
  const char* const* extensions;      // lower case with the dot; ends with nullptr
  const char* extensionExamples;      // ".wav, .mp3, .mid, .ogg, ..."
  const char* formats;                // "WAV, MP3, ... or M4A"
  std::uint64_t maxBytes;
  std::string_view (*format)(std::string_view bytes);  // empty: not of the kind
};

// An icon or a tree picture is a few kilobytes; this leaves room for a photo
// someone uses as one, and keeps every visitor from loading more.
constexpr std::uint64_t kMaxPictureBytes = 8u << 20;

// GIF, PNG, JPEG, WebP, BMP and ICO, the pictures every browser shows from
// an <img>. SVG is not one of them: it is a document that may hold script,
// which runs in the site's own origin when the file is opened by its address.
extern const SiteFileKind kPictureFile;

// The picture format the bytes begin with ("GIF", "PNG", "JPEG", "WebP",
// "BMP", "ICO"); empty when they begin with none. Only the header is looked
// at: nothing is decoded.
std::string_view PictureFormat(std::string_view bytes);

// Whether `name` ends in one of the kind's extensions (letter case ignored)
// with something before it. The copy keeps the source's extension, and a web
// server gives the file the type its extension says: a picture named ".html"
// or ".svg" would be served as a document.
bool HasExtensionOf(const SiteFileKind& kind, const std::string& name);

// Reads the file at `path` (a document's path: native or with backslashes,
// letter case resolved) when it may be copied into the site as `kind`.
// Returns the reason it is refused, empty when `bytes` holds the file.
std::string ReadSiteFile(const SiteFileKind& kind, const std::string& path, std::string& bytes);

// Registers `path` for the copy into the site as a file of `kind` that the
// option named `option` refers to, and returns its output name (empty for an
// empty path). The copy (CopyReferencedFiles) takes the file only when it is
// of every kind it was registered as, and otherwise names the option.
std::string AddSiteFile(OutputContext& context, const SiteFileKind& kind, const std::string& option,
                        const std::string& path);

// The item properties that name icons, by their names in the property list.
enum class ItemIcon { Left, Right };
const char* ItemIconOption(ItemIcon icon);

}  // namespace OutputCreator
