/*
 * Turns what a person picks in a file dialog into a final path or a refusal. AcceptFileName drives
 * this: it places the name in a folder, lets ExtensionToAdd complete it from the parsed filters,
 * and then checks the result against the file system. Tell puts messages and the overwrite
 * question through the UI service. The order matters, because the checks must see the path with
 * its extension.
 */
#include "platform/window/dialogs/FileDialog.h"

#include <boost/format.hpp>
#include <filesystem>
#include <system_error>

#include "platform/text/Utf8.h"
#include "platform/ui/UiService.h"

namespace platform::window::desktop {
namespace {

namespace fs = std::filesystem;

// Gives at least one part, and keeps empty ones: "a||" yields "a" and two empty parts. The parts
// are views, so the text must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A path ending in a slash has an empty last part, which AcceptFileName refuses.
std::string_view LastPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

ui::Answer Tell(const FileDialogRequest& request, const boost::format& text, ui::Buttons buttons,
                ui::Answer defaultAnswer) {
  ui::MessageBox box;
  box.text = text.str();
  box.caption = request.title.empty() ? DialogTitle(request) : request.title;
  box.buttons = buttons;
  box.icon = ui::Icon::Warning;
  box.defaultAnswer = defaultAnswer;
  return ui::Show(box);
}

// Paths are file-system bytes, as a rule UTF-8; boxes show UTF-8.
std::string Shown(const std::string& path) { return text::RepairUtf8(path); }

}  // namespace

std::vector<FileFilter> ParseFilters(std::string_view filters) {
  std::vector<FileFilter> out;
  const std::vector<std::string_view> fields = Split(filters, '|');
  // Fields are read in pairs, and a last one without a partner is ignored. "A|*.a||" splits into
  // "A", "*.a" and two empty fields, and the empty description ends the list.
  for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
    if (fields[i].empty()) break;
    FileFilter f;
    f.description = std::string(fields[i]);
    for (std::string_view p : Split(fields[i + 1], ';')) {
      p = Trim(p);
      if (!p.empty()) f.patterns.emplace_back(p);
    }
    // ExtensionToAdd takes the first pattern without a check, so a filter without patterns must
    // not get in. Dropped filters do not count in a filter index.
    if (!f.patterns.empty()) out.push_back(std::move(f));
  }
  return out;
}

std::string CaseFoldedGlob(std::string_view pattern) {
  if (pattern == "*.*") return "*";
  std::string out;
  for (char c : pattern) {
    if (IsAsciiLetter(c)) {
      // ASCII letters differ between cases only in bit 0x20: 'G' is 0x47 and 'g' is 0x67.
      const char lower = static_cast<char>(c | 0x20);
      out += '[';
      out += lower;
      out += static_cast<char>(lower & ~0x20);
      out += ']';
    } else if (c == '[') {
      out += "[[]";  // brackets are plain characters in the program's patterns
    } else {
      out += c;
    }
  }
  return out;
}

std::string ExtensionToAdd(const FileDialogRequest& request, std::size_t filterIndex) {
  std::string_view fallback = request.defaultExtension;
  if (!fallback.empty() && fallback.front() == '.') fallback.remove_prefix(1);
  // Without a default extension the filters are not consulted, and the name stays as typed.
  if (fallback.empty()) return {};
  const std::vector<FileFilter> filters = ParseFilters(request.filters);
  // An index past the last filter falls back to the default extension.
  if (filterIndex < filters.size()) {
    const std::string& first = filters[filterIndex].patterns.front();
    // "*.gif" gives "gif" and "*.tar.gz" gives "tar.gz"; "*.*" and "*.htm?" hold a wildcard after
    // the dot and use the default.
    if (first.size() > 2 && first.compare(0, 2, "*.") == 0 && first.find_first_of("*?", 2) == std::string::npos) {
      return first.substr(2);
    }
  }
  return std::string(fallback);
}

// A dot anywhere in the last part counts, so "notes." and ".profile" get nothing added.
bool HasExtension(std::string_view path) { return LastPart(path).find('.') != std::string_view::npos; }

std::string DialogTitle(const FileDialogRequest& request) {
  if (!request.title.empty()) return text::RepairUtf8(request.title);
  return request.mode == FileDialogRequest::Mode::Save ? "Save As" : "Open";
}

std::optional<std::string> AcceptFileName(const FileDialogRequest& request, const std::string& chosen,
                                          std::size_t filterIndex) {
  const std::string_view name = LastPart(chosen);
  // Also refuses an empty choice, which the look at the first character below relies on.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("*?") != std::string_view::npos) {
    return std::nullopt;
  }
  std::string path = chosen;
  if (path.front() != '/' && !request.initialFolder.empty()) {
    path = (fs::path(request.initialFolder) / path).string();
  }
  // A folder is opened, never chosen, also when the extension would make
  // another name of it.
  std::error_code ec;
  if (fs::is_directory(path, ec)) return std::nullopt;
  if (!HasExtension(path)) {
    const std::string ext = ExtensionToAdd(request, filterIndex);
    if (!ext.empty()) path += "." + ext;
  }
  // Looked up after the extension was added, since "cat" may have become "cat.gif". The completed
  // name can be a folder as well, hence the second folder test.
  const fs::file_status status = fs::status(path, ec);
  const bool exists = fs::exists(status);
  if (fs::is_directory(status)) return std::nullopt;

  // A file that must exist needs its folder too, so a missing folder is reported as such and not
  // as a missing file.
  if ((request.flags & (file_flag::kPathMustExist | file_flag::kFileMustExist)) != 0) {
    fs::path folder = fs::path(path).parent_path();
    // A bare name has no parent path and means the working directory.
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec)) {
      Tell(request, boost::format("The folder \"%1%\" cannot be found.\nCheck the path and try again.") %
                        Shown(folder.string()),
           ui::Buttons::Ok, ui::Answer::Ok);
      return std::nullopt;
    }
  }
  if ((request.flags & file_flag::kFileMustExist) != 0 && !exists) {
    Tell(request, boost::format("The file \"%1%\" cannot be found.\nCheck the file name and try again.") % Shown(path),
         ui::Buttons::Ok, ui::Answer::Ok);
    return std::nullopt;
  }
  if (request.mode == FileDialogRequest::Mode::Save && (request.flags & file_flag::kOverwritePrompt) != 0 && exists) {
    const ui::Answer a = Tell(request, boost::format("\"%1%\" already exists.\nDo you want to replace it?") % Shown(path),
                              ui::Buttons::YesNo, ui::Answer::No);
    // Anything but Yes keeps the existing file.
    if (a != ui::Answer::Yes) return std::nullopt;
  }
  return path;
}

}  // namespace platform::window::desktop
