#include "platform/text/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace platform::text {

std::string ToUtf8(std::string_view bytes, unsigned codePage) {
  if (codePage == 0) codePage = kDefaultCodePage;
  if (codePage == 65001) return std::string(bytes);
  // 1200 is the Windows name of UTF-16 little-endian text.
  const std::string from = codePage == 1200 ? std::string("UTF-16LE") : "CP" + std::to_string(codePage);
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

}  // namespace platform::text
