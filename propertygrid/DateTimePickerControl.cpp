/*
 * Draws and runs an editable date or time field together with its drop-down month calendar. A
 * picture is split into parts_, and painting, hit testing and keys address those parts by index,
 * with selected_ naming the one being edited. Typed digits wait in pending_ until FinishEntry
 * turns them into a field value, so it has to run before selected_ changes. Edits by the user go
 * through Apply, which settles the day, stores the date and then notifies; SetTime stores without
 * notifying. The calendar moves a cursor of its own, and CloseCalendar(true) copies that day back.
 */
#include "propertygrid/DateTimePickerControl.h"

#include <algorithm>

#include "platform/window/Canvas.h"
#include "platform/window/Keys.h"
#include "platform/window/Theme.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/WindowSystem.h"

namespace pw = platform::window;
namespace desk = pw::desktop;
namespace tf = pw::text_format;
namespace vk = pw::vk;
using DateTime = desk::DateTime;
using pw::Rect;

namespace {

// The years an automation date can hold.
constexpr int kFirstYear = 100;
constexpr int kLastYear = 9999;

constexpr const char* kDayLetters[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
// Space around the calendar's title and weeks.
constexpr int kPad = 4;

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A month outside 1 to 12 counts as 31 days, which keeps the table index in range.
int DaysIn(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// 0 for Sunday.
int DayOfWeek(int year, int month, int day) {
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so that a leap day falls at the end of the
  // counted year. For 1 January 2000 the year becomes 1999 and the sum 1999 + 499 - 19 + 4 + 0 + 1
  // = 2484, which leaves 6, a Saturday.
  if (month < 3) --year;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[(month - 1) % 12] + day) % 7;
}

// The day kept within its month, the day of the week set to match.
void Settle(DateTime& t) {
  // The day has to be clamped before the weekday is worked out from it. Year and month are taken
  // as they are, so callers bring them into range first.
  t.day = std::clamp(t.day, 1, DaysIn(t.year, t.month));
  t.dayOfWeek = DayOfWeek(t.year, t.month, t.day);
  t.millisecond = 0;
}

// Brings a value back into low..high from either side. The second "+ n" is there because % keeps
// the sign of a negative number: Wrap(-1, 0, 59) gives (-1 + 60) % 60 = 59, and Wrap(13, 1, 12)
// gives 1.
int Wrap(int value, int low, int high) {
  const int n = high - low + 1;
  return low + ((value - low) % n + n) % n;
}

bool SameDay(const DateTime& a, const DateTime& b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

// The same time of day `days` later; none outside the years that can be held.
std::optional<DateTime> AddDays(const DateTime& t, int days) {
  // Without a time of day the serial number is whole, so adding days to it is plain arithmetic
  // even for dates before the serial's day zero, where a fraction would count the other way. The
  // time is put back afterwards.
  DateTime midnight = t;
  midnight.hour = midnight.minute = midnight.second = midnight.millisecond = 0;
  const std::optional<double> day = desk::ToOleDay(midnight);
  if (!day) return std::nullopt;
  std::optional<DateTime> out = desk::FromOleDay(*day + days);
  if (!out) return std::nullopt;
  out->hour = t.hour;
  out->minute = t.minute;
  out->second = t.second;
  return out;
}

// `months` later, on the month's last day where it is shorter.
std::optional<DateTime> AddMonths(const DateTime& t, int months) {
  // Months are counted from year 0 so that a step over the year's end needs no special case. 31
  // January 2023 plus one month is 2023 * 12 + 0 + 1 = 24277, which splits into 2023 and month 2;
  // Settle then pulls day 31 back to 28.
  const long long total = t.year * 12LL + (t.month - 1) + months;
  if (total < kFirstYear * 12LL || total > kLastYear * 12LL + 11) return std::nullopt;
  DateTime out = t;
  out.year = static_cast<int>(total / 12);
  out.month = static_cast<int>(total % 12) + 1;
  Settle(out);
  return out;
}

// The weekday that Settle fills in is also the number of cells the calendar leaves before the 1st,
// which DayRect and CellDate rely on.
DateTime FirstDayOf(int year, int month) {
  DateTime t;
  t.year = year;
  t.month = month;
  t.day = 1;
  Settle(t);
  return t;
}

}  // namespace

// The calendar.

void DateTimeCalendar::SetFont(const pw::Font& font) {
  font_ = font;
  Invalidate();
}

// Moves the highlighted day and the shown month together, so the cursor is in view after any move.
// ShowMonth changes the month alone.
void DateTimeCalendar::Reset(const DateTime& date) {
  cursor_ = date;
  year_ = date.year;
  month_ = date.month;
  Invalidate();
}

std::string DateTimeCalendar::Title() const { return desk::FormatDateTime("MMMM yyyy", FirstDayOf(year_, month_)); }

void DateTimeCalendar::ShowMonth(int months) {
  // Steps from the 1st, so no day has to be shortened. At either end of the year range AddMonths
  // gives none and the shown month stays.
  const std::optional<DateTime> to = AddMonths(FirstDayOf(year_, month_), months);
  if (!to) return;
  year_ = to->year;
  month_ = to->month;
  Invalidate();
}

void DateTimeCalendar::MoveCursor(int days) {
  // A move past the first or last date that can be held is ignored, and the cursor stays where it
  // is.
  if (const std::optional<DateTime> to = AddDays(cursor_, days)) Reset(*to);
}

void DateTimeCalendar::MoveCursorMonths(int months) {
  if (const std::optional<DateTime> to = AddMonths(cursor_, months)) Reset(*to);
}

DateTimeCalendar::Metrics DateTimeCalendar::Measure() const {
  // A tiny canvas that is never shown; it is needed just to measure text in the current font.
  pw::Canvas measure(pw::Size{1, 1});
  measure.SetFont(font_);
  int widest = measure.TextExtent("00").width;
  for (const char* letters : kDayLetters) widest = std::max(widest, measure.TextExtent(letters).width);
  const int height = font_.Metrics().height;
  return {widest + 8, height + 4, height + 8};
}

pw::Size DateTimeCalendar::PreferredSize() const {
  const Metrics m = Measure();
  pw::Canvas measure(pw::Size{1, 1});
  measure.SetFont(font_);
  // A sample with a long month name stands in for the title, so the width does not change from
  // month to month. The two title heights leave room for the arrow buttons.
  const int title = measure.TextExtent("September 9999").width + 2 * m.titleHeight + 2 * kPad;
  return {std::max(7 * m.cellWidth + 2 * kPad, title), GridTop(m) + 6 * m.cellHeight + kPad};
}

Rect DateTimeCalendar::PreviousButton() const {
  const int side = Measure().titleHeight - 4;
  return {kPad, 2, kPad + side, 2 + side};
}

Rect DateTimeCalendar::NextButton() const {
  const int side = Measure().titleHeight - 4;
  const int width = PreferredSize().width;
  return {width - kPad - side, 2, width - kPad, 2 + side};
}

Rect DateTimeCalendar::CellRect(int index) const {
  if (index < 0 || index >= kCells) return {};
  const Metrics m = Measure();
  // Centres the seven columns when the title is what made the calendar wide.
  const int left = (PreferredSize().width - 7 * m.cellWidth) / 2;
  // Cells run row by row from the top left: index 9 is column 2 of row 1.
  const int x = left + index % 7 * m.cellWidth;
  const int y = GridTop(m) + index / 7 * m.cellHeight;
  return {x, y, x + m.cellWidth, y + m.cellHeight};
}

Rect DateTimeCalendar::DayRect(int day) const {
  if (day < 1 || day > DaysIn(year_, month_)) return {};
  // A 31-day month that starts on a Saturday ends in cell 6 + 31 - 1 = 36, so six weeks of 42
  // cells hold every month.
  return CellRect(FirstDayOf(year_, month_).dayOfWeek + day - 1);
}

std::optional<DateTime> DateTimeCalendar::CellDate(int index) const {
  if (index < 0 || index >= kCells) return std::nullopt;
  const DateTime first = FirstDayOf(year_, month_);
  // Cells before the 1st get a negative offset and show the month before. January 2000 starts on a
  // Saturday (6), so cell 0 is six days earlier, 26 December 1999.
  return AddDays(first, index - first.dayOfWeek);
}

void DateTimeCalendar::OnPaint(pw::Canvas& canvas, const Rect&) {
  const Rect client = ClientRect();
  if (client.IsEmpty()) return;
  // Everything is drawn into this off-screen canvas and copied once at the end, which avoids
  // flicker, as the background erase is suppressed.
  pw::Canvas memory(client.GetSize(), canvas.Scale());
  memory.FillSolidRect(client, pw::SysColour(pw::SystemColour::Window));
  memory.SetFont(font_);
  memory.SetBackgroundMode(pw::BackgroundMode::Transparent);
  const Metrics m = Measure();
  const unsigned centred = tf::kCentre | tf::kVCentre | tf::kSingleLine | tf::kNoPrefix;

  memory.FillSolidRect({0, 0, client.right, m.titleHeight}, pw::SysColour(pw::SystemColour::ButtonFace));
  if (!pw::DrawThemed(memory, PreviousButton(), pw::ThemePart::ScrollArrowLeft, 0)) {
    memory.DrawFrameControl(PreviousButton(), pw::FrameControl::ScrollLeft, 0);
  }
  if (!pw::DrawThemed(memory, NextButton(), pw::ThemePart::ScrollArrowRight, 0)) {
    memory.DrawFrameControl(NextButton(), pw::FrameControl::ScrollRight, 0);
  }
  memory.SetTextColour(pw::SysColour(pw::SystemColour::ButtonText));
  Rect title{0, 0, client.right, m.titleHeight};
  memory.DrawText(Title(), title, centred);

  memory.SetTextColour(pw::SysColour(pw::SystemColour::WindowText));
  for (int column = 0; column < 7; ++column) {
    const Rect cell = CellRect(column);
    Rect r{cell.left, m.titleHeight, cell.right, m.titleHeight + m.cellHeight};
    memory.DrawText(kDayLetters[column], r, centred);
  }
  const Rect first = CellRect(0);
  // Fills the one pixel row that GridTop leaves between the day names and the first week.
  memory.FillSolidRect({first.left, GridTop(m) - 1, first.left + 7 * m.cellWidth, GridTop(m)},
                       pw::SysColour(pw::SystemColour::ButtonShadow));

  for (int i = 0; i < kCells; ++i) {
    const std::optional<DateTime> day = CellDate(i);
    // Cells beyond the range of dates stay blank.
    if (!day) continue;
    Rect r = CellRect(i);
    if (SameDay(*day, cursor_)) {
      memory.FillSolidRect(r, pw::SysColour(pw::SystemColour::Highlight));
      memory.SetTextColour(pw::SysColour(pw::SystemColour::HighlightText));
    } else {
      const bool inMonth = day->year == year_ && day->month == month_;
      memory.SetTextColour(pw::SysColour(inMonth ? pw::SystemColour::WindowText : pw::SystemColour::GrayText));
    }
    memory.DrawText(std::to_string(day->day), r, centred);
  }
  canvas.Blit(client, memory, {0, 0});
}

bool DateTimeCalendar::OnMouse(const pw::MouseEvent& event) {
  // Presses and moves of other buttons are swallowed here, while a wheel event is reported as not
  // handled.
  if (event.button != pw::MouseButton::Left) return event.action != pw::MouseAction::Wheel;
  if (event.action == pw::MouseAction::Down || event.action == pw::MouseAction::DoubleClick) {
    // Paging moves the shown month alone, so the highlighted day may go out of view until the
    // cursor moves again.
    if (PreviousButton().Contains(event.point)) ShowMonth(-1);
    if (NextButton().Contains(event.point)) ShowMonth(1);
    return true;
  }
  if (event.action == pw::MouseAction::Up) {
    // A day is chosen where the button is let go.
    for (int i = 0; i < kCells; ++i) {
      if (!CellRect(i).Contains(event.point)) continue;
      // Choose hides the calendar and may notify the picker's parent, so the loop ends right after
      // it.
      if (const std::optional<DateTime> day = CellDate(i)) picker_.Choose(*day);
      break;
    }
  }
  return true;
}

// The picker.

DateTimePickerControl::DateTimePickerControl() {
  DateTime now = desk::LocalTime();
  now.millisecond = 0;
  // A clock outside the range of dates falls back to 1 January 2000, so that time_ starts as a
  // date that can be held.
  if (!desk::ToOleDay(now)) now = FirstDayOf(2000, 1);
  Settle(now);
  time_ = now;
  ParsePicture();
}

// Destroy is called here because virtual calls made from the base destructor would no longer reach
// this class's overrides.
DateTimePickerControl::~DateTimePickerControl() { Destroy(); }

bool DateTimePickerControl::OnCreate() {
  // Parsed a second time because the default picture depends on kTimeFormat, and the style may
  // differ from what the constructor saw.
  ParsePicture();
  return true;
}

// Closing also removes the mouse hook, which must not stay registered once the window is gone.
void DateTimePickerControl::OnDestroy() { CloseCalendar(false); }

void DateTimePickerControl::OnShowWindow(bool shown) {
  if (!shown) CloseCalendar(false);
}

void DateTimePickerControl::SetFont(const pw::Font& font) {
  font_ = font;
  if (calendar_) calendar_->SetFont(font);
  Invalidate();
}

void DateTimePickerControl::SetTextMargin(int pixels) {
  textMargin_ = std::max(0, pixels);
  Invalidate();
}

bool DateTimePickerControl::SetTime(const std::optional<DateTime>& time) {
  if (!time) {
    // Without the check box there is no way to show "no date", so the request is refused and the
    // state is left alone.
    if ((ControlStyle() & kShowNone) == 0) return false;
    checked_ = false;
    pending_.clear();
    Invalidate();
    return true;
  }
  DateTime t = *time;
  t.millisecond = 0;
  // The check has to come before Settle, which would otherwise turn 30 February into a valid last
  // day of the month instead of letting it be refused.
  if (!desk::ToOleDay(t)) return false;
  Settle(t);
  time_ = t;
  checked_ = true;
  // Digits half typed belong to the old date; left in place they would overwrite the new one at
  // the next FinishEntry.
  pending_.clear();
  if (open_ && calendar_) calendar_->Reset(time_);
  Invalidate();
  return true;
}

std::optional<DateTime> DateTimePickerControl::GetTime() const {
  if (!checked_ && (ControlStyle() & kShowNone) != 0) return std::nullopt;
  return time_;
}

void DateTimePickerControl::SetFormat(const std::string& picture) {
  format_ = picture;
  ParsePicture();
}

// Splits the picture into parts_, one for each run of a field letter, with neighbouring literal
// text merged into one part. "h:mm tt" gives Hour12 "h", Text ":", Minute "mm", Text " " and AmPm
// "tt". The selection and pending digits refer to the old parts, so both are reset.
void DateTimePickerControl::ParsePicture() {
  const bool timeStyle = (ControlStyle() & kTimeFormat) != 0;
  const std::string picture =
      !format_.empty() ? format_ : timeStyle ? desk::kTimeFormat : desk::kShortDateFormat;
  parts_.clear();
  auto text = [this](const std::string& s) {
    if (!parts_.empty() && parts_.back().field == Field::Text) {
      parts_.back().text += s;
    } else {
      parts_.push_back({Field::Text, s});
    }
  };
  for (std::size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '\'') {
      // Quoted text to the closing quote; two quotes are one quote.
      std::string quoted;
      // Two quotes outside quoted text stand for one quote. Inside, the loop below treats them the
      // same way, so 'o''clock' reads as o'clock; an unclosed quote runs to the end of the
      // picture.
      if (i + 1 < picture.size() && picture[i + 1] == '\'') {
        text("'");
        i += 2;
        continue;
      }
      ++i;
      while (i < picture.size()) {
        if (picture[i] != '\'') {
          quoted += picture[i++];
        } else if (i + 1 < picture.size() && picture[i + 1] == '\'') {
          quoted += '\'';
          i += 2;
        } else {
          ++i;
          break;
        }
      }
      text(quoted);
      continue;
    }
    std::size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    const std::string letters(run, c);
    i += run;
    Field field = Field::Text;
    switch (c) {
      case 'd':
        // One or two letters are the day's number; three or more are its name, which is shown but
        // cannot be selected.
        field = run <= 2 ? Field::Day : Field::DayName;
        break;
      case 'M':
        field = Field::Month;
        break;
      case 'y':
        field = Field::Year;
        break;
      case 'h':
        field = Field::Hour12;
        break;
      case 'H':
        field = Field::Hour24;
        break;
      case 'm':
        field = Field::Minute;
        break;
      case 's':
        field = Field::Second;
        break;
      case 't':
        field = Field::AmPm;
        break;
      default:
        text(letters);
        // Continues the outer loop, so a run of literal characters does not also become a field.
        continue;
    }
    parts_.push_back({field, letters});
  }
  pending_.clear();
  selected_ = -1;
  // The first editable field becomes selected; a picture without one leaves selected_ at -1, which
  // the editing methods check for.
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    if (IsEditable(i)) {
      selected_ = static_cast<int>(i);
      break;
    }
  }
  Invalidate();
}

