// A date and time picker: a date or a time of day shown by a picture, whose
// number fields are edited where they stand. The mouse or Left and Right
// select a field; Up and Down step it, wrapping within the field (a day
// that the new month or year lacks becomes the month's last); digits typed
// one after another fill the field and move on once it can take no more.
// A date picker opens a month calendar below itself (above near the bottom
// of the work area); a time picker has an up-down pair instead. With
// kShowNone a check box in front says whether the control holds a date at
// all. The parent is told of changes made by the user, and of the calendar
// dropping down and closing up.
//
// The calendar never takes the focus: while it is open the picker keeps the
// keyboard and hands it the keys.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/Font.h"
#include "platform/window/Window.h"
#include "platform/window/dialogs/DateTime.h"

class DateTimePickerControl;

// The calendar that drops down from a picker: a title with the month and
// buttons to the months before and after, the day names, and six weeks.
class DateTimeCalendar : public platform::window::Window {
 public:
  using DateTime = platform::window::desktop::DateTime;
  using Point = platform::window::Point;
  using Rect = platform::window::Rect;

  static constexpr int kCells = 42;

  explicit DateTimeCalendar(DateTimePickerControl& picker) : picker_(picker) {}
  ~DateTimeCalendar() override { Destroy(); }

  void SetFont(const platform::window::Font& font);
  // Shows the month of `date` with `date` as the highlighted day.
  void Reset(const DateTime& date);
  int Year() const { return year_; }
  int Month() const { return month_; }
  const DateTime& Cursor() const { return cursor_; }
  // "MMMM yyyy" of the shown month.
  std::string Title() const;

  // The month shown moves by `months`; the highlighted day stays.
  void ShowMonth(int months);
  // The highlighted day moves by days or by months (to the month's last
  // day where the month is shorter), and its month is shown.
  void MoveCursor(int days);
  void MoveCursorMonths(int months);

  // The client size the calendar needs in its font.
  platform::window::Size PreferredSize() const;
  // Client coordinates.
  Rect PreviousButton() const;
  Rect NextButton() const;
  Rect CellRect(int index) const;
  // The cell of a day of the shown month; empty for a day it lacks.
  Rect DayRect(int day) const;
  // The day a cell shows; none before the first or after the last day
  // there can be.
  std::optional<DateTime> CellDate(int index) const;

 protected:
  void OnPaint(platform::window::Canvas& canvas, const Rect& dirty) override;
  bool OnEraseBackground(platform::window::Canvas&) override { return true; }
  bool OnMouse(const platform::window::MouseEvent& event) override;

 private:
  struct Metrics {
    int cellWidth = 0;
    int cellHeight = 0;
    int titleHeight = 0;
  };
  Metrics Measure() const;
  int GridTop(const Metrics& m) const { return m.titleHeight + m.cellHeight + 1; }

  DateTimePickerControl& picker_;
  platform::window::Font font_;
  int year_ = 2000;
  int month_ = 1;
  DateTime cursor_;
};

class DateTimePickerControl : public platform::window::Window {
 public:
  using Colour = platform::window::Colour;
  using DateTime = platform::window::desktop::DateTime;
  using Rect = platform::window::Rect;

  // Control styles.
  static constexpr std::uint32_t kShowNone = 0x1;    // a check box: cleared, no date is held
  static constexpr std::uint32_t kTimeFormat = 0x2;  // an up-down pair for the drop button; the time by default

  // Notification codes to the parent; a change carries 1 when a date is
  // held, 0 when none.
  static constexpr int kDateTimeChange = 0x700;
  static constexpr int kDropDown = 0x701;
  static constexpr int kCloseUp = 0x702;

  // What a part of the picture shows.
  enum class Field { Text, Day, DayName, Month, Year, Hour12, Hour24, Minute, Second, AmPm };

  DateTimePickerControl();
  ~DateTimePickerControl() override;

  void SetFont(const platform::window::Font& font);
  const platform::window::Font& GetFont() const { return font_; }
  // Where the text starts, right of the check box when there is one.
  void SetTextMargin(int pixels);

