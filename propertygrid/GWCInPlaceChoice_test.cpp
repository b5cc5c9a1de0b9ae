// Check boxes, radio buttons, the spin edit and the hot-key editor.
#include "propertygrid/GWCInPlaceChoice.h"

#include <gtest/gtest.h>

#include "platform/window/Keys.h"
#include "platform/window/dialogs/ScriptedDialogs.h"
#include "propertygrid/GWCFontValue.h"
#include "propertygrid/GWCInPlaceButton.h"
#include "propertygrid/GWCHotKeyValue.h"
#include "propertygrid/GWCInPlaceHotKey.h"
#include "propertygrid/GWCInPlaceSlider.h"
#include "propertygrid/GWCInPlaceSpin.h"
#include "propertygrid/GridTestSupport.h"

namespace gridtest {
namespace {

namespace vk = pw::vk;
using pw::Rect;

// Each test adds a row under one category, selects it and pumps messages so that its editor is
// shown, then sends input and compares the row's text with the reports in the grid's log.
class ChoiceTest : public GridTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first: the next line already uses the grid.
    GridTest::SetUp();
    category = grid->AddCategory(-1, "Options");
  }
  // Asks the list each time, so it gives the editor of the row selected now; call it after
  // selecting and pumping.
  pw::Window* Editor() { return List().GetInPlaceControl(); }
  // A point of the shown editor, in its own client coordinates.
  void ClickEditor(pw::Point p) { Click(pw::Injector::At(*Editor(), p)); }
  // Compares whole log lines, so "changed 1" does not count a "changed 12".
  int Count(const std::string& line) { return static_cast<int>(std::count(grid->log.begin(), grid->log.end(), line)); }

  GWCDeepIterator category;
};

TEST_F(ChoiceTest, ACheckBoxTogglesAndReportsEveryToggle) {
  GWCDeepIterator row = AddText(category, 1, "Visible", "checkbox", "False");
  Pump();
  grid->SelectItem(row);
  Pump();
  ASSERT_NE(dynamic_cast<GWCInPlaceCheckBox*>(Editor()), nullptr);
  // A few pixels inside the box's left edge, which BoxAt puts at TextIndent.
  ClickEditor({TextIndent + 3, 5});
  EXPECT_EQ(TextOf(row), "True");
  Key(vk::kSpace);
  EXPECT_EQ(TextOf(row), "False");
  // Both toggles belong to one edit, as the focus never left the editor between them: one begin,
  // but a change report for each.
  EXPECT_EQ(Count("begin 1"), 1);
  EXPECT_EQ(Count("changed 1"), 2);
}

TEST_F(ChoiceTest, RadioButtonsChooseAnOptionOnce) {
  // The options are handed over by address; static strings stay alive beyond the test body.
  static std::string a = "Left", b = "Center", c = "Right";
  GWCDeepIterator row = AddText(category, 2, "Align", "radiobutton", "Left");
  (*row)->GetValue()->SetOptions(kindCString, {&a, &b, &c});
  (*row)->SetRowSpan(3);
  Pump();
  grid->SelectItem(row);
  Pump();
  ASSERT_NE(dynamic_cast<GWCInPlaceRadio*>(Editor()), nullptr);
  // The same division as the editor's LineHeight for three options, so 2 * line + 2 lies just
  // inside the third line.
  const int line = Editor()->ClientRect().Height() / 3;
  ClickEditor({TextIndent + 3, 2 * line + 2});
  EXPECT_EQ(TextOf(row), "Right");
  ClickEditor({TextIndent + 3, 2 * line + 2});  // the chosen one: nothing
  EXPECT_EQ(Count("changed 2"), 1);
  // From option 2 Up chooses option 1. That is the second change, still within the edit the first
  // click began.
  Key(vk::kUp);
  EXPECT_EQ(TextOf(row), "Center");
  EXPECT_EQ(Count("changed 2"), 2);
  EXPECT_EQ(Count("begin 2"), 1);
}

TEST_F(ChoiceTest, MultipleCheckBoxesWrapAndToggleTheirOptions) {
  GWCDeepIterator row = AddText(category, 3, "Flags", "multicheckbox", "");
  GWCPropertyValue* value = (*row)->GetValue();
  // The two options start in different states, so the toggles below are seen to work in both
  // directions.
  value->AddOption("False", 0);
  value->AddOption("True", 1);
  (*row)->SetRowSpan(2);
  Pump();
  grid->SelectItem(row);
  Pump();
  auto* multi = dynamic_cast<GWCInPlaceMultiCheck*>(Editor());
  ASSERT_NE(multi, nullptr);
  multi->SetFocus();
  Key(vk::kUp);  // wraps to the last
  EXPECT_EQ(multi->FocusRow(), 1);
  Key(vk::kSpace);
  EXPECT_EQ(value->GetOption(1)->GetText(), "False");
  // Return must only move the line: the Space after it still reaches the editor and toggles option
  // 0.
  Key(vk::kReturn);
  EXPECT_EQ(multi->FocusRow(), 0);
  Key(vk::kSpace);
  EXPECT_EQ(value->GetOption(0)->GetText(), "True");
  // Two toggles, two reports; moving between the lines reports nothing.
  EXPECT_EQ(Count("changed 3"), 2);
}

