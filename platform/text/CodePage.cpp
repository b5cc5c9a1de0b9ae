#include "platform/text/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace platform::text {
namespace {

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
    out.append(buf, sizeof buf - outLeft);
    if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    out.push_back('?');
    const std::size_t n = skip(inPtr, inLeft, errno);
    if (n == 0 || n > inLeft) break;
    inPtr += n;
    inLeft -= n;
  }
}

unsigned Utf16Unit(const char* p) { return static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8; }

}  // namespace

std::string ToUtf8(std::string_view bytes, unsigned codePage) {
  if (codePage == 0) codePage = kDefaultCodePage;
  if (codePage == 65001) return std::string(bytes);
  const std::string from = "CP" + std::to_string(codePage);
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
  out.reserve(bytes.size() + bytes.size() / 2);
  // An unmapped byte (0x81 in 1252, say) is one character.
  Convert(cd, bytes, out, [](const char*, std::size_t, int) { return std::size_t{1}; });
  ::iconv_close(cd);
  return out;
}

std::string FromUtf16Le(std::string_view utf16, unsigned codePage) {
  if (codePage == 0) codePage = kDefaultCodePage;
  const std::string to = codePage == 65001 ? std::string("UTF-8") : "CP" + std::to_string(codePage);
  std::string out;
  out.reserve(utf16.size() / 2);
  iconv_t cd = ::iconv_open(to.c_str(), "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Unknown code page: keep ASCII, mark the rest.
    for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
      const unsigned unit = Utf16Unit(utf16.data() + i);
      out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    if (utf16.size() % 2 != 0) out.push_back('?');
    return out;
  }
  Convert(cd, utf16, out, [](const char* p, std::size_t left, int error) -> std::size_t {
    if (error != EILSEQ || left < 2) return 0;  // an incomplete unit or pair ends the text
    // A surrogate pair is one character of two units.
    const unsigned unit = Utf16Unit(p);
    if (unit >= 0xD800 && unit < 0xDC00 && left >= 4) {
      const unsigned next = Utf16Unit(p + 2);
      if (next >= 0xDC00 && next < 0xE000) return 4;
    }
    return 2;
  });
  ::iconv_close(cd);
  return out;
}

}  // namespace platform::text
