/*
 * Pins down the byte format shared by ArchiveWriter and ArchiveReader. Round-trip tests compare
 * the written bytes with a literal before reading them back, so a mistake made alike on both sides
 * still shows. Others feed the reader handmade bytes, and data that ends too soon must give
 * ArchiveReader::Exception.
 */
#include "platform/archive/Archive.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::archive {
namespace {

using namespace std::string_literals;

TEST(ArchiveTest, IntsAreLittleEndian) {
  ArchiveWriter w;
  w.WriteInt(1);
  w.WriteInt(-2);
  w.WriteUInt(0x12345678u);
  // The s suffix keeps the zero bytes, at which a plain C string would end.
  EXPECT_EQ(w.bytes(), "\x01\0\0\0\xFE\xFF\xFF\xFF\x78\x56\x34\x12"s);
  ArchiveReader r(w.bytes());
  EXPECT_EQ(r.ReadInt(), 1);
  EXPECT_EQ(r.ReadInt(), -2);
  EXPECT_EQ(r.ReadUInt(), 0x12345678u);
  EXPECT_TRUE(r.AtEnd());
}

TEST(ArchiveTest, StringPrefixGrowsAtItsBoundaries) {
  struct Case {
    std::size_t length;
    std::string prefix;
  };
  // 254 still fits one byte; 255 takes FF and a 16-bit length, FF 00. 65534 would give FF FE FF
  // there, the mark of 16-bit text, so it moves on to FF FF FF and a 32-bit length. 70000 is
  // 0x11170, stored as 70 11 01 00.
  for (const Case& c : {Case{0, "\x00"s}, Case{254, "\xFE"s}, Case{255, "\xFF\xFF\x00"s},
                        Case{65533, "\xFF\xFD\xFF"s}, Case{65534, "\xFF\xFF\xFF\xFE\xFF\x00\x00"s},
                        Case{70000, "\xFF\xFF\xFF\x70\x11\x01\x00"s}}) {
    SCOPED_TRACE(c.length);
    const std::string text(c.length, 'x');
    ArchiveWriter w;
    w.WriteString(text);
    ASSERT_EQ(w.bytes().size(), c.prefix.size() + c.length);
    EXPECT_EQ(w.bytes().substr(0, c.prefix.size()), c.prefix);
    ArchiveReader r(w.bytes());
    EXPECT_EQ(r.ReadString(), text);
    EXPECT_TRUE(r.AtEnd());
  }
}

TEST(ArchiveTest, TextIsWindows1252WhenItFitsElseSixteenBit) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string stored;
  };
  // The length counts stored units, not UTF-8 bytes: the accented text is ten single bytes, 0A,
  // and the emoji with its "!" is three 16-bit units. Literals are split where a following letter
  // would be read as part of the hex escape.
  for (const Case& c : {
           Case{"ascii", "Home", "\x04Home"s},
           Case{"fits the code page", "Caf\xC3\xA9 \xE2\x80\x9CS\xC3\xBC" "d\xE2\x80\x9D", "\x0A" "Caf\xE9 \x93S\xFC" "d\x94"s},
           Case{"cyrillic", "\xD0\x9C\xD0\xBE", "\xFF\xFE\xFF\x02\x1C\x04\x3E\x04"s},
           Case{"emoji as a surrogate pair", "\xF0\x9F\x98\x80!", "\xFF\xFE\xFF\x03\x3D\xD8\x00\xDE\x21\x00"s},
           Case{"empty", "", "\x00"s},
       }) {
    SCOPED_TRACE(c.name);
    ArchiveWriter w;
    w.WriteString(c.utf8);
    EXPECT_EQ(w.bytes(), c.stored);
    ArchiveReader r(w.bytes());
    EXPECT_EQ(r.ReadString(), c.utf8);
    EXPECT_TRUE(r.AtEnd());
  }
  // A long text outside the code page takes the second prefix's 16-bit form.
  std::string longText;
  // Three UTF-8 bytes make one 16-bit unit, so the length is 300, 0x012C, stored as 2C 01.
  for (int i = 0; i < 300; ++i) longText += "\xE6\x97\xA5";
  ArchiveWriter w;
  w.WriteString(longText);
  EXPECT_EQ(w.bytes().substr(0, 6), "\xFF\xFE\xFF\xFF\x2C\x01"s);
  ArchiveReader r(w.bytes());
  EXPECT_EQ(r.ReadString(), longText);
}