bool DateTimePickerControl::IsEditable(std::size_t index) const {
  if (index >= parts_.size()) return false;
  const Field f = parts_[index].field;
  return f != Field::Text && f != Field::DayName;
}

std::string DateTimePickerControl::PartText(std::size_t index) const {
  const Part& part = parts_[index];
  if (part.field == Field::Text) return part.text;
  // While digits are being typed the field shows them as they are, not the date, which does not
  // change until FinishEntry.
  if (static_cast<int>(index) == selected_ && !pending_.empty()) return pending_;
  return desk::FormatDateTime(part.text, time_);
}

std::string DateTimePickerControl::DisplayText() const {
  std::string out;
  for (std::size_t i = 0; i < parts_.size(); ++i) out += PartText(i);
  return out;
}

int DateTimePickerControl::TextLeft() const {
  const Rect box = CheckBoxRect();
  return box.IsEmpty() ? textMargin_ : box.right + textMargin_;
}

// Gives one rectangle for each part, at the same index as in parts_; painting and hit testing
// depend on that. Widths come from the text as shown, so they shift while digits are typed.
std::vector<Rect> DateTimePickerControl::Layout() const {
  pw::Canvas measure(pw::Size{1, 1});
  measure.SetFont(font_);
  const int bottom = ClientRect().bottom;
  std::vector<Rect> rects;
  rects.reserve(parts_.size());
  int x = TextLeft();
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const int width = measure.TextExtent(PartText(i)).width;
    rects.push_back({x, 0, x + width, bottom});
    x += width;
  }
  return rects;
}

