// The kinds of value a typed option holds, and the check of a text against
// its kind. These values come from skins, documents and hand-over files made
// by anyone, and the generator writes them into style sheets, style
// attributes and script strings; a value that passes holds none of the
// characters that end a declaration, a rule, an attribute, a string or the
// style element (";", "{", "}", "<", ">", "\", a line break), so it stays
// what it claims to be wherever it is written.
//
// An empty text passes every check: it means "not set", and the writers then
// leave the property out.
#pragma once

#include <cstdint>
#include <string_view>

namespace Document {

enum class ValueKind : std::int32_t {
  kFreeText,    // names, paths: escaped where written, not checked here
  kColour,      // a colour name, "transparent", #RGB, #RRGGBB, rgb(), rgba()
  kColourList,  // colours separated by commas
  kFontSize,    // a size keyword, or a number with an optional CSS unit
  kFontFaces,   // family names separated by commas or semicolons
  kLength,      // a number, with "px" or "%"
  kPixels,      // a whole number of pixels, maybe negative
};

bool IsCssColour(std::string_view text);
bool IsCssColourList(std::string_view text);
bool IsFontSize(std::string_view text);
// One family name: words of letters, digits, '-' and '_' (and any character
// beyond ASCII) separated by single blanks, or a name in single or double
// quotes holding none of the characters above.
bool IsFontFamily(std::string_view text);
bool IsFontFaceList(std::string_view text);
bool IsCssLength(std::string_view text);
bool IsPixels(std::string_view text);

// True when `text` is a value of `kind`.
bool IsValueOfKind(ValueKind kind, std::string_view text);
// What a value of `kind` must be, for messages ("not a color").
const char* DescribeKind(ValueKind kind);

}  // namespace Document
