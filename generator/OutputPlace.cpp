#include "generator/OutputPlace.h"

#include <boost/format.hpp>
#include <filesystem>

#include "document/MenuModel.h"
#include "generator/GeneratorUtilities.h"
#include "platform/fs/Files.h"
#include "platform/fs/Locations.h"
#include "platform/text/NoCase.h"

namespace stdfs = std::filesystem;

namespace OutputPlace {
namespace {

constexpr const char* kPageExtensions[] = {"htm",  "html", "xhtml", "shtml", "shtm",  "stm", "php",
                                           "php3", "php4", "php5",  "phtml", "asp",   "aspx", "jsp",
                                           "jspx", "cfm",  "cfml"};

// The path as it stands, links followed as far as they exist.
stdfs::path Resolved(const stdfs::path& path) {
  std::error_code ec;
  stdfs::path absolute = stdfs::absolute(path, ec);
  if (ec) absolute = path;
  stdfs::path resolved = stdfs::weakly_canonical(absolute, ec);
  return (ec ? absolute : resolved).lexically_normal();
}

// `path` relative to `base` when it lies inside it (itself: "."); empty otherwise.
stdfs::path Below(const stdfs::path& path, const stdfs::path& base) {
  const stdfs::path rel = path.lexically_relative(base);
  if (rel.empty() || *rel.begin() == "..") return {};
  return rel;
}

std::string TextWithoutTrailingSlash(stdfs::path p) {
  std::string s = p.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool ContainsNoCase(std::string_view text, std::string_view needle) {
  if (needle.size() > text.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (text[i] != '<') continue;
    if (platform::text::EqualsNoCase(text.substr(i, needle.size()), needle)) return true;
  }
  return false;
}

}  // namespace

bool IsWebPageName(std::string_view name) {
  if (!IsPlainFileName(name) || name.front() == '.') return false;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = name.substr(dot + 1);
  for (const char* known : kPageExtensions) {
    if (platform::text::EqualsNoCase(extension, known)) return true;
  }
  return false;
}

bool IsHtmlPage(std::string_view path, std::string_view text) {
  if (!IsWebPageName(GetFileNamePart(path))) return false;
  if (text.find('\0') != std::string_view::npos) return false;
  for (std::string_view tag : {"<html", "<head", "<body", "<!doctype html"}) {
    if (ContainsNoCase(text, tag)) return true;
  }
  return false;
}

std::optional<std::string> HiddenHomeFolderOf(const std::string& folder) {
  if (folder.empty()) return std::nullopt;
  const stdfs::path where = Resolved(platform::fs::ToNative(folder));
  const stdfs::path home = platform::fs::HomeFolder();
  for (const stdfs::path& base : {home.lexically_normal(), Resolved(home)}) {
    const stdfs::path rel = Below(where, base);
    if (rel.empty() || rel == ".") continue;
    const std::string first = rel.begin()->string();
    if (first.size() > 1 && first[0] == '.') return TextWithoutTrailingSlash(base / first);
  }
  // Where the desktop keeps its settings also when they are not below home.
  for (const stdfs::path& settings : {platform::fs::ConfigHome(), platform::fs::DataHome()}) {
    for (const stdfs::path& base : {settings.lexically_normal(), Resolved(settings)}) {
      if (!Below(where, base).empty()) return TextWithoutTrailingSlash(base);
    }
  }
  return std::nullopt;
}

std::string FromDocumentFolder(const std::string& folder, const std::string& documentFolder) {
  if (folder.empty() || folder.front() == '/' || documentFolder.empty()) return folder;
  return TextWithoutTrailingSlash(stdfs::path(documentFolder) / platform::fs::ToNative(folder));
}

std::optional<std::string> Refusal(const MenuSettings& s, NamedBy outputNamedBy) {
  const auto hidden = [](const std::string& folder, const char* option) -> std::optional<std::string> {
    const std::optional<std::string> inside = HiddenHomeFolderOf(folder);
    if (!inside) return std::nullopt;
    return (boost::format("The menu names the folder \"%1%\" (%2%), which lies in \"%3%\", where programs keep "
                          "their settings; a menu is never written there. Nothing was written.") %
            folder % option % *inside)
        .str();
  };
  // A page of the temporary-output mode is made in a folder of its own and
  // removed with it.
  if (outputNamedBy == NamedBy::Document && s.outputDirEmpty == 0) {
    if (!IsWebPageName(s.outputFileName)) {
      return (boost::format("The menu names its page \"%1%\" (OutputName), which is no web page's name: a page "
                            "ends in .htm, .html, .shtml, .php, .asp, .aspx, .jsp or .cfm and does not begin with "
                            "a dot. Nothing was written.") %
              s.outputFileName)
          .str();
    }
    if (auto refused = hidden(s.outputDir, "OutputDir")) return refused;
  }
  return hidden(s.scriptFolderUpload, "ScriptFolderUpload");
}

std::string WrittenFolder(const MenuSettings& s, const std::string& documentFolder) {
  const std::string folder = s.outputDirEmpty == 0 ? s.outputDir : s.scriptFolderUpload;
  if (folder.empty()) return std::string();
  return TextWithoutTrailingSlash(Resolved(platform::fs::ToNative(FromDocumentFolder(folder, documentFolder))));
}

std::vector<std::string> FoldersOutside(const MenuSettings& s, const std::string& documentFolder,
                                        NamedBy outputNamedBy) {
  std::vector<std::string> outside;
  const stdfs::path own = documentFolder.empty() ? stdfs::path() : Resolved(platform::fs::ToNative(documentFolder));
  const std::string page = outputNamedBy == NamedBy::Document && s.outputDirEmpty == 0 ? s.outputDir : std::string();
  for (const std::string& named : {page, s.scriptFolderUpload}) {
    if (named.empty()) continue;
    const stdfs::path folder = Resolved(platform::fs::ToNative(FromDocumentFolder(named, documentFolder)));
    if (!own.empty() && !Below(folder, own).empty()) continue;
    const std::string text = TextWithoutTrailingSlash(folder);
    if (outside.empty() || outside.front() != text) outside.push_back(text);
  }
  return outside;
}

DocumentFolders::DocumentFolders(MenuModel& model, const std::string& documentFolder)
    : model_(model),
      outputDir_(model.settings.outputDir),
      siteOutputDir_(model.siteTools.siteOutputDir),
      scriptFolderUpload_(model.settings.scriptFolderUpload),
      imageFolderUpload_(model.settings.imageFolderUpload) {
  MenuSettings& s = model.settings;
  s.outputDir = FromDocumentFolder(s.outputDir, documentFolder);
  model.siteTools.siteOutputDir = FromDocumentFolder(model.siteTools.siteOutputDir, documentFolder);
  s.scriptFolderUpload = FromDocumentFolder(s.scriptFolderUpload, documentFolder);
  s.imageFolderUpload = FromDocumentFolder(s.imageFolderUpload, documentFolder);
}

DocumentFolders::~DocumentFolders() {
  MenuSettings& s = model_.settings;
  s.outputDir = outputDir_;
  model_.siteTools.siteOutputDir = siteOutputDir_;
  s.scriptFolderUpload = scriptFolderUpload_;
  s.imageFolderUpload = imageFolderUpload_;
}

}  // namespace OutputPlace