TEST_F(ChoiceTest, TheSpinAsksTheOwnerToStepAndKeepsWithinItsRange) {
  GWCDeepIterator row = grid->AddProperty(category, 4, "Width", kindInt);
  (*row)->SetFeel(grid->GetFeel("editspin"));
  (*row)->GetValue()->ParseText("50");
  Pump();
  grid->SelectItem(row);
  Pump();
  auto* spin = dynamic_cast<GWCInPlaceSpin*>(Editor());
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->EditPart()->Text(), "50");
  const Rect pair = spin->ButtonRect();
  // Drops what selecting the row may have logged, so the comparison below sees the click alone.
  grid->log.clear();
  // Near the top of the button pair is the up arrow; near the bottom, as used further down, is the
  // down arrow.
  ClickEditor({pair.left + 3, pair.top + 2});
  EXPECT_EQ(TextOf(row), "51");
  EXPECT_EQ(spin->EditPart()->Text(), "51");
  // The exact comparison also shows that a step sends no begin report, unlike a toggle.
  EXPECT_EQ(grid->log, (std::vector<std::string>{"changed 4"}));

  // The value stays 51 although the new range ends at 10; the next step brings it in, 51 to 10 and
  // then 10 - 1 = 9.
  spin->Send(GWCInPlaceSpin::kSetRange32, 0, 10);
  ClickEditor({pair.left + 3, pair.bottom - 2});
  EXPECT_EQ(TextOf(row), "9");  // 51 is first set to the range's end
  // At an end of the range a step stays there and reports nothing, either
  // way round the range is given.
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "10..0" : "0..10");
    if (reversed) spin->Send(GWCInPlaceSpin::kSetRange32, 10, 0);
    // Only the top left corner is used, as the point to click. With the range given as 10..0 the
    // arrows change roles, so the lower one pushes towards 10.
    const Rect arrow = reversed ? Rect{pair.left + 3, pair.bottom - 2, 0, 0} : Rect{pair.left + 3, pair.top + 2, 0, 0};
    // The first pass starts at 9, reaches 10 with one click and spends the other two at the end;
    // the second pass starts at 10 already.
    for (int i = 0; i < 3; ++i) {
      ClickEditor(arrow.TopLeft());
      Advance(1000);  // no double clicks
    }
    EXPECT_EQ(TextOf(row), "10");
    EXPECT_EQ(spin->EditPart()->Text(), "10");
    // Cleared so that the fourth click, made at the end of the range, is judged by itself.
    grid->log.clear();
    ClickEditor(arrow.TopLeft());
    Advance(1000);
    EXPECT_EQ(TextOf(row), "10");
    EXPECT_TRUE(grid->log.empty());
  }
}

TEST_F(ChoiceTest, AHeldSpinArrowRepeatsAndUpAndDownInTheEditStep) {
  GWCDeepIterator row = grid->AddProperty(category, 4, "Width", kindInt);
  (*row)->SetFeel(grid->GetFeel("editspin"));
  (*row)->GetValue()->ParseText("10");
  Pump();
  grid->SelectItem(row);
  Pump();
  auto* spin = dynamic_cast<GWCInPlaceSpin*>(Editor());
  ASSERT_NE(spin, nullptr);
  const Rect pair = spin->ButtonRect();
  const pw::Point up = pw::Injector::At(*spin, {pair.left + 3, pair.top + 2});
  // The button stays down until Release below; the first step comes with the press, not with the
  // release.
  input_.Press(up);
  Pump();
  EXPECT_EQ(TextOf(row), "11");
  // The repeat starts 400 ms after the press and then goes on every 50 ms: 12 at 400, 13 at 450,
  // 14 at 500.
  Advance(399);
  EXPECT_EQ(TextOf(row), "11");  // a pause before the repeat
  Advance(1);
  EXPECT_EQ(TextOf(row), "12");
  Advance(50);
  Advance(50);
  EXPECT_EQ(TextOf(row), "14");
  // Off the arrow it waits; back on, it goes on.
  input_.MoveTo(pw::Injector::At(*spin, {2, 2}));
  // Four repeat periods pass without a step while the pointer is away, though the button is still
  // held.
  Advance(200);
  EXPECT_EQ(TextOf(row), "14");
  input_.MoveTo(up);
  Advance(50);
  EXPECT_EQ(TextOf(row), "15");
  input_.Release(up);
  // Longer than the first pause, so a repeat timer left running after the release would show up
  // here.
  Advance(500);
  EXPECT_EQ(TextOf(row), "15");
  EXPECT_EQ(spin->EditPart()->Text(), "15");

  // Up and Down in the edit step from what was typed.
  spin->EditPart()->SetFocus();
  // Selects everything, so "40" replaces the "15" instead of being added to it.
  spin->EditPart()->SetSel(0, -1);
  input_.Type("40");
  // "40" has not been committed yet; a step taken from the row's value would give 16, not 41.
  Key(vk::kUp);
  EXPECT_EQ(TextOf(row), "41");
  Key(vk::kDown);
  Key(vk::kDown);
  EXPECT_EQ(TextOf(row), "39");
  EXPECT_EQ(spin->EditPart()->Text(), "39");
  EXPECT_TRUE(spin->EditPart()->HasFocus());
}

