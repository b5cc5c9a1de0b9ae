/*
 * Turns the locale's date and time pictures into the padded ones the grid shows. ResizeRuns walks
 * a picture run by run, and each Derive function supplies the length rule for its letters. The
 * Process functions keep their result in a local static, so the returned references outlive the
 * call.
 */
#include "propertygrid/DateFormat.h"

#include "platform/window/dialogs/DateTime.h"

namespace gwc {
namespace {

// Copies `format` with each run of a letter resized by `size` (-1 keeps the
// run); quoted text is copied as it is.
template <typename Size>
std::string ResizeRuns(const std::string& format, Size size) {
  std::string out;
  for (std::size_t i = 0; i < format.size();) {
    const char c = format[i];
    if (c == '\'') {
      const std::size_t end = format.find('\'', i + 1);
      // A quote that is never closed takes the rest of the picture with it, unchanged.
      const std::size_t stop = end == std::string::npos ? format.size() : end + 1;
      out.append(format, i, stop - i);
      i = stop;
      continue;
    }
    std::size_t run = 1;
    while (i + run < format.size() && format[i + run] == c) ++run;
    const int want = size(c);
    out.append(want < 0 ? run : static_cast<std::size_t>(want), c);
    i += run;
  }
  return out;
}

}  // namespace

std::string DeriveTimeFormat(const std::string& localeFormat) {
  return ResizeRuns(localeFormat, [](char c) { return c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't' ? 2 : -1; });
}

std::string DeriveDateFormat(const std::string& localeFormat) {
  // "M/d/yyyy" becomes "MM/dd/yyy": the slashes get -1 and keep their length.
  return ResizeRuns(localeFormat, [](char c) { return c == 'd' || c == 'M' ? 2 : c == 'y' ? 3 : -1; });
}

const std::string& ProcessTimeFormat() {
  static const std::string format = DeriveTimeFormat(platform::window::desktop::kTimeFormat);
  return format;
}

const std::string& ProcessDateFormat() {
  static const std::string format = DeriveDateFormat(platform::window::desktop::kShortDateFormat);
  return format;
}

}  // namespace gwc
