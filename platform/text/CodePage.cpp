#include "platform/text/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace platform::text {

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
  std::string in(bytes);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buf[1024];
  while (inLeft > 0) {
    char* outPtr = buf;
    std::size_t outLeft = sizeof buf;
    const std::size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buf, sizeof buf - outLeft);
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // An unmapped byte (0x81 in 1252, say): replace it and go on.
      out.push_back('?');
      ++inPtr;
      --inLeft;
    }
  }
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
      const unsigned unit = static_cast<unsigned char>(utf16[i]) | static_cast<unsigned char>(utf16[i + 1]) << 8;
      out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    if (utf16.size() % 2 != 0) out.push_back('?');
    return out;
  }
  std::string in(utf16);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buf[1024];
  while (inLeft > 0) {
    char* outPtr = buf;
    std::size_t outLeft = sizeof buf;
    const std::size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buf, sizeof buf - outLeft);
    if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    out.push_back('?');
    if (errno != EILSEQ || inLeft < 2) break;  // an incomplete unit or pair ends the text
    // Skip the character iconv refused: a surrogate pair takes two units.
    const unsigned unit = static_cast<unsigned char>(inPtr[0]) | static_cast<unsigned char>(inPtr[1]) << 8;
    std::size_t skip = 2;
    if (unit >= 0xD800 && unit < 0xDC00 && inLeft >= 4) {
      const unsigned next = static_cast<unsigned char>(inPtr[2]) | static_cast<unsigned char>(inPtr[3]) << 8;
      if (next >= 0xDC00 && next < 0xE000) skip = 4;
    }
    inPtr += skip;
    inLeft -= skip;
  }
  ::iconv_close(cd);
  return out;
}

}  // namespace platform::text
