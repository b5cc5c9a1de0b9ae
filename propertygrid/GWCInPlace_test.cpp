// The in-place editors over a live grid: edit, list drop-down, pop-up button.
#include <gtest/gtest.h>

#include "platform/ui/UiService.h"
#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/dialogs/Clipboard.h"
#include "propertygrid/GWCFeel.h"
#include "propertygrid/GWCInPlaceButton.h"
#include "propertygrid/GWCInPlaceEdit.h"
#include "propertygrid/GWCInPlaceList.h"
#include "propertygrid/GWCListBox.h"
#include "propertygrid/GWCMessages.h"
#include "propertygrid/GridTestSupport.h"
#include "propertygrid/HtmlColorValue.h"

namespace gridtest {
namespace {

namespace vk = pw::vk;
using pw::Rect;

// Gives the tests one category to hang rows on and helpers that click a value, type and count log
// lines. The category can be added only after the base SetUp, which the grid comes from.
class EditorTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    category = grid->AddCategory(-1, "Navigational");
  }

  pw::Window* Editor() { return List().GetInPlaceControl(); }
  // Clicks the value cell of `it`.
  void ClickValue(const GWCDeepIterator& it, int dx = 10) {
    // The x offset skips the name column and the margin; the default 10 lands near the left end of
    // the value, clear of a button at its right end.
    Click(AtRow(it, grid->GetNameColumnWidth() + grid->GetMarginWidth() + 2 + dx));
  }
  void Type(const std::string& text) {
    input_.Type(text);
    Pump();
  }
  // Compares whole lines, so "changed 2" does not count "changed 21".
  int Count(const std::string& line) { return static_cast<int>(std::count(grid->log.begin(), grid->log.end(), line)); }

  GWCDeepIterator category;
};

// Follows one edit from click to commit, then checks by pointer that the second row is served by
// the same control with its text exchanged.
TEST_F(EditorTest, TypingAndEnterCommitOnceAndTwoEditRowsShareTheControl) {
  GWCDeepIterator caption = AddText(category, 2, "Caption", "edit", "old");
  GWCDeepIterator url = AddText(category, 3, "Destination URL", "edit", "http://a");
  Pump();
  ClickValue(caption);
  auto* edit = dynamic_cast<GWCInPlaceEdit*>(Editor());
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->IsVisible());
  EXPECT_EQ(edit->Text(), "old");
  EXPECT_TRUE(edit->HasFocus());  // the click went through to the editor
  // Cleared after the click, so the counts below cover just the typing and the commit.
  grid->log.clear();

  // End puts the caret behind "old", so the typed letters are appended and not put over the old
  // text.
  input_.Key(vk::kEnd);
  Type("abc");
  Key(vk::kReturn);
  EXPECT_EQ(TextOf(caption), "oldabc");
  EXPECT_EQ(Count("begin 2"), 1);
  EXPECT_EQ(Count("changed 2"), 1);
  EXPECT_TRUE(List().HasFocus());

  // The edit sits on the value's text, centred by the font's height.
  const Rect cell = (*caption)->GetValueRect(grid->GetItemRect(caption));
  EXPECT_EQ(edit->Bounds().left, cell.left);
  EXPECT_EQ(edit->Bounds().bottom, cell.bottom - 1);  // the grid line stays
  EXPECT_EQ(edit->LeftMargin(), TextIndent);

  ClickValue(url);
  EXPECT_EQ(Editor(), edit);
  EXPECT_EQ(edit->Text(), "http://a");
  EXPECT_EQ(Count("changed 2"), 1);  // leaving an unchanged row reports nothing
}

// The log is not cleared between the two halves: the single "changed 2" at the end also shows that
// the text dropped with Esc was never reported.
TEST_F(EditorTest, EscapePutsTheValueBackAndLeavingCommits) {
  GWCDeepIterator caption = AddText(category, 2, "Caption", "edit", "old");
  GWCDeepIterator other = AddText(category, 3, "Other", "edit", "x");
  Pump();
  ClickValue(caption);
  Type("zz");
  Key(vk::kEscape);
  EXPECT_EQ(TextOf(caption), "old");
  EXPECT_EQ(Editor()->Text(), "old");
  EXPECT_EQ(Count("changed 2"), 0);

  ClickValue(caption);
  // Home puts the caret in front, so "new " and the old text together give "new old".
  input_.Key(vk::kHome);
  Type("new ");
  ClickValue(other);  // the click takes the focus: the edit commits
  EXPECT_EQ(TextOf(caption), "new old");
  EXPECT_EQ(Count("changed 2"), 1);
}

