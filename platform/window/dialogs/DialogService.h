// The common dialogs: choosing a file to open or save, a colour and a font.
// Every dialog of the program goes through the current service: headless
// by default (every dialog is cancelled at once), scripted in tests, on the
// screen when the designer runs interactively. Nothing here waits for a
// person unless a screen service was installed.
//
// Texts shown (titles, filter descriptions) are UTF-8, as the program holds
// them; paths are file-system bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/window/Colour.h"
#include "platform/window/Font.h"
#include "platform/window/dialogs/ColourTable.h"
#include "platform/window/WindowHandle.h"

namespace platform::window::desktop {

namespace file_flag {
constexpr unsigned kFileMustExist = 0x1;   // the chosen file must exist
constexpr unsigned kPathMustExist = 0x2;   // the chosen file's folder must exist
constexpr unsigned kOverwritePrompt = 0x4; // saving over an existing file asks first
constexpr unsigned kHideReadOnly = 0x8;    // accepted; there is no read-only box to hide
}  // namespace file_flag

struct FileDialogRequest {
  enum class Mode { Open, Save };
  Mode mode = Mode::Open;
  WindowHandle owner;  // none: the active window
  std::string title;   // empty: "Open" or "Save As"
  // "Description|*.a;*.b|Description|*.c||"
  std::string filters;
  std::string defaultExtension;  // without the dot; empty: none is added
  std::string initialFolder;
  // A name with '*' or '?' only narrows the list and is not offered as a name.
  std::string initialName;
  unsigned flags = 0;
};

struct ColourDialogRequest {
  WindowHandle owner;
  Colour initial;
  bool fullOpen = false;  // open with the colour editor shown
};

// Fonts of the screen with the effects: underline, strike-out and colour.
struct FontDialogRequest {
  WindowHandle owner;
  LogicalFont font;
  Colour colour;
};

struct FontChoice {
  LogicalFont font;
  Colour colour;
};

class DialogService {
 public:
  virtual ~DialogService() = default;
  // The chosen path with the request's rules applied (see FileDialog.h);
  // nothing when cancelled.
  virtual std::optional<std::string> ChooseFile(const FileDialogRequest& request) = 0;
  virtual std::optional<Colour> ChooseColour(const ColourDialogRequest& request, CustomColours& custom) = 0;
  virtual std::optional<FontChoice> ChooseFont(const FontDialogRequest& request) = 0;
};

// Cancels every dialog.
class HeadlessDialogs : public DialogService {
 public:
  std::optional<std::string> ChooseFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<Colour> ChooseColour(const ColourDialogRequest&, CustomColours&) override { return std::nullopt; }
  std::optional<FontChoice> ChooseFont(const FontDialogRequest&) override { return std::nullopt; }
};

// The service in force (a process-wide HeadlessDialogs until one is
// installed).
DialogService& CurrentDialogs();

// Installs a service for the lifetime of the object and restores the
// previous one afterwards. The service must outlive the object.
class ScopedDialogs {
 public:
  explicit ScopedDialogs(DialogService& service);
  ~ScopedDialogs();
  ScopedDialogs(const ScopedDialogs&) = delete;
  ScopedDialogs& operator=(const ScopedDialogs&) = delete;

 private:
  DialogService* previous_;
};

}  // namespace platform::window::desktop
