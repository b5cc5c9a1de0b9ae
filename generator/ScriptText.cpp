#include "generator/ScriptText.h"

#include <algorithm>

#include "platform/text/NoCase.h"
#include "platform/text/Utf8.h"

namespace OutputCreator {

namespace {

std::string EscapeSingleQuoted(std::string_view text) {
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
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string EscapeJsSingle(std::string_view text) { return EscapeSingleQuoted(text); }

std::string EscapeJsString(std::string_view text) {
  // Most texts (captions, links) need no escape and are copied whole; a '/'
  // changes only after a '<'.
  const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
    return c == '\\' || c == '"' || c == '\r' || c == '\n' || c == '<';
  });
  if (plain) return std::string(text);
  std::string out;
  out.reserve(text.size());
  char previous = '\0';
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      // "</" would end an inline script element in the middle of the string.
      case '/': out += previous == '<' ? "\\/" : "/"; break;
      default: out.push_back(c);
    }
    previous = c;
  }
  return out;
}

std::string EscapeHandlerAttribute(std::string_view text) { return HtmlAttributeText(EscapeSingleQuoted(text)); }

std::string HtmlAttributeText(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      default:
        if (c == quote) {
          out += "&#39;";
        } else {
          out.push_back(c);
        }
    }
  }
  return out;
}

std::string QuotedAttributeValue(std::string_view text) {
  std::string out(text);
  QuoteHtmlAttribute(out);
  return out;
}

std::string CssValue(std::string_view text) {
  static constexpr std::string_view kEnding = ";{}\"'<>&\\/";
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || kEnding.find(c) != std::string_view::npos) {
      // A CSS escape: the code in hex and a blank that ends it.
      out += '\\';
      if (byte >= 0x10) out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
      out += ' ';
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string CssFontFamily(std::string_view face) {
  // A quoted name holds no quote of either kind (the settings check it); in
  // single quotes it needs no escape in a double-quoted attribute or string.
  if (face.size() >= 2 && (face.front() == '"' || face.front() == '\'') && face.back() == face.front()) {
    const std::string_view name = face.substr(1, face.size() - 2);
    if (name.find_first_of("\"'") == std::string_view::npos) return "'" + CssValue(name) + "'";
  }
  return CssValue(face);
}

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

void QuoteHtmlAttribute(std::string& text) {
  if (text.find('"') == std::string::npos && text.find('\\') == std::string::npos) return;
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    if (c == '"') {
      out += "&quot;";
    } else if (c == '\\') {
      out += "&#92;";
    } else {
      out.push_back(c);
    }
  }
  text = std::move(out);
}

std::string EscapeXml(std::string_view text) {
  const std::string utf8 = platform::text::RepairUtf8(text);
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 8);
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

void AppendPercentEscaped(std::string& url, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  url += '%';
  url += kHex[byte >> 4];
  url += kHex[byte & 0x0F];
}

std::string UrlPathSegment(std::string_view name) {
  static constexpr std::string_view kUnsafe = " \"#%'<>?\\`";
  std::string url;
  url.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || byte < 0x20 || byte == 0x7F || kUnsafe.find(c) != std::string_view::npos) {
      AppendPercentEscaped(url, byte);
    } else {
      url += c;
    }
  }
  return url;
}

