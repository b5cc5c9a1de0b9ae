// Dates and times as the program shows and stores them: a broken-down
// time, the pictures that format it (US English names), the local time,
// and OLE day numbers: days since 30 December 1899, the fraction being the
// time of day. Before that day the whole part counts back while the
// fraction still counts forward (-1.25 is 29 December 1899, 06:00).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::window::desktop {

struct DateTime {
  int year = 0;
  int month = 0;      // 1..12
  int dayOfWeek = 0;  // 0 Sunday; set by FromOleDay and LocalTime, ignored by ToOleDay
  int day = 0;        // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;

  friend bool operator==(const DateTime& a, const DateTime& b) {
    return a.year == b.year && a.month == b.month && a.dayOfWeek == b.dayOfWeek && a.day == b.day &&
           a.hour == b.hour && a.minute == b.minute && a.second == b.second && a.millisecond == b.millisecond;
  }
};

// The short date and the time of the fixed US English locale.
constexpr const char* kShortDateFormat = "M/d/yyyy";
constexpr const char* kTimeFormat = "h:mm:ss tt";

// Pictures: d dd (day), ddd dddd (day name), M MM (month), MMM MMMM (month
// name), y yy (year in the century), yyy and longer (the whole year), h hh
// (12-hour), H HH (24-hour), m mm, s ss, t tt ("A"/"P", "AM"/"PM"). Text in
// single quotes is copied; two quotes make one. Other characters are
// copied. Fields out of range are written as they are, never read past a
// table.
std::string FormatDateTime(std::string_view picture, const DateTime& time);

DateTime LocalTime();

// Years 100 to 9999 with a valid day and time; milliseconds are dropped.
std::optional<double> ToOleDay(const DateTime& time);
// To the nearest second, so a time a hair before midnight is the next
// day's 00:00:00. Nothing outside years 100 to 9999 or for NaN.
std::optional<DateTime> FromOleDay(double day);

}  // namespace platform::window::desktop
