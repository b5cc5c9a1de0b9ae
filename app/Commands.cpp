/*
 * Holds the table that ties keys to commands and the scope through which a window runs them. A key
 * event is reduced to a chord, looked up in the table, and the command found indexes the scope's
 * array of bindings. The handler's answer travels back through Run and HandleKey to tell whether
 * the key was taken.
 */
#include "app/Commands.h"

#include "platform/window/Keys.h"

namespace pw = platform::window;
namespace vk = pw::vk;

namespace {

constexpr unsigned kShift = pw::modifier::kShift;
constexpr unsigned kCtrl = pw::modifier::kControl;
// Event modifiers can also carry held mouse buttons; masking with these three keeps such bits from
// spoiling the exact comparison of chords.
constexpr unsigned kKeyModifiers = pw::modifier::kShift | pw::modifier::kControl | pw::modifier::kAlt;

}  // namespace

const std::vector<CommandInfo>& CommandTable() {
  static const std::vector<CommandInfo> table = {
      {DesignerCommand::Undo, "Undo", {{'Z', kCtrl}}},
      {DesignerCommand::Redo, "Redo", {{'Y', kCtrl}, {'Z', kCtrl | kShift}}},
      {DesignerCommand::Cut, "Cut", {{'X', kCtrl}, {vk::kDelete, kShift}}},
      {DesignerCommand::Copy, "Copy", {{'C', kCtrl}, {vk::kInsert, kCtrl}}},
      {DesignerCommand::Paste, "Paste", {{'V', kCtrl}, {vk::kInsert, kShift}}},
      {DesignerCommand::SelectAll, "Select All", {{'A', kCtrl}}},
      {DesignerCommand::NextTab, "Next Tab", {{vk::kTab, kCtrl}, {vk::kPageDown, kCtrl}}},
      {DesignerCommand::PreviousTab, "Previous Tab", {{vk::kTab, kCtrl | kShift}, {vk::kPageUp, kCtrl}}},
      {DesignerCommand::NextControl, "Next Control", {{vk::kTab, 0}}},
      {DesignerCommand::PreviousControl, "Previous Control", {{vk::kTab, kShift}}},
      {DesignerCommand::NextPane, "Next Pane", {{vk::kF1 + 5, 0}}},
      {DesignerCommand::PreviousPane, "Previous Pane", {{vk::kF1 + 5, kShift}}},
      {DesignerCommand::ActivateDefault, "Default Button", {{vk::kReturn, 0}}},
      {DesignerCommand::Press, "Press Button", {{vk::kSpace, 0}}},
      {DesignerCommand::Dismiss, "Close Dialog", {{vk::kEscape, 0}}},
      {DesignerCommand::InsertItem, "Insert Item", {{vk::kInsert, 0}}},
      {DesignerCommand::RemoveItem, "Remove Item", {{vk::kDelete, 0}}},
      {DesignerCommand::RotateMenu, "Rotate Menu", {{vk::kF1 + 8, 0}}},
      {DesignerCommand::Save, "Save", {}},
      {DesignerCommand::Close, "Close", {}},
  };
  return table;
}

// The enumerator's value is the index, so the rows must stay in the order of the enumeration; a
// row out of place would give another command's name and keys.
const CommandInfo& InfoOf(DesignerCommand command) { return CommandTable()[static_cast<std::size_t>(command)]; }

std::optional<DesignerCommand> CommandForKey(const pw::KeyEvent& event) {
  // Presses made with Alt held come as SysDown. They pass here but match only a chord that lists
  // Alt.
  if (event.action != pw::KeyAction::Down && event.action != pw::KeyAction::SysDown) return std::nullopt;
  const KeyChord pressed{event.vk, event.modifiers & kKeyModifiers};
  for (const CommandInfo& info : CommandTable()) {
    for (const KeyChord& key : info.keys) {
      if (key == pressed) return info.command;
    }
  }
  return std::nullopt;
}

void CommandScope::Bind(DesignerCommand command, Handler handler, Predicate enabled) {
  Binding& b = bindings_[static_cast<std::size_t>(command)];
  // The handler is tested before it is moved from on the next line. Unbinding drops the predicate
  // too.
  b.enabled = handler ? std::move(enabled) : nullptr;
  b.handler = std::move(handler);
}

bool CommandScope::IsBound(DesignerCommand command) const {
  return static_cast<bool>(bindings_[static_cast<std::size_t>(command)].handler);
}

bool CommandScope::IsEnabled(DesignerCommand command) const {
  const Binding& b = bindings_[static_cast<std::size_t>(command)];
  return b.handler && (!b.enabled || b.enabled());
}

bool CommandScope::Run(DesignerCommand command) const {
  // A copy: the handler may bind the command anew while it runs.
  const Handler handler = bindings_[static_cast<std::size_t>(command)].handler;
  // An empty handler stops here with false; calling an empty std::function would throw.
  return handler && handler();
}

bool CommandScope::HandleKey(const pw::KeyEvent& event) const {
  const std::optional<DesignerCommand> command = CommandForKey(event);
  return command && Run(*command);
}
