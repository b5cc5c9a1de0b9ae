// Conversion of code-page text, used only where the program converts and at
// the display: stored text stays in its code page.
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

// The code page of documents when nothing else is said.
constexpr unsigned kDefaultCodePage = 1252;

// `bytes` in Windows code page `codePage` (0 means 1252; 65001 is UTF-8) as
// UTF-8. Bytes that do not convert become '?'; never throws.
std::string ToUtf8(std::string_view bytes, unsigned codePage = kDefaultCodePage);

// UTF-16LE text as bytes of code page `codePage` (0 means 1252). Characters
// the code page lacks, unpaired surrogates and a final odd byte become '?';
// never throws.
std::string FromUtf16Le(std::string_view utf16, unsigned codePage = kDefaultCodePage);

}  // namespace platform::text
