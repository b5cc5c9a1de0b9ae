/*
 * Scans and formats numbers by hand or with locale-free library calls. Both integer scanners share
 * ScanMagnitude, which reads sign and digits at full 64-bit width; each then fits the result to
 * its own range. ScanDouble leaves the digits to std::from_chars and settles for itself only the
 * sign and the out-of-range results. The three number scanners leave the output untouched when
 * they return false.
 */
#include "propertygrid/ValueText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace gwc {
namespace {

// A fixed list, because std::isspace depends on the C locale and is undefined for negative char
// values.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

// Sign and magnitude of a decimal integer; the magnitude saturates at `cap`.
bool ScanMagnitude(std::string_view text, unsigned long long cap, bool& negative, unsigned long long& magnitude) {
  std::size_t i = SkipBlanks(text, 0);
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size() || !IsDigit(text[i])) return false;
  magnitude = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    const unsigned d = static_cast<unsigned>(text[i] - '0');
    // Tests before multiplying, so nothing wraps. With a cap of 255, 25 followed by 5 passes, as
    // (255 - 5) / 10 = 25, but 25 followed by 6 saturates, as 249 / 10 = 24. Once at the cap, the
    // magnitude stays there.
    if (magnitude > (cap - d) / 10) {
      magnitude = cap;
    } else {
      magnitude = magnitude * 10 + d;
    }
  }
  return true;
}

}  // namespace

bool ScanSigned(std::string_view text, long long min, long long max, long long& out) {
  bool negative = false;
  unsigned long long magnitude = 0;
  if (!ScanMagnitude(text, std::numeric_limits<unsigned long long>::max(), negative, magnitude)) return false;
  if (negative) {
    // Unsigned subtraction gives the magnitude even for the lowest long long, whose negation would
    // overflow. This relies on min being zero or less, and the cast of max below on max not being
    // negative.
    const unsigned long long limit = 0ull - static_cast<unsigned long long>(min);  // |min|
    out = magnitude >= limit ? min : -static_cast<long long>(magnitude);
  } else {
    out = magnitude >= static_cast<unsigned long long>(max) ? max : static_cast<long long>(magnitude);
  }
  return true;
}

bool ScanUnsigned(std::string_view text, unsigned long long max, unsigned long long& out) {
  bool negative = false;
  unsigned long long magnitude = 0;
  if (!ScanMagnitude(text, std::numeric_limits<unsigned long long>::max(), negative, magnitude)) return false;
  if (magnitude > max) {
    out = max;
  } else if (negative) {
    // -n as an unsigned conversion gives it: (max + 1 - n) mod (max + 1).
    out = magnitude == 0 ? 0 : max - magnitude + 1;
  } else {
    out = magnitude;
  }
  return true;
}

bool ScanDouble(std::string_view text, double& out) {
  std::size_t i = SkipBlanks(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // A second sign is refused here because std::from_chars would itself accept a minus, and "+-1"
  // would pass as a number.
  if (i >= text.size() || text[i] == '+' || text[i] == '-') return false;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  double value = 0;
  const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
  if (r.ec == std::errc::invalid_argument) return false;
  // std::from_chars leaves value unmodified in this case but sets r.ptr past the number, so its
  // text can be examined again.
  if (r.ec == std::errc::result_out_of_range) {
    // Decide between overflow and underflow by the decimal exponent: the
    // digits before the point (leading zeros aside), less the zeros after
    // it, plus the written exponent.
    long long exponent = 0;
    const char* p = first;
    bool point = false, nonZero = false;
    for (; p < r.ptr && *p != 'e' && *p != 'E'; ++p) {
      if (*p == '.') {
        point = true;
      } else if (!nonZero && *p == '0') {
        if (point) --exponent;
      } else {
        nonZero = true;
        if (!point) ++exponent;
      }
    }
    while (p < r.ptr && *p != 'e' && *p != 'E') ++p;
    if (p < r.ptr) {
      long long written = 0;
      // Clamping the written exponent keeps the sum from overflowing. "1e400" gives 1 + 400, hence
      // infinity; "0.001e-400" gives -2 - 400, hence zero.
      ScanSigned(std::string_view(p + 1, static_cast<std::size_t>(r.ptr - p - 1)), -1000000000, 1000000000, written);
      exponent += written;
    }
    value = exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  out = negative ? -value : value;
  return true;
}

std::string FormatFixed(double value, int precision) {
  if (precision < 0) precision = 6;
  precision = std::min(precision, 40);
  std::ostringstream s;
  // A new stream takes the global C++ locale, which could bring a decimal comma or digit grouping.
  s.imbue(std::locale::classic());
  s.setf(std::ios::fixed, std::ios::floatfield);
  s.precision(precision);
  s << value;
  return s.str();
}

int ScanHexFields(std::string_view text, bool hash, int width, std::uint32_t (&fields)[3]) {
  std::size_t i = 0;
  if (hash) {
    if (text.empty() || text[0] != '#') return 0;
    i = 1;
  }
  int matched = 0;
  for (; matched < 3; ++matched) {
    i = SkipBlanks(text, i);
    std::uint64_t v = 0;
    int digits = 0;
    // With width 2, "FF8000" splits into FF, 80 and 00; with width 0 only a character that is not
    // a hex digit ends a field.
    while (i < text.size() && (width == 0 || digits < width)) {
      const int d = HexDigit(text[i]);
      if (d < 0) break;
      // v is at most 32 bits wide before this step, so the product fits in 64 bits and the minimum
      // sees the true value.
      v = std::min<std::uint64_t>(v * 16 + static_cast<unsigned>(d), 0xFFFFFFFFull);
      ++digits;
      ++i;
    }
    if (digits == 0) break;
    fields[matched] = static_cast<std::uint32_t>(v);
  }
  return matched;
}

std::string HexTriplet(unsigned red, unsigned green, unsigned blue) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  // Only the low byte counts, so 0x1FF prints as FF; the mask also keeps both digit indexes below
  // 16.
  for (unsigned v : {red & 0xFFu, green & 0xFFu, blue & 0xFFu}) {
    out += kDigits[v >> 4];
    out += kDigits[v & 0xF];
  }
  return out;
}

}  // namespace gwc