// The focus is put on the rows, not on the editor, so the first letter arrives at the row window
// and has to be handed on. Two letters are typed in the loop: "Zq" shows that the first replaced
// the old text and that the second was added to it, not put in its place.
TEST_F(EditorTest, ALetterTypedOnARowReplacesItsValueAndCtrlCopiesThroughTheEditor) {
  // Plain edits and the edit parts of composites alike.
  struct Case {
    int id;
    const char* feel;
  };
  for (const Case& c : {Case{6, "editlist"}, Case{7, "editbutton"}, Case{8, "editspin"}}) {
    SCOPED_TRACE(c.feel);
    GWCDeepIterator row = AddText(category, c.id, "Row", c.feel, "hello world");
    Pump();
    grid->SelectItem(row);
    List().SetFocus();
    Pump();
    Type("Zq");
    auto* composite = dynamic_cast<GWCInPlaceComposite*>(Editor());
    ASSERT_TRUE(composite && composite->EditPart());
    EXPECT_EQ(composite->EditPart()->Text(), "Zq");
    Key(vk::kEscape);
  }
  GWCDeepIterator caption = AddText(category, 2, "Caption", "edit", "hello world");
  Pump();
  grid->SelectItem(caption);
  List().SetFocus();
  Pump();
  Type("q");
  pw::Window* edit = Editor();
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->HasFocus());
  EXPECT_EQ(edit->Text(), "q");

  // Enter gives the focus back to the rows while the edit keeps its text, which is the state the
  // copy below needs.
  Key(vk::kReturn);
  ASSERT_TRUE(List().HasFocus());
  // The edit needs a selection for the copy to take anything; 0 to -1 selects the whole text.
  static_cast<platform::window::controls::EditControl*>(edit)->SetSel(0, -1);
  // The clipboard is set beforehand, so a "q" found there later can only come from this key press.
  platform::window::desktop::CurrentClipboard().SetText("");
  input_.KeyDown(vk::kControl);
  input_.Key('C');
  input_.KeyUp(vk::kControl);
  Pump();
  EXPECT_EQ(platform::window::desktop::CurrentClipboard().Text(), std::optional<std::string>("q"));
  EXPECT_EQ(edit->Text(), "q");  // no 'c' typed anywhere
}

// Ctrl+Enter splits the text after "one", and "two" goes on the new line. Up and Home then lead to
// the start of the first line, where "1 " is put in, giving "1 one\r\ntwo". This shows that the
// caret moves between lines inside the edit and does not change the row.
TEST_F(EditorTest, TheMultiLineEditBreaksLinesWithCtrlEnterAndCommitsWithEnter) {
  GWCDeepIterator notes = AddText(category, 4, "Notes", "multilineedit", "one");
  (*notes)->SetRowSpan(3);
  Pump();
  ClickValue(notes);
  auto* edit = dynamic_cast<GWCInPlaceEdit*>(Editor());
  ASSERT_TRUE(edit && edit->IsMultiLine());
  EXPECT_EQ(edit->Bounds().bottom, grid->GetItemRect(notes).bottom - 1);
  input_.Key(vk::kEnd);
  input_.KeyDown(vk::kControl);
  input_.Key(vk::kReturn);
  input_.KeyUp(vk::kControl);
  Type("two");
  input_.Key(vk::kUp);
  input_.Key(vk::kHome);
  Type("1 ");
  Pump();
  EXPECT_EQ(edit->Text(), "1 one\r\ntwo");
  // Until Enter is pressed the value still has its old text, line breaks and all typing included.
  EXPECT_EQ(TextOf(notes), "one");
  Key(vk::kReturn);
  EXPECT_EQ(TextOf(notes), "1 one\r\ntwo");
  EXPECT_EQ(Count("changed 4"), 1);
}

// The commit happens while the grid is being torn down, so the rows must still exist when the
// editor loses its window or focus. The value is bound to a string outside the grid, which is what
// lets the result be read once the grid is gone.
TEST_F(EditorTest, DestroyingTheGridWithAFocusedEditorCommitsIntoLiveRows) {
  std::string bound = "before";
  GWCDeepIterator caption = grid->AddProperty(category, 2, "Caption", kindCString, &bound);
  (*caption)->SetFeel(grid->GetFeel("edit"));
  Pump();
  ClickValue(caption);
  input_.Key(vk::kEnd);
  Type("!");
  ASSERT_TRUE(Editor()->HasFocus());
  grid.reset();
  EXPECT_EQ(bound, "before!");
}