DateTimePickerControl::Field DateTimePickerControl::SelectedField() const {
  return selected_ >= 0 ? parts_[static_cast<std::size_t>(selected_)].field : Field::Text;
}

Rect DateTimePickerControl::FieldRect(Field field) const {
  const std::vector<Rect> rects = Layout();
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    if (parts_[i].field == field) return rects[i];
  }
  return {};
}

bool DateTimePickerControl::SelectField(Field field) {
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    if (parts_[i].field == field && IsEditable(i)) {
      Select(static_cast<int>(i));
      return true;
    }
  }
  return false;
}

Rect DateTimePickerControl::CheckBoxRect() const {
  if ((ControlStyle() & kShowNone) == 0) return {};
  const Rect c = ClientRect();
  // The box shrinks to fit a low control. With a size of 13 and a height of 20 the top is (20 -
  // 13) / 2 = 3.
  const int side = std::max(0, std::min(pw::Metric(pw::SystemMetric::CheckBoxSize), c.Height()));
  const int top = (c.Height() - side) / 2;
  return {2, top, 2 + side, top + side};
}

Rect DateTimePickerControl::ButtonRect() const {
  const Rect c = ClientRect();
  const int width = std::min(c.Width(), pw::Metric(pw::SystemMetric::HScrollHeight));
  return {c.right - width, 0, c.right, c.bottom};
}

