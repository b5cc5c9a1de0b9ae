/*
 * Tests the pictures and the OLE conversions against tables of known values, then against
 * properties such as surviving a round trip. The edges get most of the attention: noon and
 * midnight, both sides of the 1899 epoch, rounding at midnight and the first and last year
 * accepted. At builds the times without checking them, so invalid ones can be made too.
 */
#include "platform/window/dialogs/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace platform::window::desktop {
namespace {

// The weekday is not derived from the date. A test that compares whole DateTime values has to pass
// it or copy it from the result.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int dow = 0) {
  DateTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  t.dayOfWeek = dow;
  return t;
}

TEST(DateTimeTest, PicturesFormatEveryField) {
  // One-digit fields here reveal padding; noon and midnight below cover the two hours that a
  // 12-hour clock writes as 12.
  const DateTime morning = At(2007, 3, 4, 9, 5, 7, 0);     // a Sunday
  const DateTime evening = At(1999, 12, 31, 23, 59, 58, 5);
  const DateTime noon = At(2010, 10, 10, 12, 0, 0, 0);
  const DateTime midnight = At(2010, 10, 10, 0, 0, 0, 0);
  struct Case {
    const char* picture;
    // A reference, so the times above must outlive the table.
    const DateTime& time;
    const char* want;
  };
  const Case cases[] = {
      {kShortDateFormat, morning, "3/4/2007"},
      {kTimeFormat, morning, "9:05:07 AM"},
      {kTimeFormat, evening, "11:59:58 PM"},
      {"MM/dd/yyy", morning, "03/04/2007"},
      {"hh:mm:ss tt", morning, "09:05:07 AM"},
      {"d dd ddd dddd ddddd", morning, "4 04 Sun Sunday Sunday"},
      {"M MM MMM MMMM", evening, "12 12 Dec December"},
      {"y yy yyyy", morning, "7 07 2007"},
      {"H HH h hh t tt", evening, "23 23 11 11 P PM"},
      {"h tt|H", noon, "12 PM|12"},
      {"h tt|HH", midnight, "12 AM|00"},
      {"m mm mmm s ss", morning, "5 05 05 7 07"},
      // Quoted text is copied; two quotes make one, inside quotes or not.
      {"'day' d 'of' MMMM", morning, "day 4 of March"},
      {"h 'o''clock'", morning, "9 o'clock"},
      {"h''mm", morning, "9'05"},
      {"'dd unclosed", morning, "dd unclosed"},
      {"yyyy-MM-dd, g/x", morning, "2007-03-04, g/x"},
      {"", morning, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    EXPECT_EQ(FormatDateTime(c.picture, c.time), c.want);
  }
  // Fields out of range give no name and read past no table.
  EXPECT_EQ(FormatDateTime("dddd|MMMM|MMM|d", At(2000, 13, -1, 0, 0, 0, 9)), "|||-1");
}

TEST(DateTimeTest, OleDayNumbersCountFromTheLastDaysOf1899) {
  struct Case {
    DateTime time;
    double day;
  };
  const Case cases[] = {
      {At(1899, 12, 30), 0.0},
      {At(1899, 12, 31), 1.0},
      {At(1900, 1, 1), 2.0},
      {At(1900, 2, 28), 60.0},
      {At(1900, 3, 1), 61.0},  // 1900 had no 29 February
      {At(1899, 12, 30, 6), 0.25},
      {At(1899, 12, 29, 6), -1.25},  // the fraction counts forward before the epoch too
      {At(1899, 12, 28, 18), -2.75},
      {At(1800, 1, 1, 12), -36522.5},
      {At(2000, 1, 1, 12), 36526.5},
      {At(100, 1, 1), -657434.0},
      {At(9999, 12, 31), 2958465.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    // Exact comparison of doubles works because the fractions used are quarters and halves, which
    // binary holds exactly.
    EXPECT_EQ(ToOleDay(c.time), c.day);
    const std::optional<DateTime> back = FromOleDay(c.day);
    ASSERT_TRUE(back);
    DateTime want = c.time;
    // ToOleDay ignores the weekday and the table leaves it at 0, so it is taken from the result;
    // the expectations after the loop check it separately.
    want.dayOfWeek = back->dayOfWeek;
    EXPECT_EQ(*back, want);
  }
  EXPECT_EQ(FromOleDay(0.0)->dayOfWeek, 6);      // a Saturday
  EXPECT_EQ(FromOleDay(-1.25)->dayOfWeek, 5);
  EXPECT_EQ(FromOleDay(36526.0)->dayOfWeek, 6);  // 1 January 2000
}

TEST(DateTimeTest, OleDaysRoundToTheSecondAcrossMidnight) {
  // A hair before midnight is the next day's start, on either side of the
  // epoch; a hair after stays on its day.
  const double hair = 0.1 / 86400.0;
  EXPECT_EQ(FromOleDay(36526.0 - hair), At(2000, 1, 1, 0, 0, 0, 6));
  EXPECT_EQ(FromOleDay(36526.0 + hair), At(2000, 1, 1, 0, 0, 0, 6));
  // This is -2 plus a hair: whole part -1 and 86399.9 seconds, which round to 86400 and carry into
  // day 0, 30 December.
  EXPECT_EQ(FromOleDay(-1.0 - (1.0 - hair)), At(1899, 12, 30, 0, 0, 0, 6));
  EXPECT_EQ(FromOleDay(-1.0 - hair), At(1899, 12, 29, 0, 0, 0, 5));
  // 86399.4 seconds round down and stay in the year 9999; 86399.6 would round up to a full day.
  EXPECT_EQ(FromOleDay(2958465.0 + 86399.4 / 86400.0), At(9999, 12, 31, 23, 59, 59, 5));
  EXPECT_EQ(FromOleDay(2958465.0 + 86399.6 / 86400.0), std::nullopt);  // would be the year 10000

  // Every second of a day before and after the epoch survives the trip.
  for (int day : {-2, 40000}) {
    for (int s = 0; s < 86400; s += 1) {
      // On the negative day the seconds are subtracted, since time of day grows away from zero
      // there: -2.25 is 06:00 on day -2.
      const std::optional<DateTime> t = FromOleDay(day + (day < 0 ? -s : s) / 86400.0);
      ASSERT_TRUE(t);
      ASSERT_EQ(t->hour * 3600 + t->minute * 60 + t->second, s) << day;
      // The second trip starts from a time already on a whole second, so it must return every
      // field unchanged, weekday included.
      const std::optional<DateTime> again = FromOleDay(*ToOleDay(*t));
      ASSERT_EQ(again, t) << day << " " << s;
    }
  }
}

TEST(DateTimeTest, TimesOutsideTheRangeOrInvalidAreRefused) {
  // Each time breaks one limit and is otherwise valid, so a refusal points to that one check.
  for (const DateTime& t : {At(99, 12, 31), At(10000, 1, 1), At(2001, 2, 29), At(2000, 13, 1), At(2000, 0, 1),
                            At(2000, 1, 0), At(2000, 4, 31), At(2000, 1, 1, 24), At(2000, 1, 1, 0, 60),
                            At(2000, 1, 1, 0, 0, 60), At(2000, 1, 1, -1)}) {
    SCOPED_TRACE(FormatDateTime("yyyy-MM-dd HH:mm:ss", t));
    EXPECT_EQ(ToOleDay(t), std::nullopt);
  }
  // 2000 is divisible by 400 and therefore a leap year, unlike 1900.
  EXPECT_TRUE(ToOleDay(At(2000, 2, 29)));
  // The first two are the exclusive bounds themselves, just outside the range.
  for (double d : {-657435.0, 2958466.0, std::nan(""), std::numeric_limits<double>::infinity(), -1e300, 1e300}) {
    SCOPED_TRACE(d);
    EXPECT_EQ(FromOleDay(d), std::nullopt);
  }
  // Truncates to -657434 and leaves 0.99 of a day, which is 23:45:36.
  EXPECT_TRUE(FromOleDay(-657434.99));  // 1 January 100, late in the evening
}

TEST(DateTimeTest, LocalTimeIsAValidTime) {
  const DateTime now = LocalTime();
  const std::optional<double> day = ToOleDay(now);
  ASSERT_TRUE(day);
  // Compares the weekday from the C library with the one computed from the date.
  EXPECT_EQ(FromOleDay(*day)->dayOfWeek, now.dayOfWeek);
  EXPECT_GE(now.millisecond, 0);
  EXPECT_LT(now.millisecond, 1000);
}

}  // namespace
}  // namespace platform::window::desktop
