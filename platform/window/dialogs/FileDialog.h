// The rules every file dialog follows, whoever shows it: the filter string
// read into filters, the default extension, and the checks on the chosen
// name (the file or its folder must exist, saving over a file asks first).
// A refused name is explained through the UI service, and the dialog stays
// open for another choice.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/dialogs/DialogService.h"

namespace platform::window::desktop {

struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;  // "*.gif"; never empty

  friend bool operator==(const FileFilter& a, const FileFilter& b) {
    return a.description == b.description && a.patterns == b.patterns;
  }
};

// "Description|*.a;*.b|Description|*.c||": pairs of a description and
// patterns separated by ';'. An empty description ends the list; a
// description without patterns is dropped; blanks around patterns are
// ignored.
std::vector<FileFilter> ParseFilters(std::string_view filters);

// A pattern as a glob that matches names whatever their case, the way the
// program's patterns were always matched: "*.gif" -> "*.[gG][iI][fF]";
// "*.*" matches every name, also one without a dot.
std::string CaseFoldedGlob(std::string_view pattern);

// The extension a name without one gets: the one the chosen filter names
// when its first pattern is a plain "*.ext", else the request's default;
// empty when the request has no default extension.
std::string ExtensionToAdd(const FileDialogRequest& request, std::size_t filterIndex);

// Whether the last part of a path has an extension.
bool HasExtension(std::string_view path);

// The final path for a name chosen in the dialog of `request` with the
// filter `filterIndex` selected: relative names are taken in the initial
// folder, the extension is added, then the checks of the request's flags
// run. Nothing when the name is refused (a folder, a missing file or
// folder, or a file the person would not replace); the reason has been
// shown through platform::ui.
std::optional<std::string> AcceptFileName(const FileDialogRequest& request, const std::string& chosen,
                                          std::size_t filterIndex);

// The title as UTF-8, for the screen: "Open" or "Save As" when the request
// has none.
std::string DialogTitle(const FileDialogRequest& request);

}  // namespace platform::window::desktop