void DateTimePickerControl::Select(int index) {
  // Must come before selected_ changes, as the digits are stored into the field it names.
  // Selecting the same field again also ends the typing.
  FinishEntry();
  if (index == selected_) return;
  selected_ = index;
  Invalidate();
}

void DateTimePickerControl::MoveSelection(int step) {
  FinishEntry();
  // Read after FinishEntry, which can notify the parent and so let it change the picture.
  const int n = static_cast<int>(parts_.size());
  if (n == 0 || selected_ < 0) return;
  for (int i = 1; i <= n; ++i) {
    // Text and day names are skipped and the ends join up: with five parts, going right from 4
    // gives Wrap(5, 0, 4) = 0. The last round comes back to the starting field, so a lone field
    // stays selected.
    const int at = Wrap(selected_ + step * i, 0, n - 1);
    if (IsEditable(static_cast<std::size_t>(at))) {
      Select(at);
      return;
    }
  }
}

// Changing a field can leave a day the month lacks, such as 31 April, which Settle makes 30. The
// state is stored before the notification, so that a parent calling GetTime sees the new date.
void DateTimePickerControl::Apply(DateTime t) {
  Settle(t);
  // Turning the check box back on counts as a change even when the date is the same.
  const bool changed = !checked_ || !(t == time_);
  checked_ = true;
  time_ = t;
  if (!changed) return;
  Invalidate();
  OnDateTimeChange();
}

