/*
 * Pins down how version strings are read, ordered and rejected, and how exception texts are
 * composed. Each test builds its values from literals and shares nothing with the others, and
 * tables of inputs use SCOPED_TRACE so that a failure names the string at fault.
 */
#include "document/Version.h"

#include <gtest/gtest.h>

namespace {

using gen::Version;

TEST(VersionTest, ParsesPiecesAsAtoiDoes) {
  struct Case {
    const char* text;
    std::array<int, 4> parts;
  };
  // "1.2.3.4." passes although "1." is refused elsewhere: the loop stops after four parts and does
  // not look at the empty fifth piece.
  for (const Case& c : {Case{"2", {2, -1, -1, -1}}, Case{"1.x", {1, 0, -1, -1}}, Case{"4.0.3", {4, 0, 3, -1}},
                        Case{" 7.-2.+3", {7, -2, 3, -1}}, Case{"1.2.3.4.5", {1, 2, 3, 4}}, Case{"1.2.3.4.", {1, 2, 3, 4}},
                        Case{"10abc.9", {10, 9, -1, -1}}}) {
    SCOPED_TRACE(c.text);
    const Version v(c.text);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(v.Part(i), c.parts[i]);
  }
}

TEST(VersionTest, OrdersNumericallyWithUnsetPartsAsZero) {
  EXPECT_EQ(Version("2"), Version("2.0.0.0"));
  EXPECT_LT(Version("2"), Version("2.0.0.1"));
  EXPECT_GT(Version("1.10"), Version("1.9"));
  EXPECT_GE(Version("1.0"), Version("1"));
  // A negative part sorts below an unset one, since -2 is compared with 0.
  EXPECT_LT(Version("1.-2"), Version("1"));
  EXPECT_NE(Version("1.0.1"), Version("1.0"));
}

TEST(VersionTest, EmptyPieceThrowsWithTheInputQuoted) {
  for (const char* text : {"", ".1", "1.", "1..2"}) {
    SCOPED_TRACE(text);
    try {
      Version v(text);
      FAIL() << "no exception";
    } catch (const Version::Exception& e) {
      // The message quotes the whole input, not the piece that failed.
      EXPECT_EQ(std::string(e.what()), std::string("Version: Invalid string format \"") + text + "\"");
    }
  }
}

TEST(VersionTest, ExceptionTextsAndWrapping) {
  const Version::Exception plain("bad");
  EXPECT_STREQ(plain.what(), "Version: bad");
  const Version::Exception taken(std::runtime_error("from elsewhere"));
  EXPECT_STREQ(taken.what(), "from elsewhere");
  const Version::Exception wrapped("outer", plain);
  EXPECT_STREQ(wrapped.what(), "Version: outer\nVersion: bad");
  const Version::Exception copy = wrapped;
  EXPECT_STREQ(copy.what(), wrapped.what());
}

}  // namespace
