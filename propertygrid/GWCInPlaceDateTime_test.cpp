// The "datetime" rows of a live grid.
#include "propertygrid/GWCInPlaceDateTime.h"

#include <gtest/gtest.h>

#include "platform/window/Keys.h"
#include "propertygrid/DateFormat.h"
#include "propertygrid/GWCFeel.h"
#include "propertygrid/GridTestSupport.h"

namespace gridtest {
namespace {

namespace vk = pw::vk;
namespace desk = pw::desktop;
using Field = DateTimePickerControl::Field;
using pw::Rect;

double OleDay(int year, int month, int day, int hour = 0, int minute = 0) {
  desk::DateTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  return *desk::ToOleDay(t);
}

class DateTimeRowTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    category = grid->AddCategory(-1, "Schedule");
  }

  GWCDeepIterator AddDate(int id, const std::string& name, GWCDateTime* data, int kind) {
    GWCDeepIterator it = grid->AddProperty(category, id, name, kind, data);
    (*it)->SetFeel(grid->GetFeel("datetime"));
    return it;
  }
  GWCInPlaceDateTime* Picker() { return dynamic_cast<GWCInPlaceDateTime*>(List().GetInPlaceControl()); }
  // Clicks the value cell of `it`, `dx` pixels into it.
  void ClickValue(const GWCDeepIterator& it, int dx) {
    Click(AtRow(it, grid->GetNameColumnWidth() + grid->GetMarginWidth() + 2 + dx));
  }
  // Clicks field `field` of the shown picker.
  void ClickField(Field field) {
    GWCInPlaceDateTime* picker = Picker();
    ASSERT_NE(picker, nullptr);
    Click(pw::Injector::At(*picker, {picker->FieldRect(field).left + 1, 3}));
  }
  void Type(const std::string& text) {
    input_.Type(text);
    Pump();
  }
  int Count(const std::string& line) { return static_cast<int>(std::count(grid->log.begin(), grid->log.end(), line)); }

  GWCDeepIterator category;
  // Bound to the rows; it outlives the grid, which commits into it as it
  // goes.
  GWCDateTime when;
};

TEST_F(DateTimeRowTest, EveryShowMakesAFreshPickerInTheStyleOfTheValue) {
  when = {OleDay(2023, 12, 31, 18), 0};
  GWCDeepIterator date = AddDate(2, "Starts", &when, kindDate);
  GWCDeepIterator time = AddDate(3, "At", &when, kindTime);
  Pump();
  grid->SelectItem(date);
  Pump();
  GWCInPlaceDateTime* first = Picker();
  ASSERT_NE(first, nullptr);
  const pw::WindowHandle firstHandle = first->Handle();
  EXPECT_EQ(first->ControlStyle() & DateTimePickerControl::kTimeFormat, 0u);
  EXPECT_EQ(first->Format(), gwc::ProcessDateFormat());
  EXPECT_EQ(first->DisplayText(), TextOf(date));
  EXPECT_EQ(first->DisplayText(), "12/31/2023");
  // The text lines up with the painted value.
  EXPECT_EQ(first->FieldRect(Field::Month).left, TextIndent);

  grid->SelectItem(time);
  Pump();
  GWCInPlaceDateTime* second = Picker();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(firstHandle.Get(), nullptr);  // the date's picker is gone
  EXPECT_NE(second->ControlStyle() & DateTimePickerControl::kTimeFormat, 0u);
  EXPECT_EQ(second->Format(), gwc::ProcessTimeFormat());
  EXPECT_EQ(second->DisplayText(), "06:00:00 PM");
  EXPECT_EQ(second->Id(), grid->GetFeel("datetime")->GetId());

  // A new list font reaches the picker on show.
  const pw::Font big(pw::LogicalFont{-20, 400, false, false, false, ""});
  List().SetFont(big);
  EXPECT_EQ(second->GetFont().Metrics().height, big.Metrics().height);

  grid->SelectItem(date);
  Pump();
  EXPECT_EQ(Picker()->ControlStyle() & DateTimePickerControl::kTimeFormat, 0u);
  EXPECT_EQ(Picker()->GetFont().Metrics().height, big.Metrics().height);
}

TEST_F(DateTimeRowTest, LeavingTheRowCommitsOnceAndKeepsTheOtherHalfOfTheValue) {
  when = {OleDay(2023, 12, 31, 18), 0};
  GWCDeepIterator date = AddDate(2, "Starts", &when, kindDate);
  GWCDeepIterator other = AddText(category, 3, "Title", "edit", "x");
  Pump();
  ClickValue(date, 3);
  GWCInPlaceDateTime* picker = Picker();
  ASSERT_TRUE(picker && picker->HasFocus());  // the click went through to the picker
  EXPECT_EQ(picker->SelectedField(), Field::Month);
  grid->log.clear();
  Key(vk::kUp);
  Key(vk::kUp);
  EXPECT_EQ(picker->DisplayText(), "02/28/2023");
  EXPECT_EQ(TextOf(date), "12/31/2023");  // nothing stored while editing
  EXPECT_EQ(grid->log, (std::vector<std::string>{"begin 2"}));

  ClickValue(other, 3);
  EXPECT_EQ(TextOf(date), "02/28/2023");
  EXPECT_DOUBLE_EQ(when.date, OleDay(2023, 2, 28, 18));
  EXPECT_EQ(grid->log, (std::vector<std::string>{"begin 2", "selected 3", "changed 2"}));

  // A time row edits the time and keeps the day; Enter leaves the picker.
  GWCDeepIterator time = AddDate(4, "At", &when, kindTime);
  Pump();
  ClickValue(time, 3);
  ClickField(Field::AmPm);
  Type("a");
  Key(vk::kReturn);
  EXPECT_TRUE(List().HasFocus());
  EXPECT_EQ(TextOf(time), "06:00:00 AM");
  EXPECT_DOUBLE_EQ(when.date, OleDay(2023, 2, 28, 6));
  EXPECT_EQ(Count("changed 4"), 1);
}