void DateTimePickerControl::Step(int delta) {
  // Stores typed digits first, so the step starts from the number on screen.
  FinishEntry();
  if (selected_ < 0) return;
  DateTime t = time_;
  switch (SelectedField()) {
    case Field::Day:
      // Turns within the month without carrying: the 31st steps up to the 1st of the same month.
      t.day = Wrap(t.day + delta, 1, DaysIn(t.year, t.month));
      break;
    case Field::Month:
      t.month = Wrap(t.month + delta, 1, 12);
      break;
    case Field::Year:
      // The year stops at 100 and 9999 instead of wrapping round.
      t.year = std::clamp(t.year + delta, kFirstYear, kLastYear);
      break;
    case Field::Hour12:
      // The hour turns within its half of the day (11 PM goes up to 12 PM);
      // the half is a field of its own.
      t.hour = t.hour / 12 * 12 + Wrap(t.hour % 12 + delta, 0, 11);
      break;
    case Field::Hour24:
      t.hour = Wrap(t.hour + delta, 0, 23);
      break;
    case Field::Minute:
      t.minute = Wrap(t.minute + delta, 0, 59);
      break;
    case Field::Second:
      t.second = Wrap(t.second + delta, 0, 59);
      break;
    case Field::AmPm:
      // There are two halves, so stepping up and down do the same: 15 becomes 3, and 3 becomes 15.
      t.hour = (t.hour + 12) % 24;
      break;
    default:
      return;
  }
  Apply(t);
}

namespace {
// How many digits a field takes and the largest value it can hold; TypeDigit uses both to tell
// when typing is complete.
struct DigitLimits {
  std::size_t digits;
  int largest;
};
}  // namespace

void DateTimePickerControl::TypeDigit(int digit) {
  if (selected_ < 0) return;
  const Part& part = parts_[static_cast<std::size_t>(selected_)];
  // These defaults fit minutes and seconds; the other fields replace one or both numbers.
  DigitLimits limits{2, 59};
  switch (part.field) {
    case Field::Day:
      limits.largest = DaysIn(time_.year, time_.month);
      break;
    case Field::Month:
      limits.largest = 12;
      break;
    case Field::Year:
      limits = part.text.size() <= 2 ? DigitLimits{2, 99} : DigitLimits{4, kLastYear};
      break;
    case Field::Hour12:
      limits.largest = 12;
      break;
    case Field::Hour24:
      limits.largest = 23;
      break;
    case Field::Minute:
    case Field::Second:
      break;
    default:
      return;
  }
  // Typing into a cleared control turns its check box on at once, and the parent hears of that
  // before the number itself is stored.
  if (!checked_) Apply(time_);
  pending_ += static_cast<char>('0' + digit);
  const int typed = std::stoi(pending_);
  // Waits for another digit while one could still fit. In the month field 1 waits, as 10 is not
  // above 12, but 2 is complete because 20 is. In a 28-day February a 3 is complete at once.
  if (pending_.size() < limits.digits && typed * 10 <= limits.largest) {
    Invalidate();
    return;
  }
  // The field can take no more digits: on to the next field, if any.
  FinishEntry();
  // Goes forward without wrapping, so after the last field the selection stays and the next digit
  // starts a new number there.
  for (std::size_t i = static_cast<std::size_t>(selected_) + 1; i < parts_.size(); ++i) {
    if (IsEditable(i)) {
      Select(static_cast<int>(i));
      break;
    }
  }
}