TEST_F(ChoiceTest, TheHotKeyCommitsOnLeavingAndPostsItsReport) {
  GWCDeepIterator row = grid->AddProperty(category, 5, "Shortcut", kindHotKey);
  (*row)->SetFeel(grid->GetFeel("hotkey"));
  Pump();
  grid->SelectItem(row);
  Pump();
  auto* editor = dynamic_cast<GWCInPlaceHotKey*>(Editor());
  ASSERT_NE(editor, nullptr);
  editor->SetFocus();
  input_.KeyDown(vk::kControl);
  input_.KeyDown(vk::kShift);
  // The function keys have consecutive codes, so four after F1 is F5. Both modifiers are still
  // down at this point.
  input_.Key(vk::kF1 + 4);
  input_.KeyUp(vk::kShift);
  input_.KeyUp(vk::kControl);
  Key(vk::kReturn);  // ignored
  EXPECT_EQ(HotKeyText(editor->GetHotKey()), "Ctrl + Shift + F5");
  // The editor already shows the combination, but the row stays empty until the focus leaves.
  EXPECT_EQ(TextOf(row), "");
  grid->log.clear();
  // Leaving stores the value at once, while the report waits in the message queue for the Pump
  // below.
  List().SetFocus();
  EXPECT_EQ(TextOf(row), "Ctrl + Shift + F5");
  EXPECT_EQ(Count("changed 5"), 0);  // posted, not sent
  Pump();
  EXPECT_EQ(Count("changed 5"), 1);

  // A report posted for a row that is gone by the time it arrives is dropped.
  editor->SetFocus();
  Key('A');
  List().SetFocus();
  // The report for 'A' is still queued when its row goes. The log is cleared after the removal, so
  // only what Pump delivers is counted.
  grid->RemoveAll();
  grid->log.clear();
  Pump();
  EXPECT_EQ(Count("changed 5"), 0);
}

TEST_F(ChoiceTest, TheSliderFollowsTheThumbAndReportsOnceWhenTheDragEnds) {
  GWCDeepIterator row = grid->AddProperty(category, 6, "Opacity", kindInt);
  (*row)->SetFeel(grid->GetFeel("slideredit"));
  (*row)->GetValue()->ParseText("0");
  Pump();
  grid->SelectItem(row);
  Pump();
  auto* slider = dynamic_cast<GWCInPlaceSlider*>(Editor());
  ASSERT_NE(slider, nullptr);
  // The range is set through the composite, and the checks that follow read it back from its track
  // bar.
  slider->Send(TrackBarControl::kSetRangeMax, 0, 1000);
  TrackBarControl* track = slider->TrackBar();
  ASSERT_NE(track, nullptr);
  EXPECT_EQ(track->RangeMax(), 1000);
  // The edit fits "1000" with its margins.
  EXPECT_LT(slider->EditPart()->Bounds().Width(), slider->ClientRect().Width() / 2);
  const Rect thumb = track->ThumbRect();
  grid->log.clear();
  // The drag ends at the track's right edge, where the thumb stands at the maximum. The moves on
  // the way must not add change reports of their own.
  input_.Drag(pw::Injector::At(*track, thumb.Centre()), pw::Injector::At(*track, {track->ClientRect().right, 5}), 5);
  Pump();
  EXPECT_EQ(TextOf(row), "1000");
  EXPECT_EQ(slider->EditPart()->Text(), "1000");
  EXPECT_EQ(grid->log, (std::vector<std::string>{"begin 6", "changed 6"}));

  // A drag back to where it began reports nothing.
  grid->log.clear();
  // Taken again because the first drag has moved the thumb to the right end.
  const Rect end = track->ThumbRect();
  input_.Press(pw::Injector::At(*track, end.Centre()));
  input_.MoveTo(pw::Injector::At(*track, {0, 5}));
  input_.MoveTo(pw::Injector::At(*track, end.Centre()));
  input_.Release(pw::Injector::At(*track, end.Centre()));
  Pump();
  EXPECT_EQ(TextOf(row), "1000");
  // Counts change reports only; whether the drag reports a begin is left open here.
  EXPECT_EQ(std::count(grid->log.begin(), grid->log.end(), "changed 6"), 0);
}