  // None clears the check box (refused without kShowNone). A time that is
  // no date (month 13, 29 February of a common year, years outside 100 to
  // 9999) is refused and changes nothing. Milliseconds are dropped.
  bool SetTime(const std::optional<DateTime>& time);
  // None while the check box is cleared; the date shown is kept meanwhile.
  std::optional<DateTime> GetTime() const;
  // The date shown, checked or not.
  const DateTime& Shown() const { return time_; }

  // A picture as the date and time pictures write it; empty: "M/d/yyyy",
  // or "h:mm:ss tt" with kTimeFormat.
  void SetFormat(const std::string& picture);
  const std::string& Format() const { return format_; }
  // The text as it is shown, field by field.
  std::string DisplayText() const;
  // The field selected for editing (Field::Text when none is), and its
  // rectangle in client coordinates.
  Field SelectedField() const;
  Rect FieldRect(Field field) const;
  // Selects the first field of that kind; false when the picture has none.
  bool SelectField(Field field);

  Rect CheckBoxRect() const;  // empty without kShowNone
  // The drop button, or the up-down pair with kTimeFormat.
  Rect ButtonRect() const;

  void OpenCalendar();
  // Hides the calendar; with `choose` its highlighted day becomes the date.
  void CloseCalendar(bool choose);
  bool IsDroppedDown() const { return open_; }
  // The calendar's window; it exists once the calendar was first opened.
  DateTimeCalendar* Calendar() const { return calendar_.get(); }

 protected:
  // After the user changed the date or the check box; the default tells
  // the parent.
  virtual void OnDateTimeChange();
  // After the calendar was shown, and after it was hidden.
  virtual void OnDropDown();
  virtual void OnCloseUp();
  virtual Colour BackgroundColour() const;
  virtual void DrawDropButton(platform::window::Canvas& canvas, const Rect& r, bool pressed);

  bool OnCreate() override;
  void OnDestroy() override;
  void OnShowWindow(bool shown) override;
  void OnPaint(platform::window::Canvas& canvas, const Rect& dirty) override;
  bool OnEraseBackground(platform::window::Canvas&) override { return true; }
  bool OnMouse(const platform::window::MouseEvent& event) override;
  bool OnKey(const platform::window::KeyEvent& event) override;
  void OnSetFocus(platform::window::Window* other) override;
  // Ends typing in a field and closes the calendar, unless the focus went
  // to the calendar.
  void OnKillFocus(platform::window::Window* other) override;

  bool IsCalendar(const platform::window::Window* w) const;

 private:
  friend class DateTimeCalendar;

  struct Part {
    Field field = Field::Text;
    std::string text;  // the text, or the field's run of letters in the picture
  };

  bool IsEditable(std::size_t index) const;
  std::string PartText(std::size_t index) const;
  std::vector<Rect> Layout() const;
  int TextLeft() const;
  void ParsePicture();
  void Select(int index);
  void MoveSelection(int step);
  // Steps the selected field by +1 or -1, wrapping within its range.
  void Step(int delta);
  void TypeDigit(int digit);
  // Stores the digits typed so far into the selected field.
  void FinishEntry();
  // The date the user made; the check box comes back on with it. The
  // parent hears of it when something changed.
  void Apply(DateTime time);
  void ToggleCheck();
  // A day clicked or chosen in the calendar.
  void Choose(const DateTime& day);
  bool Hook(const platform::window::MouseHookInfo& info);

  platform::window::Font font_;
  std::string format_;
  std::vector<Part> parts_;
  DateTime time_;
  bool checked_ = true;
  int selected_ = -1;     // index into parts_
  std::string pending_;   // digits typed into the selected field
  int textMargin_ = 2;
  bool open_ = false;
  int pressed_ = 0;       // the up-down pair: +1 up, -1 down
  int hook_ = 0;
  std::unique_ptr<DateTimeCalendar> calendar_;
};
