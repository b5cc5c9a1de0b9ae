#include "propertygrid/DateFormat.h"

#include <cmath>
#include <ctime>

namespace gwc {
namespace {

constexpr double kMinDate = -657434.0;     // 100-01-01
constexpr double kMaxDate = 2958466.0;     // the day after 9999-12-31
constexpr long long kEpochOffset = 25569;  // 1899-12-30 to 1970-01-01, in days

// Civil dates from days since 1970-01-01 and back, on the proleptic
// Gregorian calendar.
void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

long long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

constexpr const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

std::string Padded(int v, int width) {
  std::string s = std::to_string(v);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

bool IsPictureLetter(char c) {
  return c == 'd' || c == 'M' || c == 'y' || c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't';
}

// Copies `format` with each run of a letter in `letters` resized by `size`.
template <typename Size>
std::string ResizeRuns(const std::string& format, Size size) {
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    const char c = format[i];
    if (c == '\'') {
      const std::size_t end = format.find('\'', i + 1);
      const std::size_t stop = end == std::string::npos ? format.size() : end + 1;
      out.append(format, i, stop - i);
      i = stop;
      continue;
    }
    std::size_t run = 1;
    while (i + run < format.size() && format[i + run] == c) ++run;
    const int want = size(c, static_cast<int>(run));
    out.append(static_cast<std::size_t>(want < 0 ? static_cast<int>(run) : want), c);
    i += run;
  }
  return out;
}

}  // namespace

bool VariantToSystemTime(double date, SystemTime& out) {
  if (!std::isfinite(date) || date < kMinDate || date >= kMaxDate) return false;
  long long days = static_cast<long long>(date);  // towards zero, as automation dates count
  const double fraction = std::fabs(date - static_cast<double>(days));
  long long seconds = std::llround(fraction * 86400.0);
  if (seconds >= 86400) {
    seconds -= 86400;
    ++days;
  }
  const long long unixDays = days - kEpochOffset;
  CivilFromDays(unixDays, out.year, out.month, out.day);
  if (out.year > 9999) return false;
  out.dayOfWeek = static_cast<int>(((unixDays % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  out.hour = static_cast<int>(seconds / 3600);
  out.minute = static_cast<int>(seconds / 60 % 60);
  out.second = static_cast<int>(seconds % 60);
  return true;
}

bool SystemTimeToVariant(const SystemTime& t, double& out) {
  if (t.year < 100 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour < 0 ||
      t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) {
    return false;
  }
  const long long days = DaysFromCivil(t.year, t.month, t.day) + kEpochOffset;
  const double fraction = (t.hour * 3600 + t.minute * 60 + t.second) / 86400.0;
  // Before the epoch the fraction still counts forward from the day's start.
  out = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
  return true;
}

SystemTime LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  if (const std::tm* local = std::localtime(&now)) tm = *local;
  SystemTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.dayOfWeek = tm.tm_wday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  return t;
}

std::string FormatPicture(const std::string& picture, const SystemTime& t) {
  std::string out;
  for (std::size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '\'') {
      std::size_t j = i + 1;
      for (; j < picture.size(); ++j) {
        if (picture[j] != '\'') {
          out += picture[j];
        } else if (j + 1 < picture.size() && picture[j + 1] == '\'') {
          out += '\'';
          ++j;
        } else {
          break;
        }
      }
      i = j + 1;
      continue;
    }
    if (!IsPictureLetter(c)) {
      out += c;
      ++i;
      continue;
    }
    std::size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    i += run;
    const int n = static_cast<int>(run);
    const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    switch (c) {
      case 'd':
        if (n <= 2) {
          out += Padded(t.day, n);
        } else {
          const std::string name = kDays[(t.dayOfWeek % 7 + 7) % 7];
          out += n == 3 ? name.substr(0, 3) : name;
        }
        break;
      case 'M':
        if (n <= 2) {
          out += Padded(t.month, n);
        } else {
          const std::string name = kMonths[(t.month + 11) % 12];
          out += n == 3 ? name.substr(0, 3) : name;
        }
        break;
      case 'y':
        if (n <= 2) {
          out += Padded(t.year % 100, n);
        } else {
          out += Padded(t.year, 4);  // three or more letters: the whole year
        }
        break;
      case 'h':
        out += Padded(hour12, n >= 2 ? 2 : 1);
        break;
      case 'H':
        out += Padded(t.hour, n >= 2 ? 2 : 1);
        break;
      case 'm':
        out += Padded(t.minute, n >= 2 ? 2 : 1);
        break;
      case 's':
        out += Padded(t.second, n >= 2 ? 2 : 1);
        break;
      case 't':
        out += n >= 2 ? (t.hour < 12 ? "AM" : "PM") : (t.hour < 12 ? "A" : "P");
        break;
    }
  }
  return out;
}

std::string DeriveTimeFormat(const std::string& localeFormat) {
  return ResizeRuns(localeFormat,
                    [](char c, int) { return c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't' ? 2 : -1; });
}

std::string DeriveDateFormat(const std::string& localeFormat) {
  return ResizeRuns(localeFormat, [](char c, int) { return c == 'd' || c == 'M' ? 2 : c == 'y' ? 3 : -1; });
}

const std::string& ProcessTimeFormat() {
  static const std::string format = DeriveTimeFormat("h:mm:ss tt");
  return format;
}

const std::string& ProcessDateFormat() {
  static const std::string format = DeriveDateFormat("M/d/yyyy");
  return format;
}

}  // namespace gwc
