/*
 * Decides whether a text is well formed for the kind of setting it is meant for, and puts the
 * expected form into words. IsValueOfKind picks the check by kind; the checks share small helpers
 * that take a number, match a keyword or split a list, and work on views into the caller's text.
 * They judge form, not magnitude, and hand back no parsed value. An empty text passes everywhere
 * except in IsFontFamily.
 */
#include "document/OptionValues.h"

#include <array>

#include "document/HtmlColour.h"
#include "platform/text/NoCase.h"

namespace Document {

namespace {

// No real value comes near these; a longer one only costs every page it is
// written into.
constexpr std::size_t kMaxValue = 256;
// Bounds a whole list; each piece still has to meet kMaxValue in its own check.
constexpr std::size_t kMaxList = 2048;

using platform::text::EqualsNoCase;

// Strips the space character alone, so a tab stays in the text.
std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Digits with an optional fraction ("12", "0.75", ".5"); moves `text` past it.
bool TakeNumber(std::string_view& text) {
  std::size_t i = 0;
  while (i < text.size() && IsDigit(text[i])) ++i;
  std::size_t digits = i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    digits += i - start;
  }
  // A lone "." has no digit on either side and fails, with `text` left as it was; "12." passes. No
  // sign is taken, so a negative number fails in the callers.
  if (digits == 0) return false;
  text.remove_prefix(i);
  return true;
}

template <std::size_t N>
bool IsOneOf(std::string_view text, const std::array<const char*, N>& words) {
  for (const char* word : words) {
    if (EqualsNoCase(text, word)) return true;
  }
  return false;
}

// "rgb(" or "rgba(" already taken: three numbers or percentages, an optional
// alpha, then ")".
bool IsRgbArguments(std::string_view text, bool alpha) {
  // The count is exact: "rgba(1,2,3)" fails because ")" stands where the third comma is due. A
  // percent sign must follow its number directly, and nothing may come after the closing bracket.
  const std::size_t count = alpha ? 4 : 3;
  for (std::size_t i = 0; i < count; ++i) {
    text = TrimSpaces(text);
    if (!TakeNumber(text)) return false;
    if (!text.empty() && text.front() == '%') text.remove_prefix(1);
    text = TrimSpaces(text);
    if (text.empty()) return false;
    const char separator = i + 1 < count ? ',' : ')';
    if (text.front() != separator) return false;
    text.remove_prefix(1);
  }
  return text.empty();
}

// Pieces between `separators`, each passing `check` once trimmed as the
// settings split them (SplitStringList); empty pieces (a trailing comma) pass.
template <class Check>
bool IsList(std::string_view text, std::string_view separators, Check check) {
  if (text.size() > kMaxList) return false;
  while (true) {
    const std::size_t end = text.find_first_of(separators);
    // At the last piece `end` is npos and substr takes the rest. "red,,blue," yields red, an empty
    // piece, blue and another empty piece, and passes for colours.
    const std::string_view piece = platform::text::TrimBlanks(text.substr(0, end));
    if (!piece.empty() && !check(piece)) return false;
    if (end == std::string_view::npos) return true;
    text.remove_prefix(end + 1);
  }
}

}  // namespace

bool IsCssColour(std::string_view text) {
  text = TrimSpaces(text);
  if (text.empty()) return true;
  if (text.size() > kMaxValue) return false;
  if (text.front() == '#') {
    const std::string_view digits = text.substr(1);
    if (digits.size() != 3 && digits.size() != 6) return false;
    for (const char c : digits) {
      if (!IsHex(c)) return false;
    }
    return true;
  }
  const std::size_t open = text.find('(');
  if (open != std::string_view::npos) {
    const std::string_view function = TrimSpaces(text.substr(0, open));
    const bool rgba = EqualsNoCase(function, "rgba");
    if (!rgba && !EqualsNoCase(function, "rgb")) return false;
    return IsRgbArguments(text.substr(open + 1), rgba);
  }
  ColourRef ignored = 0;
  return EqualsNoCase(text, "transparent") || LookupNamedColour(text, ignored);
}

// rgb() cannot stand in a list: "rgb(1,2,3)" is split into "rgb(1", "2" and "3)", and the first
// piece already fails.
bool IsCssColourList(std::string_view text) {
  // The generator splits colour lists at commas only.
  return IsList(text, ",", [](std::string_view piece) { return IsCssColour(piece); });
}