TEST_F(ChoiceTest, TheSlidersEditKeepsTheValueOnTheTrack) {
  GWCDeepIterator row = grid->AddProperty(category, 6, "Opacity", kindInt);
  (*row)->SetFeel(grid->GetFeel("slideredit"));
  (*row)->GetValue()->ParseText("60");
  Pump();
  grid->SelectItem(row);
  Pump();
  auto* slider = dynamic_cast<GWCInPlaceSlider*>(Editor());
  ASSERT_NE(slider, nullptr);
  slider->Send(TrackBarControl::kSetRangeMax, 0, 100);
  struct Case {
    bool replace;  // the typing replaces the text, or goes before it
    const char* typed;
    const char* want;
  };
  // "85" typed before "60" makes 8560, which is cut to 100. "-7" is raised to 0, and "abc", which
  // holds no number, gives 0 as well. The first case needs the initial 60; the others replace
  // whatever the case before left.
  for (const Case& c : {Case{false, "85", "100"}, Case{true, "42", "42"}, Case{true, "-7", "0"},
                        Case{true, "abc", "0"}}) {
    SCOPED_TRACE(c.typed);
    GWCPartEdit* edit = slider->EditPart();
    edit->SetFocus();
    // 0 to -1 selects the whole text; 0 to 0 puts the caret at the start with nothing selected.
    edit->SetSel(0, c.replace ? -1 : 0);
    input_.Type(c.typed);
    Key(vk::kReturn);
    // Row, edit and thumb must agree after the commit, so an edit left showing the raw "8560"
    // would fail.
    EXPECT_EQ(TextOf(row), c.want);
    EXPECT_EQ(edit->Text(), c.want);
    EXPECT_EQ(std::to_string(slider->TrackBar()->GetPos()), c.want);
  }
}

TEST_F(ChoiceTest, TheFontButtonReplacesFontAndColourOnlyWhenChosen) {
  GWCFontData font = pw::LogicalFont{-12, 400, false, false, false, "Tahoma"};
  GWCDeepIterator row = grid->AddProperty(category, 7, "Font", kindFontColor, &font);
  (*row)->SetFeel(grid->GetFeel("fontbutton"));
  Pump();
  grid->SelectItem(row);
  Pump();
  auto* button = dynamic_cast<GWCInPlaceFontButton*>(Editor());
  ASSERT_NE(button, nullptr);

  pw::desktop::ScriptedDialogs dialogs;
  pw::desktop::ScopedDialogs scoped(dialogs);
  // The first ButtonAction gets a cancel and must leave value and log untouched; the answer queued
  // later serves the second.
  dialogs.QueueCancel();
  grid->log.clear();
  button->ButtonAction();
  // A height of -12 is 12 pixels, at 96 dots per inch 12 * 72 / 96 = 9 points; the -16 chosen
  // below gives 12.
  EXPECT_EQ(TextOf(row), "Tahoma (9 pts)");
  EXPECT_TRUE(grid->log.empty());

  pw::LogicalFont chosen;
  chosen.height = -16;
  chosen.face = "DejaVu Serif";
  dialogs.Queue(pw::desktop::FontChoice{chosen, pw::Colour::Rgb(255, 0, 0)});
  button->ButtonAction();
  const std::vector<pw::desktop::ScriptedDialogs::Record> records = dialogs.Records();
  // The cancelled request is recorded too, so the second is at index 1. It asks with Tahoma, which
  // shows that the cancel kept the font.
  ASSERT_EQ(records.size(), 2u);
  const auto& asked = std::get<pw::desktop::FontDialogRequest>(records[1].request);
  EXPECT_EQ(asked.font.face, "Tahoma");
  EXPECT_EQ(TextOf(row), "DejaVu Serif (12 pts)");
  // The colour holds red in its lowest byte, so Rgb(255, 0, 0) reads as 0x0000FF.
  EXPECT_EQ(dynamic_cast<GWCFontValue*>((*row)->GetValue())->GetColor(), 0x0000FFu);
  EXPECT_EQ(grid->log, (std::vector<std::string>{"begin 7", "changed 7"}));
  EXPECT_TRUE(List().HasFocus());
}

}  // namespace
}  // namespace gridtest
