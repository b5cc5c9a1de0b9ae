#include "app/Commands.h"

#include "platform/window/Keys.h"

namespace pw = platform::window;
namespace vk = pw::vk;

namespace {

constexpr unsigned kShift = pw::modifier::kShift;
constexpr unsigned kCtrl = pw::modifier::kControl;
constexpr unsigned kKeyModifiers = pw::modifier::kShift | pw::modifier::kControl | pw::modifier::kAlt;

}  // namespace

const std::vector<CommandInfo>& CommandTable() {
  static const std::vector<CommandInfo> table = {
      {Command::Undo, "Undo", {{'Z', kCtrl}}},
      {Command::Redo, "Redo", {{'Y', kCtrl}, {'Z', kCtrl | kShift}}},
      {Command::Cut, "Cut", {{'X', kCtrl}, {vk::kDelete, kShift}}},
      {Command::Copy, "Copy", {{'C', kCtrl}, {vk::kInsert, kCtrl}}},
      {Command::Paste, "Paste", {{'V', kCtrl}, {vk::kInsert, kShift}}},
      {Command::SelectAll, "Select All", {{'A', kCtrl}}},
      {Command::NextTab, "Next Tab", {{vk::kTab, kCtrl}, {vk::kPageDown, kCtrl}}},
      {Command::PreviousTab, "Previous Tab", {{vk::kTab, kCtrl | kShift}, {vk::kPageUp, kCtrl}}},
      {Command::NextControl, "Next Control", {{vk::kTab, 0}}},
      {Command::PreviousControl, "Previous Control", {{vk::kTab, kShift}}},
      {Command::NextPane, "Next Pane", {{vk::kF1 + 5, 0}}},
      {Command::PreviousPane, "Previous Pane", {{vk::kF1 + 5, kShift}}},
      {Command::ActivateDefault, "Default Button", {{vk::kReturn, 0}}},
      {Command::Press, "Press Button", {{vk::kSpace, 0}}},
      {Command::Dismiss, "Close Dialog", {{vk::kEscape, 0}}},
      {Command::InsertItem, "Insert Item", {{vk::kInsert, 0}}},
      {Command::RemoveItem, "Remove Item", {{vk::kDelete, 0}}},
      {Command::RotateMenu, "Rotate Menu", {{vk::kF1 + 8, 0}}},
      {Command::Save, "Save", {}},
      {Command::Close, "Close", {}},
  };
  return table;
}

const CommandInfo& InfoOf(Command command) { return CommandTable()[static_cast<std::size_t>(command)]; }

std::optional<Command> CommandForKey(const pw::KeyEvent& event) {
  if (event.action != pw::KeyAction::Down && event.action != pw::KeyAction::SysDown) return std::nullopt;
  const KeyChord pressed{event.vk, event.modifiers & kKeyModifiers};
  for (const CommandInfo& info : CommandTable()) {
    for (const KeyChord& key : info.keys) {
      if (key == pressed) return info.command;
    }
  }
  return std::nullopt;
}

void CommandScope::Bind(Command command, Handler handler) {
  handlers_[static_cast<std::size_t>(command)] = std::move(handler);
}

bool CommandScope::IsBound(Command command) const {
  return static_cast<bool>(handlers_[static_cast<std::size_t>(command)]);
}

bool CommandScope::Run(Command command) const {
  const Handler& handler = handlers_[static_cast<std::size_t>(command)];
  return handler && handler();
}

bool CommandScope::HandleKey(const pw::KeyEvent& event) const {
  const std::optional<Command> command = CommandForKey(event);
  return command && Run(*command);
}