bool IsFontSize(std::string_view text) {
  // The array size has to match the number of words: a larger one would leave null pointers at the
  // end, which IsOneOf would hand to the comparison.
  static constexpr std::array<const char*, 9> kKeywords = {"xx-small", "x-small", "small",   "medium", "large",
                                                           "x-large",  "xx-large", "smaller", "larger"};
  static constexpr std::array<const char*, 13> kUnits = {"px", "pt", "pc", "em", "ex", "rem", "%",
                                                         "cm", "mm", "in", "ch", "vw", "vh"};
  text = TrimSpaces(text);
  if (text.empty()) return true;
  if (text.size() > kMaxValue) return false;
  if (IsOneOf(text, kKeywords)) return true;
  if (!TakeNumber(text)) return false;
  // The unit must follow the number directly: "10" and "10px" pass, while "10 px" leaves " px" and
  // fails.
  return text.empty() || IsOneOf(text, kUnits);
}

bool IsFontFamily(std::string_view text) {
  text = TrimSpaces(text);
  if (text.empty() || text.size() > kMaxValue) return false;
  const char first = text.front();
  if (first == '"' || first == '\'') {
    // Three is the least length for a pair of quotes around one character.
    if (text.size() < 3 || text.back() != first) return false;
    for (const char c : text.substr(1, text.size() - 2)) {
      // char may be signed; without the cast the bytes of a non-ASCII letter could be negative and
      // count as control characters.
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\'' || c == '\\' || c == ';' || c == '{' || c == '}' ||
          c == '<' || c == '>' || c == ',') {
        return false;
      }
    }
    return true;
  }
  bool blank = false;
  for (const char c : text) {
    if (c == ' ') {
      if (blank) return false;  // two blanks in a row
      blank = true;
      continue;
    }
    blank = false;
    // Bytes from 0x80 up let UTF-8 letters through without decoding them.
    const bool word = IsAsciiLetter(c) || IsDigit(c) || c == '-' || c == '_' || static_cast<unsigned char>(c) >= 0x80;
    if (!word) return false;
  }
  return true;
}

// Splitting comes before any look at quotes, so a quoted name cannot hold a separator: "'A,B'"
// breaks into "'A" and "B'", and both fail.
bool IsFontFaceList(std::string_view text) {
  // The settings split font names at either.
  return IsList(text, ";,", [](std::string_view piece) { return IsFontFamily(piece); });
}

bool IsCssLength(std::string_view text) {
  text = TrimSpaces(text);
  if (text.empty()) return true;
  if (text.size() > kMaxValue) return false;
  if (!TakeNumber(text)) return false;
  return text.empty() || text == "%" || EqualsNoCase(text, "px");
}

bool IsPixels(std::string_view text) {
  text = TrimSpaces(text);
  if (text.empty()) return true;
  if (text.front() == '-') text.remove_prefix(1);
  // The sign is already off, so "-" alone is empty here and fails. At most nine digits keep the
  // number within a 32-bit int.
  if (text.empty() || text.size() > 9) return false;
  for (const char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

bool IsValueOfKind(ValueKind kind, std::string_view text) {
  switch (kind) {
    case ValueKind::kFreeText: return true;
    case ValueKind::kColour: return IsCssColour(text);
    case ValueKind::kColourList: return IsCssColourList(text);
    case ValueKind::kFontSize: return IsFontSize(text);
    case ValueKind::kFontFaces: return IsFontFaceList(text);
    case ValueKind::kLength: return IsCssLength(text);
    case ValueKind::kPixels: return IsPixels(text);
  }
  // Reached only by a value that is none of the listed kinds. Without a default case, compilers
  // can warn when a new kind is left out.
  return false;
}

// The phrases tell what the checks above accept and have to change with them.
const char* DescribeKind(ValueKind kind) {
  switch (kind) {
    case ValueKind::kFreeText: return "a text";
    case ValueKind::kColour: return "a color (a name, #RGB, #RRGGBB, rgb() or rgba())";
    case ValueKind::kColourList: return "a list of colors separated by commas";
    case ValueKind::kFontSize: return "a font size (e.g. x-small, 10px or 12pt)";
    case ValueKind::kFontFaces: return "a list of font names separated by commas";
    case ValueKind::kLength: return "a width in pixels or percent (e.g. 500 or 100%)";
    case ValueKind::kPixels: return "a whole number of pixels";
  }
  return "a value";
}

}  // namespace Document
