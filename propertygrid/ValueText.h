// Numbers to text and back for the grid's values, in the forms of C's
// formatted input and output ("%d", "%u", "%.2f", "%02X") but bounded and
// independent of the process locale: a number too large for its variable
// saturates instead of overflowing, and a text without a number reports
// that nothing matched.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace gwc {

// "%d"-style: blanks, an optional sign, decimal digits (as many as there are,
// the rest ignored). False when no digit follows; the result is clamped to
// [min, max].
bool ScanSigned(std::string_view text, long long min, long long max, long long& out);

// "%u"-style: as ScanSigned; a negative number wraps modulo max + 1 as an
// unsigned conversion does, a magnitude beyond max saturates to max.
bool ScanUnsigned(std::string_view text, unsigned long long max, unsigned long long& out);

// "%lf"-style: blanks, a decimal or "inf"/"nan" number. Beyond the range of a
// double it gives an infinity (too large) or zero (too small).
bool ScanDouble(std::string_view text, double& out);

// "%.*f" in the C locale; a negative precision means 6, more than 40 is 40.
std::string FormatFixed(double value, int precision);

// Scans up to three hexadecimal fields: with `hash` the text must begin with
// '#'; each field skips blanks and takes at most `width` digits (0: all it
// finds, the value saturating at 0xFFFFFFFF). Returns the fields matched.
int ScanHexFields(std::string_view text, bool hash, int width, std::uint32_t (&fields)[3]);

// Two upper-case hexadecimal digits per byte.
std::string HexTriplet(unsigned red, unsigned green, unsigned blue);

}  // namespace gwc
