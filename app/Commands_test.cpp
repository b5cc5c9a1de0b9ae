#include "app/Commands.h"

#include <gtest/gtest.h>

#include "platform/window/Keys.h"

namespace pw = platform::window;
namespace vk = pw::vk;

namespace {

pw::KeyEvent Press(int key, unsigned modifiers, pw::KeyAction action = pw::KeyAction::Down) {
  pw::KeyEvent e;
  e.action = action;
  e.vk = key;
  e.modifiers = modifiers;
  return e;
}

constexpr unsigned kShift = pw::modifier::kShift;
constexpr unsigned kCtrl = pw::modifier::kControl;

}  // namespace

TEST(CommandsTest, EveryCommandIsListedInItsPlaceAndNoKeyRunsTwoCommands) {
  const std::vector<CommandInfo>& table = CommandTable();
  ASSERT_EQ(table.size(), static_cast<std::size_t>(kCommandCount));
  std::vector<KeyChord> seen;
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(table[i].command), i) << table[i].name;
    for (const KeyChord& key : table[i].keys) {
      for (const KeyChord& other : seen) EXPECT_FALSE(key == other) << table[i].name;
      seen.push_back(key);
    }
  }
}

TEST(CommandsTest, KeysFindTheirCommandWithExactlyTheirModifiers) {
  struct Case {
    int key;
    unsigned modifiers;
    std::optional<Command> want;
  };
  for (const Case& c : {
           Case{'Z', kCtrl, Command::Undo},
           Case{'Z', kCtrl | kShift, Command::Redo},
           Case{'Y', kCtrl, Command::Redo},
           Case{'Z', 0, std::nullopt},  // typing a letter stays typing
           Case{'C', kCtrl, Command::Copy},
           Case{vk::kInsert, kShift, Command::Paste},
           Case{vk::kInsert, 0, Command::InsertItem},
           Case{vk::kTab, 0, Command::NextControl},
           Case{vk::kTab, kShift, Command::PreviousControl},
           Case{vk::kTab, kCtrl, Command::NextTab},
           Case{vk::kTab, kCtrl | kShift, Command::PreviousTab},
           Case{vk::kPageDown, kCtrl, Command::NextTab},
           Case{vk::kPageUp, kCtrl, Command::PreviousTab},
           Case{vk::kPageDown, 0, std::nullopt},
           Case{vk::kF1 + 5, 0, Command::NextPane},
           Case{vk::kF1 + 5, kShift, Command::PreviousPane},
           Case{vk::kEscape, 0, Command::Dismiss},
           Case{vk::kReturn, 0, Command::ActivateDefault},
           Case{vk::kReturn, kCtrl, std::nullopt},
       }) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(CommandForKey(Press(c.key, c.modifiers)), c.want);
  }
  // Held mouse buttons do not change the key; releases and characters are
  // no commands.
  EXPECT_EQ(CommandForKey(Press('Z', kCtrl | pw::modifier::kLeftButton)), Command::Undo);
  EXPECT_EQ(CommandForKey(Press('Z', kCtrl, pw::KeyAction::Up)), std::nullopt);
  EXPECT_EQ(CommandForKey(Press('Z', kCtrl, pw::KeyAction::Char)), std::nullopt);
}

TEST(CommandsTest, AScopeTakesAKeyOnlyWhenItsHandlerActs) {
  CommandScope scope;
  EXPECT_FALSE(scope.HandleKey(Press('Z', kCtrl)));
  int undone = 0;
  bool acts = false;
  scope.Bind(Command::Undo, [&] {
    ++undone;
    return acts;
  });
  EXPECT_FALSE(scope.HandleKey(Press('Z', kCtrl)));
  acts = true;
  EXPECT_TRUE(scope.HandleKey(Press('Z', kCtrl)));
  EXPECT_TRUE(scope.Run(Command::Undo));
  EXPECT_EQ(undone, 3);
  EXPECT_FALSE(scope.HandleKey(Press('Y', kCtrl)));
  scope.Bind(Command::Undo, nullptr);
  EXPECT_FALSE(scope.IsBound(Command::Undo));
  EXPECT_FALSE(scope.Run(Command::Undo));
}
