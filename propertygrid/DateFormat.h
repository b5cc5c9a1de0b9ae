// The pictures the grid shows dates and times in: the locale's short date
// and time pictures with the time letters doubled, runs of d and M made two
// letters and runs of y three (which still writes the whole year).
#pragma once

#include <string>

namespace gwc {

std::string DeriveTimeFormat(const std::string& localeFormat);
std::string DeriveDateFormat(const std::string& localeFormat);

// Derived once per process from the fixed locale's pictures.
const std::string& ProcessDateFormat();
const std::string& ProcessTimeFormat();

}  // namespace gwc