void DateTimePickerControl::FinishEntry() {
  if (pending_.empty() || selected_ < 0) {
    pending_.clear();
    return;
  }
  // TypeDigit ends an entry after at most four digits, so the conversion cannot overflow.
  const int typed = std::stoi(pending_);
  const std::size_t digits = pending_.size();
  // Cleared before Apply notifies, so that a handler sees the stored date in DisplayText, and a
  // nested FinishEntry finds nothing left to store.
  pending_.clear();
  Invalidate();
  const Part& part = parts_[static_cast<std::size_t>(selected_)];
  DateTime t = time_;
  switch (part.field) {
    case Field::Day:
      t.day = std::clamp(typed, 1, DaysIn(t.year, t.month));
      break;
    case Field::Month:
      t.month = std::clamp(typed, 1, 12);
      break;
    case Field::Year:
      // One or two digits name a year of the century shown.
      t.year = part.text.size() <= 2 || digits <= 2 ? t.year / 100 * 100 + typed % 100 : typed;
      // Three or four digits are taken as the year itself, so "0050" is 50 and is raised to 100.
      // With 2024 shown, "25" gives 2000 + 25 = 2025.
      t.year = std::clamp(t.year, kFirstYear, kLastYear);
      break;
    case Field::Hour12:
      // Keeps the half of the day. A typed 12 counts as 0 within it: noon after midday, midnight
      // before. With 15:00 held, 4 gives 12 + 4 = 16.
      t.hour = t.hour / 12 * 12 + std::min(typed, 12) % 12;
      break;
    case Field::Hour24:
      t.hour = std::min(typed, 23);
      break;
    case Field::Minute:
      t.minute = std::min(typed, 59);
      break;
    case Field::Second:
      t.second = std::min(typed, 59);
      break;
    default:
      return;
  }
  Apply(t);
}

// Drops pending digits, so callers run FinishEntry first to keep them. time_ is untouched, and
// checking the box again brings the same date back.
void DateTimePickerControl::ToggleCheck() {
  pending_.clear();
  checked_ = !checked_;
  Invalidate();
  OnDateTimeChange();
}

void DateTimePickerControl::OpenCalendar() {
  // A picker with kTimeFormat has no calendar, and an open one is not opened twice.
  if (open_ || !IsCreated() || !System() || (ControlStyle() & kTimeFormat) != 0) return;
  // The calendar starts from time_, so typed digits have to be in it by now.
  FinishEntry();
  if (!calendar_) calendar_ = std::make_unique<DateTimeCalendar>(*this);
  // The window is made on first use and merely hidden on closing, so later openings reuse it.
  if (!calendar_->IsCreated()) {
    pw::CreateParams p;
    p.owner = this;
    p.style = pw::style::kPopup | pw::style::kBorder | pw::style::kTopmost | pw::style::kToolWindow |
              pw::style::kNoActivate;
    if (!calendar_->Create(p)) return;
  }
  calendar_->SetFont(font_);
  calendar_->Reset(time_);
  const pw::Size size = calendar_->PreferredSize();
  // PreferredSize is the client size; the border is added on both sides.
  const int width = size.width + 2 * pw::Metric(pw::SystemMetric::BorderWidth);
  const int height = size.height + 2 * pw::Metric(pw::SystemMetric::BorderHeight);
  const Rect me = WindowRect();
  const Rect work = System()->WorkArea();
  // Shifts the calendar left to fit: with a work area ending at 1000, a width of 200 and the
  // picker at 900, it goes to 800. If it is too wide altogether, the left edge wins.
  const int left = std::max(work.left, std::min(me.left, work.right - width));
  const int top = me.bottom + height > work.bottom ? me.top - height : me.bottom;
  calendar_->SetPosition({left, top, left + width, top + height}, pw::position::kNoActivate);
  calendar_->Show(pw::ShowCommand::ShowNoActivate);
  open_ = true;
  // The hook keeps a handle instead of a pointer to the picker, looks it up on each call and does
  // nothing when no picker comes back.
  const pw::WindowHandle self = Handle();
  hook_ = System()->AddMouseHook([self](const pw::MouseHookInfo& info) {
    auto* picker = dynamic_cast<DateTimePickerControl*>(self.Get());
    return picker && picker->Hook(info);
  });
  Invalidate();
  OnDropDown();
}

void DateTimePickerControl::CloseCalendar(bool choose) {
  if (!open_) return;
  // Cleared first, so that a close triggered by hiding the window or by a notification below
  // returns at once.
  open_ = false;
  if (hook_ && System()) System()->RemoveMouseHook(hook_);
  hook_ = 0;
  if (calendar_ && calendar_->IsCreated()) calendar_->Show(pw::ShowCommand::Hide);
  Invalidate();
  if (choose && calendar_) {
    const DateTime& day = calendar_->Cursor();
    // Starts from time_ so that the time of day survives; the calendar supplies just the year,
    // month and day. The parent hears of the change before the close-up.
    DateTime t = time_;
    t.year = day.year;
    t.month = day.month;
    t.day = day.day;
    Apply(t);
  }
  OnCloseUp();
}

