// Where a menu's files go and how the page refers to them; item links and
// the marker image of captions.
#include "document/MenuSettings.h"
#include "generator/GeneratorUtilities.h"
#include "generator/OutputCreator.h"

namespace {

std::string SubfolderName(const MenuSettings& s) { return "twsmenu-" + GetFileTitle(s.outputFileName); }

std::string MenuFolder(const OutputContext& context, const MenuSettings& s, const std::string& upload) {
  std::string folder;
  if (context.preview) return context.outputFolder;
  if (s.outputDirEmpty != 0) {
    // Without an output folder the files go where the host put the menu's
    // files: "kv-scripts" alone would be a folder of whatever the current
    // directory happens to be.
    folder = context.outputFolder.empty() ? upload : JoinPath(context.outputFolder, "kv-scripts", PathSeparator::Slash);
  } else {
    folder = upload;
  }
  if (folder.empty()) folder = context.outputFolder;
  if (s.includeKind == kIncludeSubfolder && !folder.empty()) {
    folder = JoinPath(folder, SubfolderName(s), PathSeparator::Slash);
  }
  return folder;
}

}  // namespace

namespace OutputCreator {

std::string SafeFolderUrl(std::string_view typed) {
  static constexpr std::string_view kUnsafe = " \"'()<>`";
  std::string url;
  url.reserve(typed.size());
  for (const char c : typed) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      url += '/';
    } else if (byte < 0x20 || byte == 0x7F || kUnsafe.find(c) != std::string_view::npos) {
      AppendPercentEscaped(url, byte);
    } else {
      url += c;
    }
  }
  return url;
}

}  // namespace OutputCreator

namespace {

std::string MenuFolderUrl(const OutputContext& context, const MenuSettings& s, const std::string& configured) {
  std::string url;
  if (context.preview || configured.empty()) {
    url = ".";
  } else {
    url = OutputCreator::SafeFolderUrl(configured);
    if (url.back() == '/') url.pop_back();
  }
  if (s.includeKind == kIncludeSubfolder) url = JoinPath(url, UrlPathSegment(SubfolderName(s)), PathSeparator::Slash);
  return url;
}

}  // namespace

namespace OutputCreator {

std::string GetScriptFolder(const OutputContext& context, const MenuSettings& settings) {
  return MenuFolder(context, settings, settings.scriptFolderUpload);
}

std::string GetImageFolder(const OutputContext& context, const MenuSettings& settings) {
  return MenuFolder(context, settings, settings.imageFolderUpload);
}

std::string GetScriptFolderUrl(const OutputContext& context, const MenuSettings& settings) {
  return MenuFolderUrl(context, settings, settings.scriptFolderHtml);
}

std::string GetImageFolderUrl(const OutputContext& context, const MenuSettings& settings) {
  return MenuFolderUrl(context, settings, settings.imageFolderHtml);
}

std::string GetItemLink(const MenuSettings& settings, std::string_view link) {
  const std::string& prefix = settings.relativePathPrefix;
  // "#" is the export's link of an item that has none: it stays as it is.
  if (!prefix.empty() && !link.empty() && link != "#" && settings.trackPath != 0 && !IsAbsoluteUrl(link) &&
      link.find(prefix) == std::string_view::npos) {
    return JoinPath(prefix, link, PathSeparator::Slash);
  }
  return std::string(link);
}

std::string GetItemLink(const MenuSettings& settings, const OutputItem& item) {
  return GetItemLink(settings, item.link);
}

std::string ExtractImageSource(std::string& text, bool cut) {
  static const std::string kMarker = "<img name='kvimg' src='";
  const std::size_t start = text.find(kMarker);
  if (start == std::string::npos) return std::string();
  const std::size_t from = start + kMarker.size();
  const std::size_t end = text.find('\'', from);
  if (end == std::string::npos) return std::string();
  std::string source = text.substr(from, end - from);
  if (cut) text.erase(start);
  return source;
}

}  // namespace OutputCreator
