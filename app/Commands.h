// The designer's commands, each named once with the keys that run it. Key
// handlers never read these keys themselves: a window keeps a CommandScope,
// binds the commands it carries out, and hands it every key on its way to
// the focus (Window::PreTranslate); menus and buttons run the same commands
// by their names. A key that stands for no command, or for one the scope
// does not carry out, goes on to the window that has the focus.
//
// Alt with a letter is no command of this table: it is the access key of
// the page element marked with that letter (the "accesskey" attribute,
// shown underlined).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "platform/window/Events.h"

enum class DesignerCommand {
  Undo,
  Redo,
  Cut,
  Copy,
  Paste,
  SelectAll,
  NextTab,
  PreviousTab,
  NextControl,
  PreviousControl,
  NextPane,
  PreviousPane,
  // Enter: the default button of the window.
  ActivateDefault,
  // Space: the button that has the focus.
  Press,
  // Escape: closes a dialog as its cancel button does.
  Dismiss,
  InsertItem,
  RemoveItem,
  RotateMenu,
  // Without keys: the close button, the window manager's close, and the
  // question that offers to save.
  Save,
  Close,
};

constexpr int kDesignerCommandCount = static_cast<int>(DesignerCommand::Close) + 1;

// A key with exactly these modifiers held (namespace platform::window::modifier:
// Shift, Control, Alt).
struct KeyChord {
  int vk = 0;
  unsigned modifiers = 0;

  friend bool operator==(const KeyChord& a, const KeyChord& b) {
    return a.vk == b.vk && a.modifiers == b.modifiers;
  }
};

struct CommandInfo {
  DesignerCommand command;
  const char* name;  // as menus and the help show it
  std::vector<KeyChord> keys;
};

// Every command, in the order of the enumeration.
const std::vector<CommandInfo>& CommandTable();
const CommandInfo& InfoOf(DesignerCommand command);
// The command a key press stands for (key-down events only, Alt held or
// not); nothing for other keys and for key releases and characters.
std::optional<DesignerCommand> CommandForKey(const platform::window::KeyEvent& event);

// What one window carries out. A handler answers whether it acted; one
// that did not leaves the key to the window with the focus.
class CommandScope {
 public:
  using Handler = std::function<bool()>;
  using Predicate = std::function<bool()>;

  // Replaces what was bound to the command; an empty handler unbinds it.
  // `enabled` says whether the command can act now (menus grey it out
  // otherwise); without it a bound command always can.
  void Bind(DesignerCommand command, Handler handler, Predicate enabled = nullptr);
  bool IsBound(DesignerCommand command) const;
  bool IsEnabled(DesignerCommand command) const;
  // False when nothing is bound or the handler did not act.
  bool Run(DesignerCommand command) const;
  // Runs the command of a key press; true when it acted (the key is taken).
  bool HandleKey(const platform::window::KeyEvent& event) const;

 private:
  struct Binding {
    Handler handler;
    Predicate enabled;
  };
  std::array<Binding, kDesignerCommandCount> bindings_;
};