void DateTimePickerControl::Choose(const DateTime& day) {
  if (!open_ || !calendar_) return;
  // CloseCalendar(true) reads the calendar's cursor, so the clicked day has to become the cursor
  // first.
  calendar_->Reset(day);
  CloseCalendar(true);
}

bool DateTimePickerControl::IsCalendar(const pw::Window* w) const {
  return w && calendar_ && (w == calendar_.get() || w->IsDescendantOf(calendar_.get()));
}

bool DateTimePickerControl::Hook(const pw::MouseHookInfo& info) {
  if (!open_) return false;
  if (info.action != pw::MouseAction::Down && info.action != pw::MouseAction::DoubleClick) return false;
  // Presses inside the picker are left to OnMouse. If the hook closed the calendar for a press on
  // the drop button, OnMouse would find it closed and open it again.
  const bool inPicker = info.target && (info.target == this || info.target->IsDescendantOf(this));
  // A press anywhere else closes the calendar and goes on to where it was.
  if (!inPicker && !IsCalendar(info.target)) CloseCalendar(false);
  return false;
}

void DateTimePickerControl::OnDateTimeChange() { NotifyParent(kDateTimeChange, GetTime() ? 1 : 0); }

void DateTimePickerControl::OnDropDown() { NotifyParent(kDropDown); }

void DateTimePickerControl::OnCloseUp() { NotifyParent(kCloseUp); }

DateTimePickerControl::Colour DateTimePickerControl::BackgroundColour() const {
  return Background().value_or(pw::SysColour(pw::SystemColour::Window));
}

void DateTimePickerControl::DrawDropButton(pw::Canvas& canvas, const Rect& r, bool pressed) {
  if (pw::DrawThemed(canvas, r, pw::ThemePart::DropDownButton, pressed ? pw::theme_state::kPressed : 0u)) return;
  canvas.DrawFrameControl(r, pw::FrameControl::ScrollDown, pressed ? pw::frame_state::kPushed : 0u);
}

void DateTimePickerControl::OnPaint(pw::Canvas& canvas, const Rect&) {
  const Rect client = ClientRect();
  if (client.IsEmpty()) return;
  // Off-screen, then one copy.
  pw::Canvas memory(client.GetSize(), canvas.Scale());
  memory.FillSolidRect(client, BackgroundColour());
  memory.SetFont(font_);
  memory.SetBackgroundMode(pw::BackgroundMode::Transparent);
  const Rect box = CheckBoxRect();
  if (!box.IsEmpty() &&
      !pw::DrawThemed(memory, box, pw::ThemePart::CheckBox, checked_ ? pw::theme_state::kChecked : 0u)) {
    memory.DrawFrameControl(box, pw::FrameControl::CheckBox, checked_ ? pw::frame_state::kChecked : 0u);
  }
  const Rect button = ButtonRect();
  // A cleared or disabled control draws its text grey and without a highlight.
  const bool live = checked_ && IsEnabled();
  const int y = (client.Height() - font_.Metrics().height) / 2;
  const std::vector<Rect> rects = Layout();
  memory.Save();
  // Keeps long text from running under the button. The clip is lifted again before the button is
  // drawn, which it would otherwise hide.
  memory.IntersectClip({0, 0, button.left, client.bottom});
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    if (live && HasFocus() && static_cast<int>(i) == selected_) {
      memory.FillSolidRect(rects[i], pw::SysColour(pw::SystemColour::Highlight));
      memory.SetTextColour(pw::SysColour(pw::SystemColour::HighlightText));
    } else {
      memory.SetTextColour(pw::SysColour(live ? pw::SystemColour::WindowText : pw::SystemColour::GrayText));
    }
    memory.TextOut({rects[i].left, y}, PartText(i));
  }
  memory.Restore();
  if ((ControlStyle() & kTimeFormat) != 0) {
    pw::DrawSpinArrows(memory, button, pressed_);
  } else {
    DrawDropButton(memory, button, open_);
  }
  canvas.Blit(client, memory, {0, 0});
}

