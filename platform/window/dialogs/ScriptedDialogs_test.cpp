/*
 * Runs the scripted dialogs both directly and through the current service. The tests follow an
 * answer from the queue to the caller: cancelled when there is none, refused and replaced by the
 * next for bad file names, and returned for colours and fonts. The last test checks the table of
 * custom colours alone, without a dialog.
 */
#include "platform/window/dialogs/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fs/Files.h"
#include "platform/ui/UiService.h"

namespace platform::window::desktop {
namespace {

TEST(ScriptedDialogsTest, WithoutAnAnswerEveryDialogCancelsAndIsRecorded) {
  ScriptedDialogs dialogs;
  // Until the test ends, CurrentDialogs() gives the object above.
  ScopedDialogs use(dialogs);
  CustomColours custom = DefaultCustomColours();
  FileDialogRequest file;
  file.title = "Select a menu file to load";
  EXPECT_EQ(CurrentDialogs().ChooseFile(file), std::nullopt);
  EXPECT_EQ(CurrentDialogs().ChooseColour({{}, Colour::Rgb(1, 2, 3), true}, custom), std::nullopt);
  EXPECT_EQ(CurrentDialogs().ChooseFont({{}, LogicalFont{-12, 700, false, false, false, "Tahoma"}, {}}), std::nullopt);
  // A cancelled colour dialog must leave the caller's table as it was.
  EXPECT_EQ(custom, DefaultCustomColours());

  const std::vector<ScriptedDialogs::Record> records = dialogs.Records();
  // Asserted because the lines below index the records, which stand in the order of the calls.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(std::get<FileDialogRequest>(records[0].request).title, "Select a menu file to load");
  EXPECT_TRUE(std::get<ColourDialogRequest>(records[1].request).fullOpen);
  EXPECT_EQ(std::get<FontDialogRequest>(records[2].request).font.face, "Tahoma");
}

TEST(ScriptedDialogsTest, TheHeadlessServiceCancelsOutsideAScope) {
  {
    ScriptedDialogs dialogs;
    ScopedDialogs use(dialogs);
    // This answer goes away with the object that holds it; if the scope leaked, the file call
    // below would not give nullopt.
    dialogs.QueueFile("/tmp/a.tws");
  }
  CustomColours custom = DefaultCustomColours();
  EXPECT_EQ(CurrentDialogs().ChooseFile({}), std::nullopt);
  EXPECT_EQ(CurrentDialogs().ChooseColour({}, custom), std::nullopt);
  EXPECT_EQ(CurrentDialogs().ChooseFont({}), std::nullopt);
}

TEST(ScriptedDialogsTest, ARefusedNameTakesTheNextAnswerAsAPersonWouldChooseAgain) {
  fs::TempFolder folder(fs::TempRoot(), "velliard-dialogs-");
  const std::string present = (folder.path() / "present.wav").string();
  std::ofstream(present) << "x";
  ui::ScriptedUi ui;
  ui::ScopedUi useUi(ui);

  ScriptedDialogs dialogs;
  FileDialogRequest r;
  r.filters = "Sounds (*.wav)|*.wav|All Files (*.*)|*.*||";
  r.defaultExtension = "wav";
  r.initialFolder = folder.path().string();
  r.flags = file_flag::kFileMustExist | file_flag::kHideReadOnly;
  // "missing" becomes missing.wav, which is refused with one box; "present" becomes present.wav
  // and is accepted; "left over" is then not needed and stays in the queue.
  dialogs.QueueFile("missing");
  dialogs.QueueFile("present");
  dialogs.QueueFile("left over");
  EXPECT_EQ(dialogs.ChooseFile(r), present);
  EXPECT_EQ(dialogs.Pending(), 1u);
  // One call makes one record, though it used two answers.
  ASSERT_EQ(dialogs.Records().size(), 1u);
  EXPECT_EQ(dialogs.Records()[0].refused, std::vector<std::string>{"missing"});
  ASSERT_EQ(ui.Shown().size(), 1u);

  // Refused names with nothing after them cancel; so does an answer meant
  // for another dialog.
  dialogs.QueueFile("missing");
  EXPECT_EQ(dialogs.ChooseFile(r), std::nullopt);
  // The colour is taken and dropped by the file dialog, which is why nothing is pending at the
  // end.
  dialogs.Queue(Colour::Rgb(1, 2, 3));
  EXPECT_EQ(dialogs.ChooseFile(r), std::nullopt);
  EXPECT_EQ(dialogs.Pending(), 0u);
}

TEST(ScriptedDialogsTest, ChosenColoursAndFontsAreReturnedAndNewColoursKept) {
  ScriptedDialogs dialogs;
  CustomColours custom = DefaultCustomColours();
  // A mixed colour that the table does not hold yet, so choosing it puts it in the first place.
  const Colour mixed = Colour::Rgb(0x12, 0x34, 0x56);
  dialogs.Queue(mixed);
  EXPECT_EQ(dialogs.ChooseColour({{}, Colour::Rgb(0xE3, 0xF2, 0xC2), true}, custom), mixed);
  EXPECT_EQ(custom[0], mixed);
  EXPECT_EQ(dialogs.Records()[0].custom, DefaultCustomColours());  // as handed in

  const FontChoice font{LogicalFont{-16, 700, true, true, true, "DejaVu Serif"}, Colour::Rgb(255, 0, 0)};
  dialogs.Queue(font);
  const std::optional<FontChoice> chosen = dialogs.ChooseFont({{}, LogicalFont{}, {}});
  ASSERT_TRUE(chosen);
  // The whole font comes back, style flags and face included, not just the size.
  EXPECT_EQ(chosen->font, font.font);
  EXPECT_EQ(chosen->colour, font.colour);
  dialogs.QueueCancel();
  EXPECT_EQ(dialogs.ChooseFont({}), std::nullopt);
}

// RememberCustomColour returns whether the table took the colour, and puts a new one in front.
TEST(ColourTableTest, OnlyNewMixedColoursAreKeptNewestFirst) {
  CustomColours custom = DefaultCustomColours();
  EXPECT_FALSE(RememberCustomColour(custom, Colour::Rgb(255, 0, 0)));  // a basic colour
  EXPECT_EQ(custom, DefaultCustomColours());
  // Seventeen colours go in and the table ends with 17 in front and 2 at the back: it holds
  // sixteen, so colour 1 was pushed out.
  for (unsigned i = 1; i <= 17; ++i) EXPECT_TRUE(RememberCustomColour(custom, Colour::Rgb(i, 0, 1)));
  // Colour 10 is still in the table. It is not moved to the front either, as the next line shows.
  EXPECT_FALSE(RememberCustomColour(custom, Colour::Rgb(10, 0, 1)));  // kept already
  EXPECT_EQ(custom.front(), Colour::Rgb(17, 0, 1));
  EXPECT_EQ(custom.back(), Colour::Rgb(2, 0, 1));  // the first fell off
}

}  // namespace
}  // namespace platform::window::desktop
