// Making texts safe inside the script strings and event attributes that the
// drop-down writers produce.
#pragma once

#include <string>
#include <string_view>

namespace OutputCreator {

// `text` for a single-quoted script string: '\', ''', CR and LF escaped.
std::string EscapeJsSingle(std::string_view text);
// An item text or link for a double-quoted script string whose '"' and '\'
// were already made character references: CR and LF become escapes, and
// "</script" is broken up so that an inline script element does not end in
// the middle of a string.
std::string EscapeItemText(std::string_view text);
// A text for a single-quoted script string inside a double-quoted HTML
// attribute (the status texts of event handlers).
std::string EscapeHandlerText(std::string_view text);
// Replaces every `from` in `text` by `to`, in one pass.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);

}  // namespace OutputCreator
