#include "platform/text/Utf8Conversion.h"

#include <iconv.h>

#include <cerrno>

namespace platform::text {
namespace {

// The length of the UTF-8 sequence that starts with `lead`; 1 for a byte
// that cannot start one, so that a refused byte is skipped on its own.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string FromUtf8(std::string_view utf8, unsigned codePage) {
  if (codePage == 0) codePage = kDefaultCodePage;
  if (codePage == 65001) return std::string(utf8);
  const std::string to = "CP" + std::to_string(codePage);
  iconv_t cd = ::iconv_open(to.c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Unknown code page: keep ASCII, one mark per character beyond it.
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
      i += c < 0x80 ? 1 : SequenceLength(c);
    }
    return out;
  }
  std::string out;
  out.reserve(utf8.size());
  std::string in(utf8);
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char buf[1024];
  while (inLeft > 0) {
    char* outPtr = buf;
    std::size_t outLeft = sizeof buf;
    const std::size_t r = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buf, sizeof buf - outLeft);
    if (r != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // A character the code page lacks, a malformed or a cut-off sequence:
    // one mark, then go on after it.
    out.push_back('?');
    std::size_t skip = 1;
    const std::size_t length = SequenceLength(static_cast<unsigned char>(*inPtr));
    while (skip < length && skip < inLeft && (static_cast<unsigned char>(inPtr[skip]) & 0xC0) == 0x80) ++skip;
    inPtr += skip;
    inLeft -= skip;
  }
  ::iconv_close(cd);
  return out;
}

}  // namespace platform::text