// Three choices are fewer than the default eight rows, so the box is sized to its lines, has no
// scroll bar and is just as wide as the control.
TEST_F(EditorTest, TheListOpensWithAsManyLinesAsItNeeds) {
  // The options are passed as pointers, so the strings are static and outlive the grid, which
  // belongs to the fixture and goes after the test body.
  static std::string a = "_blank", b = "_parent", c = "_top";
  GWCDeepIterator frame = AddText(category, 5, "Target Frame", "list", "_parent");
  (*frame)->GetValue()->SetOptions(kindCString, {&a, &b, &c});
  Pump();
  ClickValue(frame);
  auto* list = dynamic_cast<GWCInPlaceList*>(Editor());
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->IsOpen());  // the click reached the control
  GWCListBox* box = list->ListBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Id(), GWCInPlaceList::kListId);
  EXPECT_EQ(box->GetCount(), 3);
  EXPECT_EQ(box->GetCurSel(), 1);
  const Rect r = box->WindowRect();
  const int border = pw::Metric(pw::SystemMetric::BorderHeight);
  // Lines plus the upper and lower border: with lines of 16 and a border of 1 that is 3 * 16 + 2 =
  // 50.
  EXPECT_EQ(r.Height(), 3 * box->GetItemHeight() + 2 * border);
  EXPECT_EQ(r.Width(), list->WindowRect().Width());
  EXPECT_EQ(r.top, list->WindowRect().bottom);
  EXPECT_FALSE(box->HasStyle(pw::style::kVScroll));
  // The row names the control as its editor window while the list is open, and null again once it
  // is closed.
  EXPECT_EQ((*frame)->GetEditorWindow(), list);

  // Esc keeps the value and reports nothing.
  grid->log.clear();
  Key(vk::kEscape);
  EXPECT_FALSE(list->IsOpen());
  EXPECT_EQ(TextOf(frame), "_parent");
  EXPECT_EQ(Count("changed 5"), 0);
  EXPECT_EQ((*frame)->GetEditorWindow(), nullptr);
}

TEST_F(EditorTest, ChoosingALineCommitsItsIndexUnlessItIsTheCurrentOne) {
  static std::string a = "Regular", b = "Bold", c = "Italic", d = "Bold Italic";
  GWCDeepIterator style = AddText(category, 6, "Font Style", "list", "Regular");
  (*style)->GetValue()->SetOptions(kindCString, {&a, &b, &c, &d});
  Pump();
  ClickValue(style);
  auto* list = dynamic_cast<GWCInPlaceList*>(Editor());
  ASSERT_TRUE(list && list->IsOpen());
  GWCListBox* box = list->ListBox();
  const int h = box->GetItemHeight();
  // Release on the current line: closes, nothing changes.
  Click(pw::Injector::At(*box, {5, h / 2}));
  EXPECT_FALSE(list->IsOpen());
  EXPECT_EQ(Count("changed 6"), 0);

  // The focus goes back to the rows and the row is selected again, so the next click starts from a
  // closed control.
  List().SetFocus();
  Pump();
  grid->SelectItem(style);
  Click(pw::Injector::At(*list, {5, 5}));
  ASSERT_TRUE(list->IsOpen());
  grid->log.clear();
  Click(pw::Injector::At(*box, {5, 2 * h + h / 2}));
  EXPECT_FALSE(list->IsOpen());
  EXPECT_EQ(TextOf(style), "Italic");
  // The whole log is compared, so a second report or a "begin 6" from the choice would fail here.
  EXPECT_EQ(grid->log, (std::vector<std::string>{"changed 6"}));

  // Keys on the closed control take the neighbour at once, without wrapping.
  list->SetFocus();
  Pump();
  Key(vk::kDown);
  EXPECT_EQ(TextOf(style), "Bold Italic");
  Key(vk::kDown);
  EXPECT_EQ(TextOf(style), "Bold Italic");
  Key(vk::kHome);
  EXPECT_EQ(TextOf(style), "Regular");
  // Counted since the log was cleared: the click on "Italic", the first Down and Home. The second
  // Down stays on the last line and adds nothing.
  EXPECT_EQ(Count("changed 6"), 3);

  // A press elsewhere closes the list without a change.
  Click(pw::Injector::At(*list, {5, 5}));
  ASSERT_TRUE(list->IsOpen());
  // A point two pixels above the lower edge of the row window, away from the control and its list.
  Click(At(5, List().ClientRect().bottom - 2));
  EXPECT_FALSE(list->IsOpen());
  EXPECT_EQ(TextOf(style), "Regular");
}