bool DateTimePickerControl::OnMouse(const pw::MouseEvent& event) {
  // The wheel is swallowed while the calendar is open and otherwise left for others to handle.
  if (event.action == pw::MouseAction::Wheel) return open_;
  if (event.button != pw::MouseButton::Left) return false;
  const Rect button = ButtonRect();
  if (event.action == pw::MouseAction::Up) {
    // Only a press on the up-down pair sets pressed_, so other releases are not handled here.
    if (pressed_ == 0) return false;
    pressed_ = 0;
    Invalidate(button);
    return true;
  }
  if (event.action != pw::MouseAction::Down && event.action != pw::MouseAction::DoubleClick) return false;
  if (!HasFocus()) SetFocus();
  if (button.Contains(event.point)) {
    if ((ControlStyle() & kTimeFormat) != 0) {
      // The upper half steps up and the lower half down: in a button 20 high, rows 0 to 9 go up.
      // One press makes one step.
      pressed_ = event.point.y < button.top + button.Height() / 2 ? 1 : -1;
      Invalidate(button);
      Step(pressed_);
    } else if (open_) {
      CloseCalendar(false);
    } else {
      OpenCalendar();
    }
    return true;
  }
  if (CheckBoxRect().Contains(event.point)) {
    // ToggleCheck would throw typed digits away, so they are stored first.
    FinishEntry();
    ToggleCheck();
    return true;
  }
  // The field under the point, or the nearest one.
  const std::vector<Rect> rects = Layout();
  int best = -1;
  int bestDistance = 0;
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    if (!IsEditable(i)) continue;
    const Rect& r = rects[i];
    // The right edge is outside the field: for a field from 10 to 30, x = 29 is distance 0, while
    // 9 and 30 are both 1. On a tie the field further left wins, as only a smaller distance
    // replaces it.
    const int distance = event.point.x < r.left ? r.left - event.point.x
                         : event.point.x >= r.right ? event.point.x - r.right + 1
                                                    : 0;
    if (best < 0 || distance < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = distance;
    }
  }
  if (best >= 0) Select(best);
  return true;
}

bool DateTimePickerControl::OnKey(const pw::KeyEvent& event) {
  if (event.action == pw::KeyAction::Char) {
    if (open_) return true;
    const char32_t c = event.character;
    if (c >= '0' && c <= '9') {
      TypeDigit(static_cast<int>(c - '0'));
      return true;
    }
    // Setting this bit folds ASCII capitals to small letters, so A and P work as well.
    const char32_t lower = c | 0x20;
    if (SelectedField() == Field::AmPm && (lower == 'a' || lower == 'p')) {
      DateTime t = time_;
      // Sets the half outright instead of switching it: with p, 3 becomes 15 and 15 stays 15.
      t.hour = t.hour % 12 + (lower == 'p' ? 12 : 0);
      Apply(t);
      return true;
    }
    return false;
  }
  // Keys pressed with Alt arrive as SysDown, which Alt+Down needs in order to open the calendar.
  if (event.action != pw::KeyAction::Down && event.action != pw::KeyAction::SysDown) return false;
  const bool timeStyle = (ControlStyle() & kTimeFormat) != 0;
  // While the calendar is open the keys move its cursor and time_ stays as it was. Enter takes the
  // cursor's day; Escape, Tab and Alt with Up or Down close without it.
  if (open_) {
    switch (event.vk) {
      case vk::kEscape:
        CloseCalendar(false);
        return true;
      case vk::kReturn:
        CloseCalendar(true);
        return true;
      case vk::kLeft:
        calendar_->MoveCursor(-1);
        return true;
      case vk::kRight:
        calendar_->MoveCursor(1);
        return true;
      case vk::kUp:
      case vk::kDown:
        if (event.alt) {
          CloseCalendar(false);
        } else {
          calendar_->MoveCursor(event.vk == vk::kUp ? -7 : 7);
        }
        return true;
      case vk::kPageUp:
        calendar_->MoveCursorMonths(-1);
        return true;
      case vk::kPageDown:
        calendar_->MoveCursorMonths(1);
        return true;
      case vk::kTab:
        CloseCalendar(false);
        return false;  // and moves on
      default:
        // This is F4, since function key codes follow one another. Other keys are swallowed so
        // that they cannot edit the fields behind the calendar.
        if (event.vk == vk::kF1 + 3) CloseCalendar(false);
        return true;
    }
  }
  switch (event.vk) {
    case vk::kLeft:
      MoveSelection(-1);
      return true;
    case vk::kRight:
      MoveSelection(1);
      return true;
    case vk::kUp:
      Step(1);
      return true;
    case vk::kDown:
      // A time picker has no calendar to open, so there Alt+Down steps down like plain Down.
      if (event.alt && !timeStyle) {
        OpenCalendar();
      } else {
        Step(-1);
      }
      return true;
    case vk::kSpace:
      // Without a check box the space bar has nothing to switch and is passed on.
      if ((ControlStyle() & kShowNone) == 0) return false;
      FinishEntry();
      ToggleCheck();
      return true;
    default:
      if (event.vk == vk::kF1 + 3 && !timeStyle) {
        OpenCalendar();
        return true;
      }
      return false;
  }
}

void DateTimePickerControl::OnSetFocus(pw::Window*) { Invalidate(); }

void DateTimePickerControl::OnKillFocus(pw::Window* other) {
  // The selected field is highlighted only with the focus, so a repaint is due even when the focus
  // goes to the calendar and the rest is skipped.
  Invalidate();
  if (IsCalendar(other)) return;
  FinishEntry();
  CloseCalendar(false);
}
