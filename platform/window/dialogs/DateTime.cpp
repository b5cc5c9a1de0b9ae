/*
 * Writes broken-down times through a picture and converts them to and from OLE day numbers. Both
 * conversions meet in a count of days since 1970-01-01, which the calendar helpers turn into a
 * date or build from one. ToOleDay validates every field it uses first, because the helpers assume
 * a real date, while FormatDateTime accepts any values.
 */
#include "platform/window/dialogs/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace platform::window::desktop {
namespace {

constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// Days since 1970-01-01 on the proleptic Gregorian calendar, and back.
long long DaysFromCivil(long long y, int m, int d) {
  // January and February count as the last months of the year before, which puts the leap day at
  // the year's end.
  y -= m <= 2 ? 1 : 0;
  // Division truncates towards zero, so negative years are shifted to round down: -1 gives era -1
  // and year 399 within it.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // The fraction yields the days before a month counted from March: 0 for March, 155 / 5 = 31 for
  // April.
  const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days. For 1970-01-01 the sum is 4 * 146097 + 135080 = 719468,
  // so the result is 0.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // Leap days are taken out before dividing by 365. The last term holds the era's final day,
  // 146096, in year 399; without it the quotient would be 400.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Months 10 and 11 counted from March are January and February, which belong to the next
  // calendar year.
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// The month must be 1 to 12, since it indexes the table; ToOleDay tests it before calling.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

const long long kOleEpoch = DaysFromCivil(1899, 12, 30);
constexpr double kFirstDay = -657434.0;  // 1 January 100
constexpr double kPastLastDay = 2958466.0;  // 1 January 10000

// The sign stands outside the width, so -1 at width 2 is "-01". Widening before the negation keeps
// the smallest int from overflowing.
void Number(std::string& out, int value, int width) {
  std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  if (value < 0) out += '-';
  if (static_cast<int>(digits.size()) < width) out.append(static_cast<std::size_t>(width) - digits.size(), '0');
  out += digits;
}

void Name(std::string& out, const char* const* names, int count, int index, bool abbreviated) {
  if (index < 0 || index >= count) return;
  const std::string_view name = names[index];
  out += abbreviated ? name.substr(0, 3) : name;
}

}  // namespace

std::string FormatDateTime(std::string_view picture, const DateTime& t) {
  std::string out;
  for (std::size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    // Must come before the opening-quote case, which would take the pair in h''mm as an empty
    // quotation and write nothing.
    if (c == '\'' && i + 1 < picture.size() && picture[i + 1] == '\'') {
      out += '\'';
      i += 2;
      continue;
    }
    if (c == '\'') {
      // Quoted text, to the closing quote or the end; a doubled quote inside
      // is one quote.
      ++i;
      while (i < picture.size()) {
        if (picture[i] != '\'') {
          out += picture[i++];
        } else if (i + 1 < picture.size() && picture[i + 1] == '\'') {
          out += '\'';
          i += 2;
        } else {
          ++i;
          break;
        }
      }
      continue;
    }
    std::size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    const int n = static_cast<int>(run);
    // Runs longer than two are written like two, so "mmm" gives "05" for minute 5.
    const int two = n >= 2 ? 2 : 1;
    switch (c) {
      case 'd':
        if (n <= 2) {
          Number(out, t.day, n);
        } else {
          Name(out, kDayNames, 7, t.dayOfWeek, n == 3);
        }
        break;
      case 'M':
        if (n <= 2) {
          Number(out, t.month, n);
        } else {
          Name(out, kMonthNames, 12, t.month - 1, n == 3);
        }
        break;
      case 'y':
        if (n <= 2) {
          Number(out, t.year % 100, n);
        } else {
          Number(out, t.year, 4);
        }
        break;
      case 'h':
        // Hours 0 and 12 both show as 12; hour 23 shows as 11.
        Number(out, t.hour % 12 == 0 ? 12 : t.hour % 12, two);
        break;
      case 'H':
        Number(out, t.hour, two);
        break;
      case 'm':
        Number(out, t.minute, two);
        break;
      case 's':
        Number(out, t.second, two);
        break;
      case 't':
        out += t.hour < 12 ? (n >= 2 ? "AM" : "A") : (n >= 2 ? "PM" : "P");
        break;
      default:
        out.append(run, c);
        break;
    }
    i += run;
  }
  return out;
}

DateTime LocalTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&seconds, &tm);
  DateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.dayOfWeek = tm.tm_wday;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second is kept in its minute
  // Uses the same clock reading as the other fields, so the milliseconds belong to that second.
  // Should to_time_t round up, the difference is negative and becomes 0 below.
  const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
  t.millisecond = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() % 1000);
  if (t.millisecond < 0) t.millisecond = 0;
  return t;
}

std::optional<double> ToOleDay(const DateTime& t) {
  if (t.year < 100 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > DaysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 ||
      t.second < 0 || t.second > 59) {
    return std::nullopt;
  }
  const long long days = DaysFromCivil(t.year, t.month, t.day) - kOleEpoch;
  const double fraction = (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
  // Before the epoch the time is subtracted: 29 December 1899, 06:00 has days -1 and fraction
  // 0.25, giving -1.25.
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

std::optional<DateTime> FromOleDay(double day) {
  // The lower bound is a day early because -657434.99 still truncates to 1 January 100. Refusing
  // NaN and huge values here also keeps the cast below defined.
  if (!std::isfinite(day) || day <= kFirstDay - 1.0 || day >= kPastLastDay) return std::nullopt;
  long long whole = static_cast<long long>(day);  // towards zero: the fraction is the time either side
  long long seconds = std::llround(std::fabs(day - static_cast<double>(whole)) * 86400.0);
  // Rounding can fill the day; the next day is one higher on both sides of the epoch, so -1.999999
  // becomes day 0.
  if (seconds >= 86400) {
    seconds -= 86400;
    ++whole;
  }
  const long long unixDays = whole + kOleEpoch;
  DateTime t;
  CivilFromDays(unixDays, t.year, t.month, t.day);
  // Catches a time on 31 December 9999 that was rounded up into the year 10000.
  if (t.year < 100 || t.year > 9999) return std::nullopt;
  // Adding 7 lifts a negative remainder: the epoch, -25569, leaves -5, and (-5 + 11) % 7 is 6, a
  // Saturday.
  t.dayOfWeek = static_cast<int>(((unixDays % 7) + 7 + 4) % 7);  // 1 January 1970 was a Thursday
  t.hour = static_cast<int>(seconds / 3600);
  t.minute = static_cast<int>(seconds / 60 % 60);
  t.second = static_cast<int>(seconds % 60);
  return t;
}

}  // namespace platform::window::desktop