// Unlike a plain list, a first click leaves the drop-down closed and goes to the edit, so text
// that is not among the choices can be committed.
TEST_F(EditorTest, AnEditableListTakesTypedTextAndOpensWithAltDown) {
  static std::string a = "_blank", b = "_top";
  GWCDeepIterator frame = AddText(category, 5, "Target Frame", "editlist", "");
  (*frame)->GetValue()->SetOptions(kindCString, {&a, &b});
  Pump();
  ClickValue(frame);
  auto* list = dynamic_cast<GWCInPlaceList*>(Editor());
  ASSERT_TRUE(list && list->EditPart());
  EXPECT_FALSE(list->IsOpen());
  EXPECT_TRUE(list->EditPart()->HasFocus());  // the click went on to the edit
  Type("MyMainFrame");
  Key(vk::kReturn);
  EXPECT_EQ(TextOf(frame), "MyMainFrame");
  EXPECT_EQ(Count("changed 5"), 1);

  list->EditPart()->SetFocus();
  input_.KeyDown(vk::kAlt);
  input_.Key(vk::kDown);
  input_.KeyUp(vk::kAlt);
  Pump();
  ASSERT_TRUE(list->IsOpen());
  EXPECT_EQ(list->ListBox()->GetCurSel(), -1);  // no line is the typed text
  // With no line selected, Down goes to the first one, "_blank", and Enter commits it to both the
  // value and the edit.
  Key(vk::kDown);
  Key(vk::kReturn);
  EXPECT_FALSE(list->IsOpen());
  EXPECT_EQ(TextOf(frame), "_blank");
  EXPECT_EQ(list->EditPart()->Text(), "_blank");
  // One change for the typed text and one for the chosen line.
  EXPECT_EQ(Count("changed 5"), 2);
}

// The window takes the last 120 pixels above the end of the work area, too little for eight lines
// below the row, so the list's bottom has to meet the control's top.
TEST_F(EditorTest, AListNearTheBottomOfTheWorkAreaOpensUpwards) {
  // The grid's window at the bottom of the screen's work area.
  const Rect work = system_.WorkArea();
  top.Move({100, work.bottom - 120, 600, work.bottom});
  grid->Move({0, 0, 300, 120});
  Pump();
  static std::string options[12];
  std::vector<void*> data;
  for (int i = 0; i < 12; ++i) {
    options[i] = "choice " + std::to_string(i);
    data.push_back(&options[i]);
  }
  GWCDeepIterator row = AddText(category, 7, "Many", "list", "choice 11");
  (*row)->GetValue()->SetOptions(kindCString, data);
  Pump();
  ClickValue(row);
  auto* list = dynamic_cast<GWCInPlaceList*>(Editor());
  ASSERT_TRUE(list && list->IsOpen());
  const Rect r = list->ListBox()->WindowRect();
  EXPECT_EQ(r.bottom, list->WindowRect().top);
  EXPECT_EQ(r.Height(), GWCInPlaceList::kDefaultRows * list->ListBox()->GetItemHeight() + 2);
  // Twelve lines do not fit in eight, so the scroll bar's width is added to that of the control.
  EXPECT_EQ(r.Width(), list->WindowRect().Width() + pw::Metric(pw::SystemMetric::VScrollWidth));
  EXPECT_EQ(list->ListBox()->GetCurSel(), 11);

  // A click on the list's scroll bar scrolls it and keeps it open.
  const int topIndex = list->ListBox()->GetTopIndex();
  // Three pixels in from the upper right corner lies on the scroll bar's upper arrow, so one click
  // moves the list up by one line.
  Click({r.right - 3, r.top + 3});
  EXPECT_TRUE(list->IsOpen());
  EXPECT_EQ(list->ListBox()->GetTopIndex(), topIndex - 1);

  // A height of 0 does not give an empty list: the row count is held at two.
  list->Send(GWCMsg().feelListSetHeight, 0);
  EXPECT_EQ(list->Rows(), 2);
}

