// Conversion of text in a Windows code page to Unicode, for what still
// arrives in one (the image plug-in's parameter block). Text in memory is
// UTF-8 (Utf8.h).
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

}  // namespace platform::text
