/*
 * Drives a DateTimePickerControl with injected keys, text and clicks, then checks the text it
 * shows, its selected field, its stored time and what its parent is told. Each test calls Make for
 * a picker with a given picture, time and style, sends input through the fixture's helpers, which
 * pump before they return, and compares the outcome. The parent's log lives as long as the test
 * and is emptied by Make, so an expected list covers what happened since the last Make or the last
 * explicit clear.
 */
#include "propertygrid/DateTimePickerControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/Keys.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/WindowTestSupport.h"

namespace {

namespace pw = platform::window;
namespace vk = pw::vk;
using DateTime = pw::desktop::DateTime;
using Field = DateTimePickerControl::Field;
using pw::Rect;

// Nothing is checked here, so the refusal test can build impossible dates with it. dayOfWeek is
// left at its default, so a test that expects a day's name relies on the weekday being worked out
// from the date.
DateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  DateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return t;
}

// The picker's parent, writing down what it is told.
class Parent : public pw::Window {
 public:
  std::vector<std::string> log;

 protected:
  std::intptr_t OnNotify(pw::Notification& n) override {
    switch (n.code) {
      case DateTimePickerControl::kDateTimeChange:
        // A change with null data means the picker now holds no date; the two spellings let a test
        // tell clearing from setting.
        log.push_back(n.data ? "change" : "change none");
        break;
      case DateTimePickerControl::kDropDown:
        log.push_back("dropdown");
        break;
      case DateTimePickerControl::kCloseUp:
        log.push_back("closeup");
        break;
      default:
        break;
    }
    return 0;
  }
};

class PickerTest : public pw::testing::HeadlessTest {
 protected:
  void SetUp() override {
    pw::CreateParams p;
    p.rect = {100, 100, 500, 400};
    p.style = pw::style::kPopup | pw::style::kVisible;
    ASSERT_TRUE(parent.Create(p));
  }

  // A fresh picker at `rect` of the parent, showing `time` by `format`.
  DateTimePickerControl& Make(const std::string& format, const DateTime& time, std::uint32_t controlStyle = 0,
                              Rect rect = {10, 10, 210, 30}) {
    // A second Make in the same test replaces the picker, so a reference, calendar pointer or
    // rectangle taken from the earlier one must not be used afterwards.
    picker = std::make_unique<DateTimePickerControl>();
    pw::CreateParams p;
    p.parent = &parent;
    p.rect = rect;
    p.style = pw::style::kChild | pw::style::kVisible;
    p.controlStyle = controlStyle;
    EXPECT_TRUE(picker->Create(p));
    // The format goes in before the time, and the focus comes last so that keys sent by the test
    // reach this picker.
    picker->SetFormat(format);
    EXPECT_TRUE(picker->SetTime(time));
    picker->SetFocus();
    Pump();
    // Whatever the set-up itself reported is dropped here, after the pump, so tests count only the
    // notifications their own input causes.
    parent.log.clear();
    return *picker;
  }
  void Key(int key) {
    input_.Key(key);
    Pump();
  }
  // Alt is held down around the key and released before pumping, so it cannot leak into the next
  // key of the test.
  void AltKey(int key) {
    input_.KeyDown(vk::kAlt);
    input_.Key(key);
    input_.KeyUp(vk::kAlt);
    Pump();
  }
  void Type(const std::string& text) {
    input_.Type(text);
    Pump();
  }
  // The point is in client coordinates of w, which lets the rectangles returned by the picker and
  // the calendar be used directly.
  void Click(const pw::Window& w, pw::Point client) {
    input_.Click(pw::Injector::At(w, client));
    Pump();
  }

  // Declared before the picker so that it is destroyed after it: members go in reverse order, and
  // the picker is created as a child of this window.
  Parent parent;
  std::unique_ptr<DateTimePickerControl> picker;
};