// The same control is opened twice, first with no list box from the program and then with one, to
// show that the source is asked for at opening and not fixed when the control is made.
TEST_F(EditorTest, ACustomListUsesTheProgramsListBoxOrItsOwn) {
  GWCDeepIterator icon = AddText(category, 7, "Main (left) Icon", "customlist", "");
  (*icon)->GetValue()->AddOption("", 0);
  (*icon)->GetValue()->AddOption("Browse...", 0);
  (*icon)->SetRowSpan(2);
  Pump();
  // No list box from the program: the control's own.
  ClickValue(icon);
  auto* list = dynamic_cast<GWCInPlaceList*>(Editor());
  ASSERT_TRUE(list && list->IsOpen());
  EXPECT_EQ(list->ListBox()->GetCount(), 2);
  Key(vk::kEscape);

  // The source finds no picture for any name but still gives a height of 16, from which the box
  // makes lines of 24.
  struct Images : GWCImageSource {
    const platform::graphics::Surface* Find(const std::string&) const override { return nullptr; }
    int MaxHeight() const override { return 16; }
  } images;
  GWCIconListBox icons(&images);
  grid->listBox = &icons;
  grid->SelectItem(grid->FindItem(-1));
  ClickValue(icon);
  ASSERT_TRUE(list->IsOpen());
  EXPECT_EQ(list->ListBox(), &icons);
  EXPECT_EQ(icons.GetItemHeight(), 24);
  const Rect r = icons.WindowRect();
  // The program's box keeps its own width and is lined up with the control's right edge, where the
  // control's own list takes the control's width.
  EXPECT_EQ(r.Width(), GWCIconListBox::kWidth);
  EXPECT_EQ(r.Height(), 24 * GWCIconListBox::kEntries + 2);
  EXPECT_EQ(r.right, list->WindowRect().right);
  EXPECT_EQ(r.top, list->WindowRect().bottom);
  // The program's list takes the grid's background.
  Key(vk::kDown);
  Key(vk::kReturn);
  EXPECT_EQ(TextOf(icon), "Browse...");
  // The box is local to this test while the grid lives on until the fixture ends, so the grid's
  // pointer is cleared and the window destroyed before the box goes out of scope.
  grid->listBox = nullptr;
  icons.Destroy();
}

// buttonSets is the text the program's answer puts in the value, and buttonAnswer tells whether it
// reports success. The first click has to log the question before the edit and the change; with a
// false answer the question is all that is logged.
TEST_F(EditorTest, TheButtonAsksTheProgramAndReportsTheChange) {
  GWCDeepIterator colour = AddText(category, 9, "Text Color", "editbutton", "");
  Pump();
  ClickValue(colour);
  auto* button = dynamic_cast<GWCInPlaceButton*>(Editor());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Text(), "...");
  const Rect b = button->ButtonRect();
  EXPECT_EQ(b.Width(), pw::Metric(pw::SystemMetric::HScrollHeight));

  grid->buttonSets = "#FF0000";
  grid->log.clear();
  Click(pw::Injector::At(*button, b.Centre()));
  EXPECT_EQ(grid->log, (std::vector<std::string>{"button 9", "begin 9", "changed 9"}));
  EXPECT_EQ(button->EditPart()->Text(), "#FF0000");
  EXPECT_TRUE(List().HasFocus());

  grid->buttonAnswer = false;
  grid->log.clear();
  Click(pw::Injector::At(*button, b.Centre()));
  EXPECT_EQ(grid->log, (std::vector<std::string>{"button 9"}));

  // A press that leaves the button before the release does nothing.
  grid->log.clear();
  input_.Press(pw::Injector::At(*button, b.Centre()));
  Pump();
  EXPECT_TRUE(button->IsPressed());
  // The point (2, 2) is in the edit's part of the control, so the release misses the button and
  // the press is dropped.
  input_.Release(pw::Injector::At(*button, {2, 2}));
  Pump();
  EXPECT_FALSE(button->IsPressed());
  EXPECT_TRUE(grid->log.empty());
  // The click went to the row window first only when the button was hidden;
  // the row window's question about click-through says "on the button".
  const long packed = gwcmsg::Pack(b.Centre().x, b.Centre().y);
  EXPECT_NE(button->Send(GWCMsg().forbidClickThrough, packed), 0);
  EXPECT_EQ(button->Send(GWCMsg().forbidClickThrough, gwcmsg::Pack(1, 1)), 0);
}

