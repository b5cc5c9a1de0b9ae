// The escapers of generated text, one for each context a text is written in:
// HTML text and attributes, CSS values (in a style element or a style
// attribute), script strings (and script strings inside event attributes),
// XML and URLs. Every writer goes through these; a context that nests in
// another (CSS in a script string, a script string in an attribute) applies
// the inner escaper first, then the outer.
#pragma once

#include <string>
#include <string_view>

namespace OutputCreator {

// ---- script strings ------------------------------------------------------------------

// `text` for a single-quoted script string: '\', ''', CR and LF escaped, and
// "</" broken up so that an inline script element does not end in the middle
// of the string.
std::string EscapeJsSingle(std::string_view text);
// `text` for a double-quoted script string: '\', '"', CR and LF escaped, "</"
// broken up.
std::string EscapeJsString(std::string_view text);
// An item text or link for a double-quoted script string whose '"' and '\'
// were already made character references: CR and LF become escapes, and
// "</script" is broken up.
std::string EscapeItemText(std::string_view text);
// A text for a single-quoted script string inside a double-quoted HTML
// attribute (the status texts of event handlers): '\', ''', CR and LF
// escaped for the script, then '&', '"' and '<' as references.
std::string EscapeHandlerAttribute(std::string_view text);

// ---- HTML ------------------------------------------------------------------------------

// Text for an HTML attribute in `quote`s: '&', '"', '<' and the quote as
// references.
std::string HtmlAttributeText(std::string_view text, char quote = '"');
// A value for a double-quoted attribute that leaves '&' alone (links, frame
// names): '"' becomes "&quot;", '\' "&#92;".
std::string QuotedAttributeValue(std::string_view text);

// ---- CSS -------------------------------------------------------------------------------

// A value of a CSS declaration, in a style element or a style attribute:
// every character that could end the declaration, the rule, a string, the
// attribute or the element (";", "{", "}", quotes, "<", ">", "&", "\", "/"
// and control characters) becomes a CSS escape ("\3b "), so the value stays
// one value. Colours, sizes and widths pass unchanged.
std::string CssValue(std::string_view text);
// Font family names joined by ','; a quoted name is written in single
// quotes, any other through CssValue.
template <class List>
std::string CssFontFamilies(const List& faces);
std::string CssFontFamily(std::string_view face);

// ---- other -----------------------------------------------------------------------------

// Replaces every `from` in `text` by `to`, in one pass.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);

template <class List>
std::string CssFontFamilies(const List& faces) {
  std::string out;
  for (const auto& face : faces) {
    if (!out.empty()) out += ',';
    out += CssFontFamily(face);
  }
  return out;
}

}  // namespace OutputCreator

// '"' becomes "&quot;", then '\' becomes "&#92;" (QuotedAttributeValue in place).
void QuoteHtmlAttribute(std::string& text);
// "&", "'", '"', "<", ">" as entities; the text (UTF-8) stays UTF-8.
std::string EscapeXml(std::string_view text);
// A file or folder name as one segment of a page's URL: bytes from 0x80 up,
// control characters and those a URL or the quoted text around it cannot
// carry raw (blank " # % ' < > ? \ `) become %XX; the disk keeps the raw
// name, so the browser's decoded request finds it whatever the page's code page.
std::string UrlPathSegment(std::string_view name);
// Appends `byte` as %XX (upper-case hex digits).
void AppendPercentEscaped(std::string& url, unsigned char byte);
