#include "generator/SchemeGallery.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "document/MenuModel.h"
#include "document/MenuViewState.h"
#include "document/ProgramFolder.h"
#include "generator/GenerationLog.h"
#include "generator/GeneratorUtilities.h"
#include "generator/OutputCreator.h"
#include "platform/fs/Files.h"
#include "platform/text/NoCase.h"
#include "platform/text/Utf8.h"

using platform::text::EqualsNoCase;

namespace {

constexpr char kPersonalGallery[] = "My Gallery.gal";
constexpr char kOthers[] = "Others";

std::string SchemesFile(std::string_view name) { return GetProgramFilePath(JoinPath(SchemesFolderName(), name)); }

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && EqualsNoCase(text.substr(text.size() - end.size()), end);
}

// Every occurrence of every token replaced in one pass over the template, so
// that text put in for one token is never searched for another (a menu's code
// may well hold "(item-name)").
std::string ReplaceTokens(const std::string& text, const std::vector<std::pair<std::string, std::string>>& tokens) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('(', at);
    if (open == std::string::npos) break;
    out.append(text, at, open - at);
    const std::pair<std::string, std::string>* match = nullptr;
    for (const auto& token : tokens) {
      if (text.compare(open, token.first.size(), token.first) == 0) {
        match = &token;
        break;
      }
    }
    if (match != nullptr) {
      out += match->second;
      at = open + match->first.size();
    } else {
      out.push_back('(');
      at = open + 1;
    }
  }
  out.append(text, at, std::string::npos);
  return out;
}

std::string ReadTemplate(const std::string& path) {
  std::string text;
  ReadTextFile(platform::fs::ResolveNoCase(platform::fs::ToNative(path)).string(), text);
  return text;  // a missing template is an empty part
}

enum class EntryKind { kFile, kOthers, kPersonal };

struct GalleryEntry {
  std::string path;  // the gallery file; "Others" for the group of the remaining schemes
  EntryKind kind = EntryKind::kFile;
  bool missing = false;  // the personal gallery has no file yet

  std::string FileName() const { return kind == EntryKind::kOthers ? kOthers : GetFileNamePart(path); }
  std::string Title() const { return kind == EntryKind::kOthers ? kOthers : GetFileTitle(GetFileNamePart(path)); }
};

std::vector<GalleryEntry> GalleryEntries() {
  StringList found;
  ListGalleryFiles(found);
  std::vector<GalleryEntry> entries;
  bool personalFound = false;
  for (std::string& path : found) {
    if (IsPersonalGallery(path)) {
      personalFound = true;  // listed last, below
      continue;
    }
    entries.push_back({std::move(path), EntryKind::kFile, false});
  }
  entries.push_back({kOthers, EntryKind::kOthers, false});
  entries.push_back({SchemesFile(kPersonalGallery), EntryKind::kPersonal, !personalFound});
  return entries;
}

// How an entry of the gallery list appears in the navigation.
enum class NavigationKind { kNone, kName, kLink };

struct PageJob {
  const std::string& templateBase;
  const std::string& outputFolder;
  int columns;
  int spacerHeight;
  std::string extension;
  const std::vector<GalleryEntry>& entries;
  const std::vector<NavigationKind>& navigation;
  std::size_t index;
  const StringList& schemes;
  std::string itemTableTemplate;
  int total;
  int& counter;
  int& samples;  // written so far in the run: the first one brings the shared files
  const GalleryProgress& progress;
  const SchemeLoader& loadScheme;
};

