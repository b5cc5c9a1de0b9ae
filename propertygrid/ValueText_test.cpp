/*
 * Checks the hex scanner against a table of inputs, then the floating-point functions under a
 * changed C locale and at the edges of their range.
 */
#include "propertygrid/ValueText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

namespace {

TEST(ValueTextTest, HexFieldsFollowTheWidthAndTheHash) {
  struct Case {
    const char* in;
    bool hash;
    int width;
    int matched;
    std::uint32_t first;
  };
  for (const Case& c :
       {Case{"#FF8000", true, 2, 3, 0xFF}, Case{"FF8000", true, 2, 0, 0}, Case{"ff8000", false, 2, 3, 0xFF},
        Case{" F 8 0", false, 2, 3, 0xF}, Case{"#F0F", true, 0, 1, 0xF0F},
        Case{"FFFFFFFFFFFF 1 2", false, 0, 3, 0xFFFFFFFF}, Case{"", false, 2, 0, 0}, Case{"zz", false, 2, 0, 0}}) {
    SCOPED_TRACE(c.in);
    std::uint32_t f[3] = {0, 0, 0};
    EXPECT_EQ(gwc::ScanHexFields(c.in, c.hash, c.width, f), c.matched);
    // The first field is compared only after a match, since the scanner does not write fields it
    // did not match.
    if (c.matched > 0) {
      EXPECT_EQ(f[0], c.first);
    }
  }
}

TEST(ValueTextTest, NumbersIgnoreTheProcessLocale) {
  // A locale with a decimal comma, when the machine has one.
  const char* had = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned.
  const std::string saved = had ? had : "C";
  // If the locale is missing, the call fails and changes nothing, so the checks still run under
  // the current one.
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  double d = 0;
  EXPECT_TRUE(gwc::ScanDouble("2.75", d));
  EXPECT_EQ(d, 2.75);
  // 2.75 is exact in binary, so this is a true tie, rounded to the even digit 8.
  EXPECT_EQ(gwc::FormatFixed(2.75, 1), "2.8");
  std::setlocale(LC_NUMERIC, saved.c_str());

  EXPECT_EQ(gwc::FormatFixed(1.0, -1), "1.000000");
  EXPECT_TRUE(gwc::ScanDouble(" +0.5", d));
  EXPECT_EQ(d, 0.5);
  EXPECT_FALSE(gwc::ScanDouble("+-1", d));
  EXPECT_TRUE(gwc::ScanDouble("-1e400", d));
  EXPECT_TRUE(std::isinf(d) && d < 0);
  // Too small for a double, without an exponent to tell.
  EXPECT_TRUE(gwc::ScanDouble("0." + std::string(400, '0') + "1", d));
  EXPECT_EQ(d, 0.0);
}

}  // namespace
