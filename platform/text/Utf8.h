// Text in memory is UTF-8. These are the conversions at its edges: the
// Windows-1252 bytes of the program's older file forms, UTF-16, and bytes
// that came in without being UTF-8 at all.
//
// A byte that starts no valid UTF-8 sequence is read as the Windows-1252
// character it would be (every byte has one: the five that code page leaves
// undefined stand for the C1 controls of the same number). So bytes that
// never were UTF-8, a file name or text from an older file, go back out
// unchanged, and nothing is ever lost to a replacement mark.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

// The character that starts at `at`, advancing `at` past it; see above for
// bytes outside valid sequences. `at` must lie before the end.
char32_t NextCodePoint(std::string_view utf8, std::size_t& at);

// Appends `c` as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// True when every byte belongs to a valid, shortest-form UTF-8 sequence.
bool IsValidUtf8(std::string_view bytes);

// The same text with every byte outside a valid sequence read as its
// Windows-1252 character; valid text is returned unchanged.
std::string RepairUtf8(std::string_view bytes);

// The character a Windows-1252 byte stands for; the bytes the code page
// leaves undefined keep their own number.
char32_t Cp1252Char(unsigned char b);

// Windows-1252 bytes as UTF-8.
std::string Cp1252ToUtf8(std::string_view bytes);

// The Windows-1252 bytes of `utf8` when that code page holds every
// character; nothing otherwise.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

// Text of a file that does not say how it is encoded: UTF-8 when the bytes
// are valid UTF-8, else Windows-1252. A UTF-8 byte order mark is dropped.
std::string DecodeUnmarkedText(std::string_view bytes);

// UTF-8 as UTF-16 (characters above U+FFFF as surrogate pairs).
std::u16string Utf8ToUtf16(std::string_view utf8);

// UTF-16 little-endian bytes as UTF-8; an unpaired surrogate, or a last odd
// byte, becomes U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);

// The number of leading bytes of `utf8`, at most `maxBytes`, that end on a
// character boundary: where a text may be cut without splitting a character.
std::size_t Utf8Prefix(std::string_view utf8, std::size_t maxBytes);

}  // namespace platform::text