// Writes one gallery page; its file name, or empty when it could not be
// written. `complete` is cleared when a sample menu could not be made whole.
std::string WriteGalleryPage(const PageJob& job, bool& complete) {
  const std::string pageName = std::to_string(job.index) + job.extension;
  const std::string pageTemplate = ReadTemplate(job.templateBase + job.extension);
  const std::string itemTemplate = ReadTemplate(job.templateBase + "-item" + job.extension);
  const std::string navTemplate = ReadTemplate(job.templateBase + "-nav" + job.extension);

  std::string navigation;
  for (std::size_t k = 0; k < job.entries.size(); ++k) {
    if (job.navigation[k] == NavigationKind::kNone) continue;
    const std::string title = job.entries[k].Title();
    const std::string link = job.navigation[k] == NavigationKind::kLink
                                 ? "<a href='" + std::to_string(k) + job.extension + "'>" + title + "</a>"
                                 : title;
    navigation += ReplaceTokens(navTemplate, {{"(gallery-link)", link}, {"(gallery-name)", title}});
  }

  std::string headCode;
  std::string table = job.itemTableTemplate.empty() ? std::string() : ReadTemplate(job.itemTableTemplate);
  const int columns = job.columns;
  std::size_t cells = 0;
  for (std::size_t j = 0; j < job.schemes.size(); ++j) {
    const std::string& scheme = job.schemes[j];
    std::string head;
    std::string code;
    if (!BuildSchemeSample(job.samples == 0, static_cast<int>(j) + 1, job.outputFolder, scheme, head, code,
                           job.loadScheme)) {
      complete = false;
      // Left out of the page; the log names it.
      if (code.empty()) {
        if (job.progress) job.progress(job.counter, job.total);
        ++job.counter;
        continue;
      }
    }
    const std::size_t cell = cells++;
    ++job.samples;
    headCode += head + "\n";
    const std::string link = "OnSchemeSelected ('" + OutputCreator::EscapeHandlerAttribute(scheme) + "')";
    const std::string item =
        ReplaceTokens(itemTemplate, {{"(item-code)", code}, {"(item-name)", scheme}, {"(item-link)", link}});
    const int column = static_cast<int>(cell % static_cast<std::size_t>(columns));
    if (column == 0) table += "<tr>";
    table += "<td>" + item + "</td>";
    if (column == columns - 1) {
      table += "</tr>\n<tr style=\"height:" + std::to_string(job.spacerHeight) + "px\"><td colspan=\"" +
               std::to_string(columns) + "\">&nbsp;</td></tr>\n";
    }
    if (job.progress) job.progress(job.counter, job.total);
    ++job.counter;
    PumpMessages();
  }
  // A last row that the schemes did not fill is closed all the same.
  if (cells % static_cast<std::size_t>(columns) != 0) table += "</tr>\n";

  const std::string page = ReplaceTokens(pageTemplate, {{"(head-code)", headCode},
                                                        {"(navigation-list)", navigation},
                                                        {"(item-table)", table},
                                                        {"(gallery-name)", "Gallery '<b>" + job.entries[job.index].Title() + "</b>'"}});
  const std::string path = JoinPath(job.outputFolder, pageName, PathSeparator::Slash);
  if (!WriteTextFile(path, HtmlToAscii(page))) {
    WriteGenerationLog("Error: could not create " + path);
    return std::string();
  }
  return pageName;
}

// Beside the pages: what the last complete run read and wrote (see
// RunStamp). A file of ours, not a page; a re-run that finds it still true
// has nothing to do.
constexpr char kStampName[] = ".gallery-stamp";

bool IsStampFile(const std::string& name) { return name.rfind(kStampName, 0) == 0; }

std::string IdentityText(const std::string& path) {
  const std::optional<platform::fs::FileIdentity> id = platform::fs::IdentityOf(path);
  if (!id) return "-";
  return std::to_string(id->device) + ':' + std::to_string(id->inode) + ':' + std::to_string(id->size) + ':' +
         std::to_string(id->modifiedNs);
}