// From a row with the keyboard on the rows: Return, F4 and Alt+Down open a
// choice's list and a colour's picker (the program's answer to the
// button); Tab stops at a row's button before it leaves the grid.
TEST_F(EditorTest, KeysOnAChoiceOrColourRowOpenItsListOrPicker) {
  static std::string a = "_blank", b = "_top";
  GWCDeepIterator frame = AddText(category, 5, "Target Frame", "list", "_top");
  (*frame)->GetValue()->SetOptions(kindCString, {&a, &b});
  GWCDeepIterator colour = AddText(category, 9, "Text Color", "editbutton", "");
  Pump();
  // Alt goes down before the key and up after it, and events are pumped only at the end, so the
  // key is seen with Alt held.
  const auto press = [&](int key, bool alt) {
    if (alt) input_.KeyDown(vk::kAlt);
    input_.Key(key);
    if (alt) input_.KeyUp(vk::kAlt);
    Pump();
  };
  struct Case {
    int key;
    bool alt;
  };
  // Function key codes follow one another, so kF1 + 3 is F4. For each key the list row and then
  // the colour row are tried.
  for (const Case c : {Case{vk::kReturn, false}, Case{vk::kF1 + 3, false}, Case{vk::kDown, true}}) {
    SCOPED_TRACE(c.key);
    grid->SelectItem(frame);
    // Opening an editor takes the keyboard off the rows, so the focus is put back for each try.
    List().SetFocus();
    Pump();
    press(c.key, c.alt);
    auto* list = dynamic_cast<GWCInPlaceList*>(Editor());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->IsOpen());
    // Esc closes the list with the value as it was, so the next key starts from "_top" again.
    Key(vk::kEscape);
    EXPECT_EQ(TextOf(frame), "_top");

    grid->SelectItem(colour);
    List().SetFocus();
    Pump();
    grid->log.clear();
    press(c.key, c.alt);
    EXPECT_EQ(Count("button 9"), 1);
  }

  grid->SelectItem(colour);
  List().SetFocus();
  Pump();
  auto* button = dynamic_cast<GWCInPlaceButton*>(Editor());
  ASSERT_NE(button, nullptr);
  Key(vk::kTab);
  EXPECT_TRUE(button->HasFocus());
}

// A colour the cell cannot read is refused with the reason, and the text
// stays in the editor for correction; the value keeps its colour.
TEST_F(EditorTest, AnInvalidColourIsRefusedAndKeptForCorrection) {
  // The type has to be registered before a property of its kind is added, and it is taken out
  // again at the end so that other tests do not find it.
  PropertiesCtrl::RegisterValueType(HtmlColorValueType::Instance());
  {
    platform::ui::ScriptedUi ui;
    platform::ui::ScopedUi scoped(ui);
    GWCDeepIterator colour = grid->AddProperty(category, 9, "Text Color", kindHtmlColor);
    (*colour)->GetValue()->ParseText("#FF0000");
    (*colour)->SetFeel(grid->GetFeel("editbutton"));
    Pump();
    ClickValue(colour);
    auto* button = dynamic_cast<GWCInPlaceButton*>(Editor());
    ASSERT_TRUE(button && button->EditPart());
    struct Case {
      const char* typed;
      bool refused;
      const char* stored;
    };
    // The cases run in order on one row, and the stored text carries over: "navy" is taken and
    // stored as "Navy", so the refused "#12" after it must leave "Navy" and not the first colour.
    for (const Case& c : {Case{"XY", true, "#FF0000"}, Case{"navy", false, "Navy"}, Case{"#12", true, "Navy"},
                          Case{"", false, ""}}) {
      SCOPED_TRACE(c.typed);
      button->EditPart()->SetFocus();
      button->EditPart()->SetText(c.typed);
      Pump();
      grid->log.clear();
      // The number of messages so far is kept, so a refusal shows as exactly one more and an
      // accepted text as none.
      const std::size_t shown = ui.Shown().size();
      Key(vk::kReturn);
      EXPECT_EQ(TextOf(colour), c.stored);
      EXPECT_EQ(ui.Shown().size(), shown + (c.refused ? 1u : 0u));
      if (c.refused) {
        EXPECT_EQ(ui.Shown().back().text, kInvalidColourText);
        EXPECT_TRUE(button->EditPart()->HasFocus());
        EXPECT_EQ(button->EditPart()->Text(), c.typed);
        EXPECT_EQ(Count("changed 9"), 0);
      }
    }
    // The grid goes before the scripted messages and before the type is unregistered, since its
    // rows still use the type.
    grid.reset();
  }
  PropertiesCtrl::UnregisterValueType(HtmlColorValueType::Instance());
}

}  // namespace
}  // namespace gridtest
