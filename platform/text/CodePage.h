// Conversion of code-page text, used only where the program converts and at
// the display: stored text stays in its code page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

// The code page of documents when nothing else is said.
constexpr unsigned kDefaultCodePage = 1252;

// `bytes` in Windows code page `codePage` (0 means 1252; 65001 is UTF-8, 1200
// UTF-16 little-endian) as
// UTF-8. Bytes that do not convert become '?'; never throws.
std::string ToUtf8(std::string_view bytes, unsigned codePage = kDefaultCodePage);

// `bytes` in code page `codePage` (0 means 1252) as UTF-16, the way Windows
// converts without error flags: every byte of 1252 has a character (the five
// bytes that code page leaves undefined stand for the C1 controls), and a
// malformed sequence of another code page becomes U+FFFD. Nothing when the
// system cannot convert from that code page at all.
std::optional<std::u16string> ToUtf16(std::string_view bytes, unsigned codePage = kDefaultCodePage);

// UTF-16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// UTF-16LE text as bytes of code page `codePage` (0 means 1252). Characters
// the code page lacks, unpaired surrogates and a final odd byte become '?';
// never throws.
std::string FromUtf16Le(std::string_view utf16, unsigned codePage = kDefaultCodePage);

// `utf8` as bytes of code page `codePage` (0 means 1252; 65001 keeps the
// text as it is): the way in for text that arrives as UTF-8 (XML files) and
// is kept in the document's code page. Characters the code page lacks and
// malformed sequences become '?'; never throws.
std::string FromUtf8(std::string_view utf8, unsigned codePage = kDefaultCodePage);

}  // namespace platform::text
