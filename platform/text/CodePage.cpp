/*
 * Converts bytes of a Windows code page to UTF-8 or UTF-16, and UTF-16 to UTF-8. ToUtf8 goes
 * through iconv, except for 65001, which it copies as it is; ToUtf16 decodes 1252 and 65001 with
 * loops of its own and leaves the rest to iconv. Both iconv loops work through a fixed buffer,
 * carry on when it is full, and put a substitute where iconv refuses the input. Each call opens
 * and closes its own iconv handle, so calls share no state.
 */
#include "platform/text/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <string>

#include "platform/text/Utf8.h"

namespace platform::text {
namespace {

// The iconv name of a Windows code page: most are known as "CP<n>", these
// only by their own names.
std::string IconvName(unsigned codePage) {
  // The part number is the distance from 28590: 28605 gives ISO-8859-15.
  if (codePage >= 28591 && codePage <= 28606) return "ISO-8859-" + std::to_string(codePage - 28590);
  switch (codePage) {
    case 1200: return "UTF-16LE";  // the Windows name of UTF-16 little-endian text
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 50220: return "ISO-2022-JP";
    case 51932: return "EUC-JP";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    case 10000: return "MACINTOSH";
    default: return "CP" + std::to_string(codePage);
  }
}

// Converts `in` with `cd`, appending to `out`. Where iconv refuses a
// character, '?' stands for it and `skip(position, bytesLeft, error)` says how
// many bytes it takes; 0 ends the conversion there.
template <class Skip>
void Convert(iconv_t cd, std::string_view in, std::string& out, Skip skip) {
  std::string copy(in);  // iconv takes a non-const pointer
  char* inPtr = copy.data();
  std::size_t inLeft = copy.size();
  char buf[1024];
  while (inLeft > 0) {
    char* outPtr = buf;
    std::size_t outLeft = sizeof buf;
    const std::size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Taken over before the result is looked at, since iconv may have converted text ahead of the
    // character it refused.
    out.append(buf, sizeof buf - outLeft);
    // E2BIG just means that `buf` is full; iconv has moved inPtr and inLeft on, so the next round
    // continues from there.
    if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    out.push_back('?');
    const std::size_t n = skip(inPtr, inLeft, errno);
    // A step larger than what is left would make the unsigned inLeft wrap around and the loop run
    // past the input.
    if (n == 0 || n > inLeft) break;
    inPtr += n;
    inLeft -= n;
  }
}

}  // namespace

std::string ToUtf8(std::string_view bytes, unsigned codePage) {
  if (codePage == 0) codePage = kDefaultCodePage;
  if (codePage == 65001) return std::string(bytes);
  const std::string from = IconvName(codePage);
  iconv_t cd = ::iconv_open("UTF-8", from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Unknown code page: keep ASCII, mark the rest.
    std::string out(bytes);
    for (char& c : out) {
      if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    return out;
  }
  std::string out;
  // A guess that saves regrowth, not a limit: in 1252, 0xE9 becomes two bytes and 0x80, the euro
  // sign, three.
  out.reserve(bytes.size() + bytes.size() / 2);
  // An unmapped byte (0x81 in 1252, say) is one character.
  Convert(cd, bytes, out, [](const char*, std::size_t, int) { return std::size_t{1}; });
  ::iconv_close(cd);
  return out;
}

}  // namespace platform::text

namespace platform::text {
namespace {

constexpr char16_t kReplacementChar16 = 0xFFFD;

// Expects a valid code point that is no surrogate. U+1F600 less 0x10000 is 0xF600; its upper bits,
// 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

std::u16string FromCp1252(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    // glibc's CP1252 rejects the undefined bytes; the text layer keeps them.
    out.push_back(static_cast<char16_t>(Cp1252Char(static_cast<unsigned char>(ch))));
  }
  return out;
}

// Strict UTF-8 decoding; each byte of a malformed sequence becomes U+FFFD.
std::u16string StrictUtf8ToUtf16(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    int extra = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      // `min` is the smallest value that needs a sequence of this length. C0 80 decodes to 0,
      // below 0x80, and is refused as overlong.
      extra = 1, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, c = b & 0x07, min = 0x10000;
    } else {
      out.push_back(kReplacementChar16);
      ++i;
      continue;
    }
    // The last continuation byte must lie inside the input; a lead byte at the very end fails here
    // before anything past it is read.
    bool ok = i + static_cast<std::size_t>(extra) < bytes.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto t = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      if ((t & 0xC0) != 0x80) {
        ok = false;
      } else {
        c = (c << 6) | (t & 0x3F);
      }
    }
    if (!ok || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      out.push_back(kReplacementChar16);
      // Steps over one byte only, so a good character right after a broken lead byte is still
      // decoded: C3 28 gives U+FFFD and "(".
      ++i;
      continue;
    }
    AppendCodePoint(out, c);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::optional<std::u16string> FromIconv(std::string_view bytes, unsigned codePage) {
  const std::string from = IconvName(codePage);
  iconv_t cd = ::iconv_open("UTF-16LE", from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::u16string out;
  std::string in(bytes);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buf[1024];
  auto flush = [&](std::size_t used) {
    // Joins two bytes, low one first, whatever the machine's byte order: AC 20 becomes 0x20AC.
    for (std::size_t k = 0; k + 1 < used; k += 2) {
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buf[k]) |
                                          (static_cast<unsigned char>(buf[k + 1]) << 8)));
    }
  };
  while (inLeft > 0) {
    char* outPtr = buf;
    std::size_t outLeft = sizeof buf;
    const std::size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    flush(sizeof buf - outLeft);
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      out.push_back(kReplacementChar16);
      // Moves one byte past the refused position, so each round makes progress and the loop ends.
      ++inPtr;
      --inLeft;
    }
  }
  ::iconv_close(cd);
  return out;
}

}  // namespace

std::optional<std::u16string> ToUtf16(std::string_view bytes, unsigned codePage) {
  if (codePage == 0 || codePage == 1252) return FromCp1252(bytes);
  if (codePage == 65001) return StrictUtf8ToUtf16(bytes);
  return FromIconv(bytes, codePage);
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // The check on i + 1 comes before text[i + 1] is read; a high surrogate at the end falls
    // through to the replacement below.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Undoes AppendCodePoint: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacementChar16;
    }
    AppendUtf8(out, c);
  }
  return out;
}

}  // namespace platform::text
