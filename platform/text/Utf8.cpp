/*
 * Converts text between UTF-8, Windows-1252 and UTF-16, one character at a time. DecodeValid
 * judges what counts as a UTF-8 sequence, and the validity check, the cut and NextCodePoint rest
 * on it. NextCodePoint adds the fallback that reads a stray byte as Windows-1252, so the loops
 * built on it move forward on any input. The functions share no state beyond constant tables.
 */
#include "platform/text/Utf8.h"

#include <algorithm>

namespace platform::text {
namespace {

// 0x80..0x9F of Windows-1252; the bytes the code page leaves undefined keep
// their own number.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Used for broken UTF-16; stray bytes in UTF-8 take the Windows-1252 reading instead.
constexpr char32_t kReplacement = 0xFFFD;

// The byte of `c` in Windows-1252, or -1.
int Cp1252Byte(char32_t c) {
  // The range 0x80 to 0x9F is left to the table, because the code page puts other characters
  // there: U+20AC is in slot 0 and gives 0x80, while U+0080 is in no slot and gives -1.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == c) return 0x80 + i;
  }
  return -1;
}

// The character of a valid sequence at `at` and its length; length 0 when
// the bytes there are no valid sequence.
char32_t DecodeValid(std::string_view s, std::size_t at, std::size_t& length) {
  // Set first so that each early return reports failure. The returned character cannot tell, since
  // a NUL byte is a valid character 0 of length 1.
  length = 0;
  const auto b = static_cast<unsigned char>(s[at]);
  if (b < 0x80) {
    length = 1;
    return b;
  }
  std::size_t extra = 0;
  char32_t c = 0;
  char32_t min = 0;
  // C0 and C1 could lead nothing but overlong forms, and F5 upwards lies beyond U+10FFFF, so
  // neither is accepted as a lead. `min` is the smallest character that needs this length.
  if (b >= 0xC2 && b <= 0xDF) {
    extra = 1, c = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    extra = 2, c = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    extra = 3, c = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // `at` lies before the end, so the subtraction cannot wrap; a lead with two continuation bytes
  // needs three bytes left.
  if (s.size() - at <= extra) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto t = static_cast<unsigned char>(s[at + k]);
    if ((t & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: E6 97 A5 starts as 0x6, becomes 0x197 and ends as
    // 0x65E5.
    c = (c << 6) | (t & 0x3F);
  }
  // Well-formed bits can still be no character: E0 80 AF gives 0x2F, below the minimum 0x800; F4
  // 90 80 80 gives 0x110000; ED A0 80 gives the surrogate 0xD800.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  length = extra + 1;
  return c;
}

void AppendUtf16(std::u16string& out, char32_t c) {
  // The remaining 20 bits are split in halves: U+1F600 leaves 0xF600, whose upper part 0x3D gives
  // D83D and lower part 0x200 gives DE00.
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

}  // namespace

char32_t Cp1252Char(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b; }

char32_t NextCodePoint(std::string_view utf8, std::size_t& at) {
  std::size_t length = 0;
  const char32_t c = DecodeValid(utf8, at, length);
  // Moves on by exactly one byte, so a broken sequence is read byte by byte and a valid character
  // right after the bad byte is still found.
  if (length == 0) return Cp1252Char(static_cast<unsigned char>(utf8[at++]));
  at += length;
  return c;
}

// Does not check `c`: a surrogate or a value above U+10FFFF would be written as bytes that
// IsValidUtf8 refuses.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    // U+00E9 gives C3 from its upper bits (3) and A9 from its lower six (0x29).
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t length = 0;
    DecodeValid(bytes, at, length);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string RepairUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string out;
  // An estimate, not a limit: a stray 0x80 grows to the three bytes of U+20AC, and the string then
  // reallocates.
  out.reserve(bytes.size() + bytes.size() / 2);
  for (std::size_t at = 0; at < bytes.size();) AppendUtf8(out, NextCodePoint(bytes, at));
  return out;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
  // ASCII, most of any text, is the same in both: a text of it alone is
  // copied whole, and the rest byte by byte only from its first other byte.
  const auto ascii = [](char b) { return static_cast<unsigned char>(b) < 0x80; };
  const auto first = std::find_if_not(bytes.begin(), bytes.end(), ascii);
  if (first == bytes.end()) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  out.append(bytes.begin(), first);
  for (auto b = first; b != bytes.end(); ++b) {
    if (ascii(*b)) {
      out.push_back(*b);
    } else {
      AppendUtf8(out, Cp1252Char(static_cast<unsigned char>(*b)));
    }
  }
  return out;
}

std::optional<std::string> Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const int b = Cp1252Byte(NextCodePoint(utf8, at));
    // One character without a byte drops the whole result, so a caller never gets a partly
    // converted text.
    if (b < 0) return std::nullopt;
    out.push_back(static_cast<char>(b));
  }
  return out;
}

std::string DecodeUnmarkedText(std::string_view bytes) {
  // The mark goes before the validity check, so it does not turn into three Windows-1252
  // characters when the rest is not UTF-8.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) AppendUtf16(out, NextCodePoint(utf8, at));
  return out;
}

std::string Utf16LeToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto unit = [&](std::size_t i) -> char32_t {
    return static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    // The bound on i + 3 makes sure both bytes of the second unit exist before they are read. D83D
    // and DE00 combine as 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      // Together with the loop's own step this passes all four bytes of the pair.
      i += 2;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // Replaces this unit alone; the one after it is read afresh in the next round.
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  if (i < bytes.size()) AppendUtf8(out, kReplacement);
  return out;
}

std::size_t Utf8Prefix(std::string_view utf8, std::size_t maxBytes) {
  // Besides answering the easy case, this keeps utf8[maxBytes] inside the text for the search
  // below.
  if (maxBytes >= utf8.size()) return utf8.size();
  // Back to the start of the character that the cut falls in; a sequence is
  // at most four bytes long.
  std::size_t start = maxBytes;
  while (start > 0 && maxBytes - start < 3 && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) --start;
  // Cutting 61 C3 A9 at 2 goes back to 1, where a sequence of two bytes would end at 3, past the
  // cut, so the answer is 1.
  std::size_t length = 0;
  DecodeValid(utf8, start, length);
  // Bytes outside a valid sequence are characters of their own.
  return length != 0 && start + length > maxBytes ? start : maxBytes;
}

}  // namespace platform::text