// Everything the pages are made from, as one text: the program, the
// templates, the gallery lists and the navigation, and the files of every
// folder a scheme, its pictures or the menus' scripts are read from. Folders
// are compared by their listings (names, sizes, times), so a re-run reads no
// scheme; any change makes the pages again, and unchanged files are kept.
std::string RunStamp(const std::string& templateBase, const std::string& extension, const std::string& outputFolder,
                     int columns, int spacerHeight, const std::string& filter, const std::vector<GalleryEntry>& entries,
                     const std::vector<StringList>& lists, const std::vector<bool>& wanted,
                     const std::vector<NavigationKind>& navigation) {
  std::string stamp = "gallery 1\n" + outputFolder + '\n' + extension + '\n' + std::to_string(columns) + ' ' +
                      std::to_string(spacerHeight) + '\n' + filter + '\n';
  if (const std::optional<std::string> program = platform::fs::ModulePath()) stamp += IdentityText(*program) + '\n';
  for (const std::string& file : {templateBase + extension, templateBase + "-item" + extension,
                                  templateBase + "-nav" + extension, SchemesFile("MyGalleryTemplate.htm")}) {
    stamp += IdentityText(platform::fs::ResolveNoCase(platform::fs::ToNative(file)).string()) + '\n';
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    stamp += entries[i].path + '\t' + std::to_string(static_cast<int>(entries[i].kind)) +
             (entries[i].missing ? "m" : "") + (wanted[i] ? "w" : "") +
             std::to_string(static_cast<int>(navigation[i])) + '\n';
    for (const std::string& scheme : lists[i]) stamp += '\t' + scheme + '\n';
  }
  std::vector<std::string> folders;
  for (const std::string& folder : {GetUserProgramFolder(), GetProgramPath(), GetModuleDirectory()}) {
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) {
      folders.push_back(folder);
    }
  }
  for (const std::string& folder : folders) {
    const platform::fs::Path base = platform::fs::ToNative(folder);
    stamp += folder + '\n';
    stamp += platform::fs::FolderStamp(platform::fs::ResolveNoCase(base / SchemesFolderName()), false) + '\n';
    stamp += platform::fs::FolderStamp(platform::fs::ResolveNoCase(base / GraphicsFolderName()), true) + '\n';
  }
  const platform::fs::Path own = platform::fs::ToNative(GetModuleDirectory());
  for (const char* part : {"extensions", "scripts", "Assistant"}) {
    stamp += platform::fs::FolderStamp(platform::fs::ResolveNoCase(own / part), true) + '\n';
  }
  return stamp;
}

// What the output folder holds, the stamp file aside.
std::string OutputStamp(const std::string& outputFolder) {
  return platform::fs::FolderStamp(platform::fs::ToNative(outputFolder), true, IsStampFile);
}

// The stamp file's text: the run's stamp, the output folder's, then the
// pages written, one a line.
std::string StampText(const std::string& run, const std::string& output, const StringList& pages) {
  std::string text = std::to_string(run.size()) + '\n' + run + output + '\n';
  for (const std::string& page : pages) text += page + '\n';
  return text;
}

// The pages of the last run when it read what `run` says and the output
// folder is as it left it. The file is anyone's who may write the folder:
// anything in it but plain page names only makes the pages again.
std::optional<StringList> PagesStillTrue(const std::string& outputFolder, const std::string& run) {
  constexpr std::uint64_t kMaxStampBytes = 64u << 20;
  std::string text;
  try {
    text = platform::fs::ReadRegularFile(platform::fs::ToNative(outputFolder) / kStampName, kMaxStampBytes,
                                         platform::fs::FinalLink::Refuse);
  } catch (const platform::fs::Error&) {
    return std::nullopt;
  }
  const std::size_t newline = text.find('\n');
  if (newline == std::string::npos || text.compare(0, newline, std::to_string(run.size())) != 0 ||
      text.compare(newline + 1, run.size(), run) != 0) {
    return std::nullopt;
  }
  std::size_t at = newline + 1 + run.size();
  std::size_t end = text.find('\n', at);
  if (end == std::string::npos || text.compare(at, end - at, OutputStamp(outputFolder)) != 0) return std::nullopt;
  StringList pages;
  for (at = end + 1; at < text.size(); at = end + 1) {
    end = text.find('\n', at);
    if (end == std::string::npos) return std::nullopt;
    pages.push_back(text.substr(at, end - at));
    if (!IsPlainFileName(pages.back())) return std::nullopt;
  }
  return pages;
}

}  // namespace

StringList SplitGalleryLines(std::string_view text) {
  StringList lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = platform::text::TrimBlanks(text.substr(start, end - start));
    start = end + 1;
    if (!line.empty()) lines.emplace_back(line);
  }
  return lines;
}

bool ReadGalleryList(const std::string& name, StringList& list) {
  list.clear();
  std::string text;
  if (!IsPlainFileName(name) || !ReadTextFile(SchemesFile(name), text)) return false;
  for (std::string& scheme : SplitGalleryLines(platform::text::DecodeUnmarkedText(text))) {
    // The scheme loader adds the extension itself.
    if (EndsWithNoCase(scheme, ".kvs")) scheme.resize(scheme.size() - 4);
    if (!IsPlainFileName(scheme) || scheme.find("..") != std::string::npos) {
      WriteGenerationLog("Error: Skipping scheme \"" + scheme + "\" of gallery " + name +
                         ": the name leads out of the schemes folder");
      continue;
    }
    list.push_back(std::move(scheme));
  }
  return true;
}