TEST_F(PickerTest, UpAndDownStepTheSelectedFieldWithinItsRange) {
  struct Case {
    const char* format;
    DateTime start;
    Field field;
    int key;
    const char* want;
  };
  // A step changes one field and never carries: December up gives January of the same 2023, and
  // 23:05 up gives 00:05. A year stops at 100 and 9999 instead of wrapping. The day is cut to the
  // length of the new month, so 29 February 2024 becomes 28 February 2025. A 12-hour field wraps
  // inside its half of the day: 11:59 PM goes to 12:59 PM, not to midnight.
  const Case cases[] = {
      {"MM/dd/yyy", At(2024, 3, 31), Field::Month, vk::kUp, "04/30/2024"},  // April has no 31st
      {"MM/dd/yyy", At(2023, 12, 15), Field::Month, vk::kUp, "01/15/2023"},
      {"MM/dd/yyy", At(2024, 3, 1), Field::Day, vk::kDown, "03/31/2024"},
      {"MM/dd/yyy", At(2023, 4, 30), Field::Day, vk::kUp, "04/01/2023"},
      {"MM/dd/yyy", At(2024, 2, 29), Field::Year, vk::kUp, "02/28/2025"},
      {"MM/dd/yyy", At(9999, 12, 31), Field::Year, vk::kUp, "12/31/9999"},
      {"MM/dd/yyy", At(100, 1, 1), Field::Year, vk::kDown, "01/01/0100"},
      {"MMMM d, yyyy", At(2023, 1, 31), Field::Month, vk::kDown, "December 31, 2023"},
      {"hh:mm:ss tt", At(2023, 1, 1, 23, 59), Field::Hour12, vk::kUp, "12:59:00 PM"},
      {"hh:mm:ss tt", At(2023, 1, 1, 0, 30), Field::Hour12, vk::kDown, "11:30:00 AM"},
      {"hh:mm:ss tt", At(2023, 1, 1, 9, 15), Field::AmPm, vk::kUp, "09:15:00 PM"},
      {"hh:mm:ss tt", At(2023, 1, 1, 21, 15), Field::AmPm, vk::kDown, "09:15:00 AM"},
      {"HH:mm", At(2023, 1, 1, 23, 5), Field::Hour24, vk::kUp, "00:05"},
      {"HH:mm", At(2023, 1, 1, 0, 0), Field::Minute, vk::kDown, "00:59"},
      {"H:mm:ss", At(2023, 1, 1, 7, 0, 59), Field::Second, vk::kUp, "7:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " -> " + c.want);
    Make(c.format, c.start);
    ASSERT_TRUE(picker->SelectField(c.field));
    // Taken before the key so that rows already at a limit, such as the year 9999 stepped up, are
    // expected to report nothing.
    const std::string before = picker->DisplayText();
    Key(c.key);
    EXPECT_EQ(picker->DisplayText(), c.want);
    // Only a real change is reported, once; the date stays on the same day
    // when a time field wraps.
    EXPECT_EQ(parent.log.size(), before == c.want ? 0u : 1u);
    // Converting to an OLE day and back works the weekday out afresh from the date, so a stale
    // dayOfWeek left by the step would show up here.
    EXPECT_EQ(picker->Shown().dayOfWeek, pw::desktop::FromOleDay(*pw::desktop::ToOleDay(picker->Shown()))->dayOfWeek);
  }
}

TEST_F(PickerTest, DigitsTypedInSequenceFillTheFieldsAndMoveOn) {
  struct Case {
    const char* format;
    DateTime start;
    const char* typed;
    const char* want;
  };
  // A field ends when it is full or when no further digit could fit. For "431" the 4 cannot begin
  // a two-digit month, so it becomes April, and 31 goes to the day, which is cut to 30. For "0045"
  // the hour 00 becomes 12 and the afternoon of the 15:00 start is kept, giving 12:45 PM.
  const Case cases[] = {
      {"MM/dd/yyy", At(2020, 1, 1), "07042021", "07/04/2021"},
      {"MM/dd/yyy", At(2020, 1, 1), "39", "03/09/2020"},  // a digit that can have no second one ends the field
      {"MM/dd/yyy", At(2023, 4, 1), "431", "04/30/2023"},
      {"MM/dd/yyy", At(2023, 4, 5), "00000000", "01/01/0100"},  // no month, day or year 0
      {"MM/dd/yyy", At(2023, 2, 28), "0229", "02/28/2023"},
      {"M/d/yy", At(2023, 6, 6), "12999", "12/9/99"},
      {"hh:mm tt", At(2023, 1, 1, 15, 0), "0045", "12:45 PM"},
      {"HH:mm:ss", At(2023, 1, 1), "99", "09:09:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + " + " + c.typed);
    Make(c.format, c.start);
    Type(c.typed);
    EXPECT_EQ(picker->DisplayText(), c.want);
  }

  // Digits that leave the field open are stored when the selection moves;
  // one or two digits of a year name a year of the century shown.
  Make("MM/dd/yyy", At(2023, 5, 5));
  ASSERT_TRUE(picker->SelectField(Field::Year));
  Type("19");
  EXPECT_EQ(picker->DisplayText(), "05/05/19");
  // While the year is still open the typed digits are only displayed; the parent hears nothing
  // until they are stored.
  EXPECT_TRUE(parent.log.empty());
  // Left does two things here: it stores the pending 19 as 2019, because the year shown was 2023,
  // and then moves on to the day.
  Key(vk::kLeft);
  EXPECT_EQ(picker->DisplayText(), "05/05/2019");
  EXPECT_EQ(picker->SelectedField(), Field::Day);
  EXPECT_EQ(parent.log, std::vector<std::string>{"change"});

  // Letters choose the half of the day.
  Make("h:mm tt", At(2023, 1, 1, 8, 0));
  ASSERT_TRUE(picker->SelectField(Field::AmPm));
  Type("p");
  EXPECT_EQ(picker->DisplayText(), "8:00 PM");
  Type("P");
  Type("a");
  EXPECT_EQ(picker->DisplayText(), "8:00 AM");
  // Three letters give two changes, since the second P finds the afternoon already set. Upper and
  // lower case count alike.
  EXPECT_EQ(parent.log.size(), 2u);
}

TEST_F(PickerTest, PicturesShowTheirTextAndArrowsSkipIt) {
  struct Case {
    const char* format;
    std::uint32_t style;
    const char* want;
  };
  const DateTime when = At(2023, 12, 31, 18, 0, 5);
  // Quoted text is shown literally and a doubled quote inside it stands for one quote. An empty
  // picture falls back to a default chosen by the style: a date, or a time with kTimeFormat.
  for (const Case& c : {Case{"dddd, MMMM dd, yyyy", 0, "Sunday, December 31, 2023"},
                        Case{"'Week of' d MMM yy", 0, "Week of 31 Dec 23"}, Case{"H:mm 'o''clock'", 0, "18:00 o'clock"},
                        Case{"", 0, "12/31/2023"}, Case{"", DateTimePickerControl::kTimeFormat, "6:00:05 PM"}}) {
    SCOPED_TRACE(c.format);
    Make(c.format, when, c.style);
    EXPECT_EQ(picker->DisplayText(), c.want);
  }

  Make("dddd, MMMM dd, yyyy", when);
  EXPECT_EQ(picker->SelectedField(), Field::Month);  // the day's name is not edited
  std::vector<Field> seen;
  for (int i = 0; i < 3; ++i) {
    Key(vk::kRight);
    seen.push_back(picker->SelectedField());
  }
  // Right goes from the last editable field round to the first, passing over the day's name and
  // the punctuation; Left from the month wraps back to the year.
  EXPECT_EQ(seen, (std::vector<Field>{Field::Day, Field::Year, Field::Month}));
  Key(vk::kLeft);
  EXPECT_EQ(picker->SelectedField(), Field::Year);

  // A click selects the field under it; text between fields selects the
  // nearest one.
  const Rect day = picker->FieldRect(Field::Day);
  Click(*picker, {day.left + 1, 5});
  EXPECT_EQ(picker->SelectedField(), Field::Day);
  Click(*picker, {picker->FieldRect(Field::DayName).left + 1, 5});
  EXPECT_EQ(picker->SelectedField(), Field::Month);
  // The month wraps from December to January within 2023, and the displayed weekday must follow:
  // 31 January 2023 was a Tuesday.
  Key(vk::kUp);
  EXPECT_EQ(picker->DisplayText(), "Tuesday, January 31, 2023");

  // A picture without a field to edit takes no keys.
  Make("dddd 'the day'", when);
  // Field::Text is the answer when nothing in the picture can be edited, and the keys below must
  // then leave both the text and the log untouched.
  EXPECT_EQ(picker->SelectedField(), Field::Text);
  Key(vk::kUp);
  Key(vk::kRight);
  Type("12");
  EXPECT_EQ(picker->DisplayText(), "Sunday the day");
  EXPECT_TRUE(parent.log.empty());
}

TEST_F(PickerTest, TheNoneCheckBoxClearsAndRestoresTheDate) {
  Make("MM/dd/yyy", At(2023, 12, 31), DateTimePickerControl::kShowNone);
  const Rect box = picker->CheckBoxRect();
  ASSERT_FALSE(box.IsEmpty());
  // The check box takes room at the left, so the fields have to start at or beyond its right edge.
  EXPECT_GE(picker->FieldRect(Field::Month).left, box.right);
  Click(*picker, box.Centre());
  EXPECT_FALSE(picker->GetTime().has_value());
  EXPECT_EQ(picker->DisplayText(), "12/31/2023");  // still shown, greyed
  Key(vk::kSpace);
  ASSERT_TRUE(picker->GetTime().has_value());
  EXPECT_EQ(picker->GetTime()->day, 31);
  // Editing a field of a cleared picker checks it again.
  Key(vk::kSpace);
  // December steps up to January, and the same key restores the date. That is one notification,
  // not one for checking and another for the step.
  Key(vk::kUp);
  ASSERT_TRUE(picker->GetTime().has_value());
  EXPECT_EQ(picker->GetTime()->month, 1);
  EXPECT_EQ(parent.log, (std::vector<std::string>{"change none", "change", "change none", "change"}));

  EXPECT_TRUE(picker->SetTime(std::nullopt));
  EXPECT_FALSE(picker->GetTime().has_value());
  EXPECT_TRUE(picker->SetTime(At(2020, 2, 2)));
  EXPECT_TRUE(picker->GetTime().has_value());

  // Without the check box there is always a date.
  Make("", At(2023, 12, 31));
  EXPECT_TRUE(picker->CheckBoxRect().IsEmpty());
  // Without kShowNone a null time is refused and the date stays, and Space has no box to toggle.
  EXPECT_FALSE(picker->SetTime(std::nullopt));
  Key(vk::kSpace);
  EXPECT_TRUE(picker->GetTime().has_value());
}

TEST_F(PickerTest, TimesThatAreNoDateAreRefused) {
  Make("MM/dd/yyy HH:mm:ss", At(2023, 12, 31, 18, 0));
  // Years run from 100 to 9999, so 99 and 10000 fail just outside each end. The other rows break
  // the month, the day for that month and year, or the time. A refused time must leave the earlier
  // one showing.
  for (const DateTime& bad : {At(2023, 2, 29), At(0, 1, 1), At(99, 12, 31), At(10000, 1, 1), At(2023, 13, 1),
                              At(2023, 0, 10), At(2023, 4, 31), At(2023, 1, 0), At(2023, 1, 1, 24, 0),
                              At(2023, 1, 1, 12, 60), At(2023, 1, 1, -1, 0)}) {
    SCOPED_TRACE(std::to_string(bad.year) + "-" + std::to_string(bad.month) + "-" + std::to_string(bad.day));
    EXPECT_FALSE(picker->SetTime(bad));
    EXPECT_EQ(picker->DisplayText(), "12/31/2023 18:00:00");
  }
  EXPECT_TRUE(picker->SetTime(At(2024, 2, 29, 23, 59, 59)));
  EXPECT_EQ(picker->DisplayText(), "02/29/2024 23:59:59");
}

TEST_F(PickerTest, TheCalendarDropsDownNavigatesAndChoosesADay) {
  Make("MM/dd/yyy", At(2023, 12, 31, 18, 30));
  Click(*picker, picker->ButtonRect().Centre());
  ASSERT_TRUE(picker->IsDroppedDown());
  // This pointer is used again after the calendar has closed and reopened, which works because
  // closing hides the window and keeps the object.
  DateTimeCalendar* calendar = picker->Calendar();
  ASSERT_TRUE(calendar && calendar->IsVisible());
  EXPECT_EQ(calendar->WindowRect().top, picker->WindowRect().bottom);
  EXPECT_EQ(calendar->WindowRect().left, picker->WindowRect().left);
  EXPECT_TRUE(picker->HasFocus());  // the calendar never takes it
  EXPECT_EQ(calendar->Title(), "December 2023");
  // 1 December 2023 was a Friday.
  EXPECT_EQ(calendar->DayRect(1), calendar->CellRect(5));
  // With the 1st in cell 5, cell 0 lies five days earlier, on 26 November: the leading cells show
  // the end of the month before.
  EXPECT_EQ(calendar->CellDate(0)->day, 26);

  Click(*calendar, calendar->NextButton().Centre());
  EXPECT_EQ(calendar->Title(), "January 2024");
  Click(*calendar, calendar->NextButton().Centre());
  Click(*calendar, calendar->PreviousButton().Centre());
  EXPECT_EQ(calendar->Title(), "January 2024");
  EXPECT_TRUE(picker->IsDroppedDown());
  Click(*calendar, calendar->DayRect(15).Centre());
  EXPECT_FALSE(picker->IsDroppedDown());
  EXPECT_FALSE(calendar->IsVisible());
  EXPECT_EQ(picker->DisplayText(), "01/15/2024");
  EXPECT_EQ(picker->Shown().hour, 18);  // the time of day stays
  // Turning the months reported nothing. Choosing the day reports the change before the close, so
  // the parent already has the new date when it hears closeup.
  EXPECT_EQ(parent.log, (std::vector<std::string>{"dropdown", "change", "closeup"}));

  // Keys reach the open calendar through the picker: a week on, a month on.
  parent.log.clear();
  AltKey(vk::kDown);
  ASSERT_TRUE(picker->IsDroppedDown());
  // From 15 January, Down goes to the 22nd and Page Down to 22 February. Return then stores that
  // day.
  Key(vk::kDown);
  Key(vk::kPageDown);
  EXPECT_EQ(calendar->Title(), "February 2024");
  Key(vk::kReturn);
  EXPECT_EQ(picker->DisplayText(), "02/22/2024");
  EXPECT_EQ(parent.log, (std::vector<std::string>{"dropdown", "change", "closeup"}));

  // Choosing the day shown changes nothing.
  parent.log.clear();
  Click(*picker, picker->ButtonRect().Centre());
  Click(*calendar, calendar->DayRect(22).Centre());
  EXPECT_EQ(parent.log, (std::vector<std::string>{"dropdown", "closeup"}));
}

TEST_F(PickerTest, EscapeAPressElsewhereOrLosingTheFocusCloseTheCalendarUnchanged) {
  const Rect work = system_.WorkArea();
  Make("MM/dd/yyy", At(2023, 12, 31), 0, {10, 10, 210, 30});
  // The parent now fills the bottom 40 pixels of the work area, which leaves the calendar nowhere
  // to open but above the picker.
  parent.Move({100, work.bottom - 40, 500, work.bottom});
  Pump();
  Click(*picker, picker->ButtonRect().Centre());
  DateTimeCalendar* calendar = picker->Calendar();
  ASSERT_TRUE(picker->IsDroppedDown());
  EXPECT_EQ(calendar->WindowRect().bottom, picker->WindowRect().top);  // no room below
  // Right moves the day marked in the calendar only; Escape throws that move away, so the picker's
  // date is still the 31st.
  Key(vk::kRight);
  Key(vk::kEscape);
  EXPECT_FALSE(picker->IsDroppedDown());
  EXPECT_EQ(picker->DisplayText(), "12/31/2023");

  // Function key codes are consecutive, so this is F4, which opens the calendar like a click on
  // the button.
  Key(vk::kF1 + 3);
  ASSERT_TRUE(picker->IsDroppedDown());
  Click(parent, {300, 5});
  EXPECT_FALSE(picker->IsDroppedDown());

  Click(*picker, picker->ButtonRect().Centre());
  ASSERT_TRUE(picker->IsDroppedDown());
  parent.SetFocus();
  Pump();
  EXPECT_FALSE(picker->IsDroppedDown());
  EXPECT_EQ(picker->DisplayText(), "12/31/2023");
  // Three ways of closing, three pairs, and no change among them.
  EXPECT_EQ(parent.log, (std::vector<std::string>{"dropdown", "closeup", "dropdown", "closeup", "dropdown", "closeup"}));

  // The last month there can be goes no further.
  picker->SetFocus();
  picker->SetTime(At(9999, 12, 31));
  Click(*picker, picker->ButtonRect().Centre());
  Click(*calendar, calendar->NextButton().Centre());
  EXPECT_EQ(calendar->Title(), "December 9999");
  // The month ends before this cell, which would fall in the year 10000, so it has no date.
  EXPECT_FALSE(calendar->CellDate(41).has_value());
  // A week on from the last possible day does not exist, so the marked day stays and Return stores
  // the same date.
  Key(vk::kDown);
  Key(vk::kReturn);
  EXPECT_EQ(picker->DisplayText(), "12/31/9999");
}

TEST_F(PickerTest, TheTimeStyleStepsWithItsArrowsAndHasNoCalendar) {
  Make("", At(2023, 1, 1, 10, 30), DateTimePickerControl::kTimeFormat);
  const Rect pair = picker->ButtonRect();
  EXPECT_EQ(pair.Width(), pw::Metric(pw::SystemMetric::HScrollHeight));
  // The upper half of the arrow pair steps the selected field up, here the hour from 10 to 11.
  // After Right selects the minutes, the lower half takes 30 down to 29.
  Click(*picker, {pair.Centre().x, pair.top + 2});
  EXPECT_EQ(picker->DisplayText(), "11:30:00 AM");
  Key(vk::kRight);
  Click(*picker, {pair.Centre().x, pair.bottom - 2});
  EXPECT_EQ(picker->DisplayText(), "11:29:00 AM");
  AltKey(vk::kDown);
  Key(vk::kF1 + 3);
  EXPECT_FALSE(picker->IsDroppedDown());
  // With the time style the usual opening keys create no calendar window at all.
  EXPECT_EQ(picker->Calendar(), nullptr);
  EXPECT_EQ(parent.log, (std::vector<std::string>{"change", "change", "change"}));
}

}  // namespace