TEST(ArchiveTest, SixteenBitStringsReadWhole) {
  // "é€" then U+4E2D, then "A"; then a lone low surrogate and "b".
  const std::string bytes = "\xFF\xFE\xFF\x04\xE9\x00\xAC\x20\x2D\x4E\x41\x00"s +
                            "\xFF\xFE\xFF\x02\x00\xDC\x62\x00"s + "\x02ok"s;
  ArchiveReader r(bytes);
  EXPECT_EQ(r.ReadString(), "\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD" "A");
  // A surrogate without its partner becomes U+FFFD, and the unit after it is kept.
  EXPECT_EQ(r.ReadString(), "\xEF\xBF\xBD" "b");
  EXPECT_EQ(r.ReadString(), "ok");
}

TEST(ArchiveTest, RawStringsKeepTheirBytes) {
  const std::string page = "<p>caf\xE9 \xC3\xA9</p>";  // Windows-1252 and UTF-8 side by side
  ArchiveWriter w;
  w.WriteRawString(page);
  EXPECT_EQ(w.bytes(), "\x0E"s + page);
  ArchiveReader r(w.bytes());
  EXPECT_EQ(r.ReadRawString(), page);
}

TEST(ArchiveTest, RefusesReadsPastTheEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    int what;  // 0 int, 1 string
  };
  // The huge length claims 0x7FFFFFFF bytes with three left, and must end in the reader's own
  // exception rather than a failed allocation. In the last case two units need four bytes, but
  // three are left.
  for (const Case& c : {Case{"short int", "\x01\x02\x03"s, 0}, Case{"empty", ""s, 1},
                        Case{"short string", "\x05" "abc"s, 1}, Case{"short 16-bit prefix", "\xFF\x10"s, 1},
                        Case{"huge 32-bit length", "\xFF\xFF\xFF\xFF\xFF\xFF\x7F" "abc"s, 1},
                        Case{"16-bit string with odd bytes left", "\xFF\xFE\xFF\x02" "a\0b"s, 1}}) {
    SCOPED_TRACE(c.name);
    ArchiveReader r(c.bytes);
    if (c.what == 0) {
      EXPECT_THROW(r.ReadInt(), ArchiveReader::Exception);
    } else {
      EXPECT_THROW(r.ReadString(), ArchiveReader::Exception);
    }
  }
  const std::string four = "\x02\x00\x00\x00"s;
  ArchiveReader r(four);
  try {
    r.ReadBytes(10);
    FAIL() << "no exception";
  } catch (const ArchiveReader::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("end of data"), std::string::npos) << e.what();
  }
}

TEST(ArchiveTest, CountsMustBeNonNegativeAndFitWhatRemains) {
  ArchiveWriter w;
  w.WriteInt(3);
  w.WriteZeros(12);
  ArchiveReader fits(w.bytes());
  // Three items of four bytes need exactly the 12 bytes left; at five bytes each they would need
  // 15.
  EXPECT_EQ(fits.ReadCount(4), 3u);

  ArchiveReader tooMany(w.bytes());
  EXPECT_THROW(tooMany.ReadCount(5), ArchiveReader::Exception);

  const std::string minusOne = "\xFF\xFF\xFF\xFF"s;
  ArchiveReader negative(minusOne);
  EXPECT_THROW(negative.ReadCount(1), ArchiveReader::Exception);
}

}  // namespace
}  // namespace platform::archive