void ListGalleryFiles(StringList& list) {
  // Gallery files may lie in the user's own folder, the program folder and
  // the program's own folder, as every file of the program may: all count,
  // the first of a name (ignoring case) standing for it.
  std::vector<std::string> folders;
  for (const std::string& folder : {GetUserProgramFolder(), GetProgramPath(), GetModuleDirectory()}) {
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  std::map<std::string, std::string> byName;
  for (const std::string& folder : folders) {
    StringList found;
    FindFiles(platform::fs::ResolveNoCase(platform::fs::ToNative(JoinPath(folder, SchemesFolderName()))).string(),
              "*.gal", found, false);
    for (std::string& path : found) {
      std::string key = GetFileNamePart(path);
      for (char& c : key) c = platform::text::FoldAscii(c);
      byName.emplace(std::move(key), std::move(path));
    }
  }
  for (auto& [name, path] : byName) list.push_back(std::move(path));
}

bool BuildSchemeSample(bool firstMenu, int objectNumber, const std::string& outputFolder,
                       const std::string& schemeName, std::string& headCode, std::string& menuCode,
                       const SchemeLoader& loadScheme) {
  MenuModel model;
  model.Reset();
  MenuViewState view;
  model.AddSampleItems(false, nullptr, &view);
  // A scheme that cannot be loaded gets no sample: drawn in the default look
  // under its name it would show what the scheme is not.
  if (!(loadScheme && loadScheme(schemeName, model))) {
    WriteGenerationLog("Error: could not load scheme " + schemeName);
    return false;
  }
  MenuSettings& s = model.settings;
  model.siteTools.siteOutputDir = outputFolder;
  s.outputDir = outputFolder;
  s.scriptFolderUpload = outputFolder;
  s.imageFolderUpload = outputFolder;
  s.includeKind = kIncludeNone;
  s.separateScript = 0;
  s.outputFileName = schemeName + ".htm";
  s.popupScrollbar = 0;
  if (objectNumber > 0) {
    s.optimizeScript = 0;
    s.multipleObjects = 1;
    s.objectNumber = objectNumber;
  }
  return OutputCreator::WriteMenuOutput(false, true, firstMenu, model, headCode, menuCode);
}

bool WriteGalleryPages(const std::string& templateBase, const std::string& outputFolder, int columns,
                       int spacerHeight, const std::string& pageExtension, StringList& pages,
                       const GalleryProgress& progress, const std::string& galleryName,
                       const SchemeLoader& loadScheme, bool* everyPageWritten) {
  if (everyPageWritten != nullptr) *everyPageWritten = false;
  if (columns < 1) return true;
  const std::vector<GalleryEntry> entries = GalleryEntries();
  // The scheme lists first, so that the progress knows the total. Nothing
  // fills the "Others" group yet: it holds the schemes that no gallery names.
  StringList others;
  std::vector<StringList> lists(entries.size());
  std::vector<bool> wanted(entries.size(), false);
  // A filter names a gallery file, with or without its folder.
  const std::string filter = GetFileNamePart(galleryName);
  int total = 0;
  bool matched = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const GalleryEntry& entry = entries[i];
    if (entry.kind == EntryKind::kOthers) {
      lists[i] = others;
    } else {
      ReadGalleryList(entry.FileName(), lists[i]);
    }
    for (const std::string& scheme : lists[i]) {
      others.erase(std::remove_if(others.begin(), others.end(),
                                  [&scheme](const std::string& other) { return EqualsNoCase(other, scheme); }),
                   others.end());
    }
    const bool named = !filter.empty() && EqualsNoCase(entry.FileName(), filter);
    matched = matched || named;
    wanted[i] = (!lists[i].empty() || entry.kind == EntryKind::kPersonal) && (filter.empty() || named);
    if (wanted[i]) total += static_cast<int>(lists[i].size());
  }
  // A gallery asked for by name that gets no page is told, not passed over.
  if (!filter.empty() && std::find(wanted.begin(), wanted.end(), true) == wanted.end()) {
    WriteGenerationLog("Error: " + std::string(matched ? "the gallery \"" + filter + "\" names no scheme"
                                                       : "there is no gallery \"" + filter + "\""));
    return false;
  }

  const std::string extension = pageExtension.empty() ? std::string(".htm") : pageExtension;
  // The navigation links only pages that exist: those of this run, and with
  // a filter those an earlier run wrote. A gallery without schemes has no
  // page and is left out; one whose page was never written shows its name.
  std::vector<NavigationKind> navigation(entries.size(), NavigationKind::kNone);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (lists[i].empty() && entries[i].kind != EntryKind::kPersonal) continue;
    const bool exists = wanted[i] || FileExists(JoinPath(outputFolder, std::to_string(i) + extension, PathSeparator::Slash));
    navigation[i] = exists ? NavigationKind::kLink : NavigationKind::kName;
  }

  // Nothing read changed and the pages are as the last complete run left
  // them: that run's pages stand.
  const std::string run = RunStamp(templateBase, extension, outputFolder, columns, spacerHeight, filter, entries, lists,
                                   wanted, navigation);
  if (std::optional<StringList> done = PagesStillTrue(outputFolder, run)) {
    pages.insert(pages.end(), done->begin(), done->end());
    if (everyPageWritten != nullptr) *everyPageWritten = true;
    return true;
  }
  const platform::fs::Path stampPath = platform::fs::ToNative(outputFolder) / kStampName;
  std::error_code ec;
  std::filesystem::remove(stampPath, ec);

  // A file whose bytes stay the same is left as it is: a run after one
  // scheme changed touches only what shows that scheme.
  const platform::fs::UnchangedFilesKept kept;
  const std::size_t firstPage = pages.size();
  bool ok = true;
  bool written = true;
  int counter = 0;
  int samples = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!wanted[i]) continue;
    const std::string itemTable =
        entries[i].kind == EntryKind::kPersonal && entries[i].missing ? SchemesFile("MyGalleryTemplate.htm") : "";
    bool complete = true;
    const std::string page = WriteGalleryPage({templateBase, outputFolder, columns, spacerHeight, extension, entries,
                                               navigation, i, lists[i], itemTable, total, counter, samples, progress,
                                               loadScheme},
                                              complete);
    if (page.empty()) {
      ok = false;
      written = false;
    } else {
      pages.push_back(page);
      // A page is written even when a sample could not be made, but the
      // run is no success.
      ok = ok && complete;
    }
  }
  if (everyPageWritten != nullptr) *everyPageWritten = written;
  if (ok) {
    // Without the stamp the next run only makes the pages again.
    const StringList made(pages.begin() + static_cast<std::ptrdiff_t>(firstPage), pages.end());
    try {
      platform::fs::WriteFileAtomic(stampPath, StampText(run, OutputStamp(outputFolder), made));
    } catch (const platform::fs::Error&) {
    }
  }
  return ok;
}

bool IsPersonalGallery(const std::string& name) { return EqualsNoCase(GetFileNamePart(name), kPersonalGallery); }

bool BuildSchemeGallery(const std::string& galleryName, const SchemeLoader& loadScheme, GalleryBuild* build) {
  // Templates may come from the program's own folder; the pages are written
  // where this user may write.
  const std::string templateBase = JoinPath(GetProgramFilePath("Assistant"), "gallery", PathSeparator::Slash);
  const std::string outputFolder = platform::fs::ResolveNoCaseForWrite(
      platform::fs::ToNative(JoinPath(GetWritableProgramFolder(), "Gallery", PathSeparator::Slash))).string();
  if (build != nullptr) *build = GalleryBuild{outputFolder, false};
  if (!CreateFolderPath(outputFolder)) {
    WriteGenerationLog("Error: could not create " + outputFolder);
    return false;
  }
  StringList pages;
  const platform::fs::GeneratedFiles generated;
  return WriteGalleryPages(templateBase, outputFolder, 1, 20, std::string(), pages, GalleryProgress(), galleryName,
                           loadScheme, build != nullptr ? &build->everyPageWritten : nullptr);
}
