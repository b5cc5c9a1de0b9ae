#include "generator/ScriptText.h"

#include "platform/text/NoCase.h"

namespace OutputCreator {

namespace {

// With `inAttribute`, '"' becomes a character reference, since the string
// stands inside a double-quoted attribute.
std::string EscapeSingleQuoted(std::string_view text, bool inAttribute) {
  std::string out;
  out.reserve(text.size());
  char previous = '\0';
  for (char c : text) {
    const char before = previous;
    previous = c;
    switch (c) {
      // "</" would end an inline script element in the middle of the string.
      case '/': out += before == '<' ? "\\/" : "/"; break;
      case '\\': out += "\\\\"; break;
      case '\'': out += "\\'"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '"':
        if (inAttribute) {
          out += "&quot;";
          break;
        }
        [[fallthrough]];
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string EscapeJsSingle(std::string_view text) { return EscapeSingleQuoted(text, false); }

std::string EscapeHandlerText(std::string_view text) { return EscapeSingleQuoted(text, true); }

std::string EscapeItemText(std::string_view text) {
  static constexpr std::string_view kEnd = "</script";
  // Most texts need no escape and are copied whole.
  if (text.find('\r') == std::string_view::npos && text.find('\n') == std::string_view::npos &&
      text.find('<') == std::string_view::npos) {
    return std::string(text);
  }
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '<' && platform::text::EqualsNoCase(text.substr(i, kEnd.size()), kEnd)) {
      out += "<\\/";
      ++i;  // the '/'
    } else {
      out.push_back(c);
    }
  }
  return out;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty() || text.find(from) == std::string::npos) return;
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
    out.append(text, start, at - start).append(to);
    start = at + from.size();
  }
  out.append(text, start, std::string::npos);
  text = std::move(out);
}

}  // namespace OutputCreator
