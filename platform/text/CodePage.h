// Conversion of code-page text, used only where the program converts and at
// the display: stored text stays in its code page.
#pragma once

#include <string>
#include <string_view>

namespace platform::text {

// The code page of documents when nothing else is said.
constexpr unsigned kDefaultCodePage = 1252;

// `bytes` in Windows code page `codePage` (0 means 1252; 65001 is UTF-8, 1200
// UTF-16 little-endian) as
// UTF-8. Bytes that do not convert become '?'; never throws.
std::string ToUtf8(std::string_view bytes, unsigned codePage = kDefaultCodePage);

}  // namespace platform::text