TEST_F(DateTimeRowTest, EscapeCancelsTabMovesOnAndTypingOnTheRowStartsAnEdit) {
  when = {OleDay(2023, 12, 31), 0};
  GWCDeepIterator date = AddDate(2, "Starts", &when, kindDate);
  Pump();
  ClickValue(date, 3);
  Key(vk::kDown);
  Key(vk::kEscape);
  EXPECT_TRUE(List().HasFocus());
  EXPECT_EQ(TextOf(date), "12/31/2023");
  EXPECT_EQ(Count("changed 2"), 0);

  // A digit typed on the selected row goes to the picker's first field.
  ASSERT_EQ(grid->GetSelectedItem(), date);
  Type("11");
  ASSERT_TRUE(Picker()->HasFocus());
  EXPECT_EQ(Picker()->DisplayText(), "11/30/2023");
  input_.Key(vk::kTab);
  Pump();
  EXPECT_TRUE(List().HasFocus());
  EXPECT_EQ(TextOf(date), "11/30/2023");
  EXPECT_EQ(Count("changed 2"), 1);
  EXPECT_EQ(Count("begin 2"), 2);  // one per edit
}

TEST_F(DateTimeRowTest, TheCalendarKeepsTheEditorAndItsDayIsStoredOnLeaving) {
  when = {OleDay(2023, 12, 31, 9), 0};
  // Above the row: the calendar opens over the rows below.
  GWCDeepIterator other = AddText(category, 3, "Title", "edit", "x");
  GWCDeepIterator date = AddDate(2, "Starts", &when, kindDate);
  Pump();
  const Rect row = grid->GetItemRect(date);
  // A click on the drop button of a row not yet selected opens the calendar.
  Click(pw::Injector::At(List(), {row.right - 4, (row.top + row.bottom) / 2}));
  GWCInPlaceDateTime* picker = Picker();
  ASSERT_TRUE(picker && picker->IsDroppedDown());
  EXPECT_TRUE(List().IsDropDownOpen());
  DateTimeCalendar* calendar = picker->Calendar();
  Click(pw::Injector::At(*calendar, calendar->DayRect(24).Centre()));
  EXPECT_FALSE(picker->IsDroppedDown());
  EXPECT_FALSE(List().IsDropDownOpen());
  EXPECT_TRUE(picker->HasFocus());
  EXPECT_EQ(TextOf(date), "12/31/2023");
  EXPECT_EQ(Count("begin 2"), 1);

  // A click on another row closes an open calendar without its day, and
  // the picker's own change is stored.
  Key(vk::kF1 + 3);
  ASSERT_TRUE(picker->IsDroppedDown());
  Key(vk::kLeft);
  ClickValue(other, 3);
  EXPECT_EQ(TextOf(date), "12/24/2023");
  EXPECT_DOUBLE_EQ(when.date, OleDay(2023, 12, 24, 9));
  EXPECT_EQ(Count("changed 2"), 1);
  EXPECT_EQ((*date)->GetEditorWindow(), nullptr);
}

TEST_F(DateTimeRowTest, ARowWithoutADateGetsOneOnlyWhenTheUserPicksIt) {
  when = {0, 1};
  GWCDeepIterator date = AddDate(2, "Ends", &when, kindDate);
  GWCDeepIterator other = AddText(category, 3, "Title", "edit", "x");
  Pump();
  EXPECT_EQ(TextOf(date), "");
  ClickValue(date, 3);
  ASSERT_NE(Picker(), nullptr);
  ClickValue(other, 3);
  EXPECT_EQ(when.status, 1);
  EXPECT_EQ(Count("changed 2"), 0);

  ClickValue(date, 3);
  Key(vk::kUp);
  const std::string picked = Picker()->DisplayText();
  ClickValue(other, 3);
  EXPECT_EQ(when.status, 0);
  EXPECT_EQ(TextOf(date), picked);
  EXPECT_EQ(Count("changed 2"), 1);

  // A report posted for a row that is gone by the time it arrives is dropped.
  ClickValue(date, 3);
  Key(vk::kUp);
  List().SetFocus();
  grid->RemoveAll();
  grid->log.clear();
  Pump();
  EXPECT_EQ(Count("changed 2"), 0);
}

}  // namespace
}  // namespace gridtest
