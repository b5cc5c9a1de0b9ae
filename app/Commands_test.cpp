/*
 * Checks the command table for order and clashing keys, the lookup from key events to commands,
 * and the way a scope's handlers and predicates decide its answers. Key events are built by hand,
 * so no window is needed.
 */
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

// InfoOf indexes the table by the enumerator's value, so each row must sit at its own index.
// Chords must be unique because the lookup stops at the first match and a later duplicate could
// never run.
TEST(CommandsTest, EveryCommandIsListedInItsPlaceAndNoKeyRunsTwoCommands) {
  const std::vector<CommandInfo>& table = CommandTable();
  ASSERT_EQ(table.size(), static_cast<std::size_t>(kDesignerCommandCount));
  std::vector<KeyChord> seen;
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(table[i].command), i) << table[i].name;
    for (const KeyChord& key : table[i].keys) {
      // Compared with the chords of earlier rows and also with those already seen in the same row.
      for (const KeyChord& other : seen) EXPECT_FALSE(key == other) << table[i].name;
      seen.push_back(key);
    }
  }
}

TEST(CommandsTest, KeysFindTheirCommandWithExactlyTheirModifiers) {
  struct Case {
    int key;
    unsigned modifiers;
    std::optional<DesignerCommand> want;
  };
  // The cases pair the same key with different modifiers: Insert alone inserts an item but with
  // Shift pastes, and Enter with Control stands for nothing, since an extra modifier is not
  // ignored.
  for (const Case& c : {
           Case{'Z', kCtrl, DesignerCommand::Undo},
           Case{'Z', kCtrl | kShift, DesignerCommand::Redo},
           Case{'Y', kCtrl, DesignerCommand::Redo},
           Case{'Z', 0, std::nullopt},  // typing a letter stays typing
           Case{'C', kCtrl, DesignerCommand::Copy},
           Case{vk::kInsert, kShift, DesignerCommand::Paste},
           Case{vk::kInsert, 0, DesignerCommand::InsertItem},
           Case{vk::kTab, 0, DesignerCommand::NextControl},
           Case{vk::kTab, kShift, DesignerCommand::PreviousControl},
           Case{vk::kTab, kCtrl, DesignerCommand::NextTab},
           Case{vk::kTab, kCtrl | kShift, DesignerCommand::PreviousTab},
           Case{vk::kPageDown, kCtrl, DesignerCommand::NextTab},
           Case{vk::kPageUp, kCtrl, DesignerCommand::PreviousTab},
           Case{vk::kPageDown, 0, std::nullopt},
           Case{vk::kF1 + 5, 0, DesignerCommand::NextPane},
           Case{vk::kF1 + 5, kShift, DesignerCommand::PreviousPane},
           Case{vk::kEscape, 0, DesignerCommand::Dismiss},
           Case{vk::kReturn, 0, DesignerCommand::ActivateDefault},
           Case{vk::kReturn, kCtrl, std::nullopt},
       }) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(CommandForKey(Press(c.key, c.modifiers)), c.want);
  }
  // Held mouse buttons do not change the key; releases and characters are
  // no commands.
  EXPECT_EQ(CommandForKey(Press('Z', kCtrl | pw::modifier::kLeftButton)), DesignerCommand::Undo);
  EXPECT_EQ(CommandForKey(Press('Z', kCtrl, pw::KeyAction::Up)), std::nullopt);
  EXPECT_EQ(CommandForKey(Press('Z', kCtrl, pw::KeyAction::Char)), std::nullopt);
}

TEST(CommandsTest, AScopeTakesAKeyOnlyWhenItsHandlerActs) {
  CommandScope scope;
  // Undo has a key in the table, but with nothing bound the scope leaves the key alone.
  EXPECT_FALSE(scope.HandleKey(Press('Z', kCtrl)));
  int undone = 0;
  bool acts = false;
  scope.Bind(DesignerCommand::Undo, [&] {
    // Counts calls even when the handler declines, so the test can tell a handler that ran and
    // refused from one that was not called.
    ++undone;
    return acts;
  });
  EXPECT_FALSE(scope.HandleKey(Press('Z', kCtrl)));
  acts = true;
  EXPECT_TRUE(scope.HandleKey(Press('Z', kCtrl)));
  EXPECT_TRUE(scope.Run(DesignerCommand::Undo));
  // One declined key, one accepted key and one direct Run; the first key came before the binding
  // and does not count.
  EXPECT_EQ(undone, 3);
  EXPECT_FALSE(scope.HandleKey(Press('Y', kCtrl)));
  // Whether a menu offers it.
  bool possible = false;
  // The predicate reads the variable by reference and is asked afresh on each IsEnabled, so
  // changing it needs no new binding.
  scope.Bind(DesignerCommand::Redo, [] { return true; }, [&] { return possible; });
  EXPECT_FALSE(scope.IsEnabled(DesignerCommand::Redo));
  possible = true;
  EXPECT_TRUE(scope.IsEnabled(DesignerCommand::Redo));
  // Bound without a predicate, hence enabled; Paste below has no handler, hence not.
  EXPECT_TRUE(scope.IsEnabled(DesignerCommand::Undo));
  EXPECT_FALSE(scope.IsEnabled(DesignerCommand::Paste));
  scope.Bind(DesignerCommand::Undo, nullptr);
  EXPECT_FALSE(scope.IsBound(DesignerCommand::Undo));
  EXPECT_FALSE(scope.IsEnabled(DesignerCommand::Undo));
  EXPECT_FALSE(scope.Run(DesignerCommand::Undo));
}
