// Dates and times of day for the grid: automation dates (days since
// 1899-12-30, the fraction being the time of day) and the pictures of the
// en-US locale the grid is fixed to ("M/d/yyyy", "h:mm:ss tt").
#pragma once

#include <string>

namespace gwc {

struct SystemTime {
  int year = 0;
  int month = 0;      // 1..12
  int dayOfWeek = 0;  // 0 Sunday
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// False for a date outside the years 100..9999 or not a number.
bool VariantToSystemTime(double date, SystemTime& out);
bool SystemTimeToVariant(const SystemTime& time, double& out);
SystemTime LocalNow();

// Pictures: d dd ddd dddd, M MM MMM MMMM, y yy yyy yyyy, h hh H HH, m mm,
// s ss, t tt, text in single quotes.
std::string FormatPicture(const std::string& picture, const SystemTime& time);

// The process's pictures, derived once from the locale's: the time letters
// doubled, runs of d and M made two letters and runs of y three.
const std::string& ProcessDateFormat();
const std::string& ProcessTimeFormat();
std::string DeriveTimeFormat(const std::string& localeFormat);
std::string DeriveDateFormat(const std::string& localeFormat);

}  // namespace gwc
