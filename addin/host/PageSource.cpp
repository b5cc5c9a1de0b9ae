#include "addin/host/PageSource.h"

#include <algorithm>

namespace addin::host {
namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ':' ||
         c == '_';
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Where `needle` (lower case) next starts at or after `from`, ignoring case.
std::size_t FindNoCase(std::string_view s, std::string_view needle, std::size_t from) {
  for (std::size_t i = from; i + needle.size() <= s.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && Lower(s[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

// The end of a tag that starts at `at`: past its '>', quotes respected.
std::size_t TagEnd(std::string_view s, std::size_t at) {
  char quote = 0;
  for (std::size_t i = at + 1; i < s.size(); ++i) {
    const char c = s[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return s.size();
}

bool IsVoid(const std::string& name) {
  for (const char* v : {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                        "track", "wbr", "basefont", "frame", "isindex"}) {
    if (name == v) return true;
  }
  return false;
}

}  // namespace

namespace {

// Walks the markup of `s` as a browser reads it: each tag (its attribute
// values, quoted or not, belong to it), each comment (up to the first
// "-->"), and the text of scripts and styles, which holds neither. `onTag`
// gets every tag, `onComment` every comment's range; either returns false
// to stop the walk.
template <class OnTag, class OnComment>
void Walk(std::string_view s, OnTag&& onTag, OnComment&& onComment) {
  std::size_t i = 0;
  while ((i = s.find('<', i)) != std::string_view::npos) {
    if (s.compare(i, 4, "<!--") == 0) {
      const std::size_t end = s.find("-->", i + 4);
      const std::size_t next = end == std::string_view::npos ? s.size() : end + 3;
      if (end != std::string_view::npos && !onComment(SourceRange{i, next})) return;
      i = next;
      continue;
    }
    if (i + 1 < s.size() && (s[i + 1] == '!' || s[i + 1] == '?')) {
      i = TagEnd(s, i);
      continue;
    }
    const bool closing = i + 1 < s.size() && s[i + 1] == '/';
    std::size_t n = i + (closing ? 2 : 1);
    const std::size_t nameStart = n;
    while (n < s.size() && IsNameChar(s[n])) ++n;
    if (n == nameStart) {  // a '<' that starts no tag is text
      ++i;
      continue;
    }
    SourceTag tag;
    tag.name.reserve(n - nameStart);
    for (std::size_t k = nameStart; k < n; ++k) tag.name.push_back(Lower(s[k]));
    tag.closing = closing;
    tag.range = {i, TagEnd(s, i)};
    tag.selfClosing = !closing && tag.range.end >= 2 && s[tag.range.end - 2] == '/';
    i = tag.range.end;
    const bool raw = !closing && (tag.name == "script" || tag.name == "style");
    const std::string name = tag.name;
    if (!onTag(std::move(tag))) return;
    if (raw) {
      // Their text holds no tags and no comments, whatever it looks like.
      const std::size_t end = FindNoCase(s, "</" + name, i);
      i = end == std::string_view::npos ? s.size() : end;
    }
  }
}

}  // namespace

std::vector<SourceTag> ScanTags(std::string_view s) {
  std::vector<SourceTag> tags;
  Walk(
      s,
      [&](SourceTag tag) {
        tags.push_back(std::move(tag));
        return true;
      },
      [](SourceRange) { return true; });
  return tags;
}

namespace {

bool IsOneOf(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    if (name == n) return true;
  }
  return false;
}

// Where the end tag "</name" that closes a text element starts (the name
// followed by a blank, '/' or '>'); the end of `s` when none does.
std::size_t TextElementEnd(std::string_view s, const std::string& name, std::size_t from) {
  const std::string closing = "</" + name;
  for (std::size_t at = FindNoCase(s, closing, from); at != std::string_view::npos;
       at = FindNoCase(s, closing, at + 1)) {
    const std::size_t after = at + closing.size();
    if (after == s.size() || std::string_view(" \t\n\r\f/>").find(s[after]) != std::string_view::npos) return at;
  }
  return s.size();
}

}  // namespace

CommentSearch FindMarkupComment(std::string_view s, std::string_view text) {
  CommentSearch result;
  const std::string literal = "<!--" + std::string(text) + "-->";
  // The first place of the comment's text at or after a position; places
  // are asked for in rising order, so the page is searched once.
  std::size_t next = s.find(literal);
  if (next == std::string_view::npos) return result;
  const auto note = [&](std::size_t begin, std::size_t end, const std::string& where) {
    if (!result.misplaced.empty()) return;
    while (next != std::string_view::npos && next < begin) next = s.find(literal, next + 1);
    if (next != std::string_view::npos && next < end) result.misplaced = where;
  };
  // SVG or MathML, from its start tag to its end, or to an HTML element
  // that ends it as a browser ends it.
  std::string foreign;
  int foreignDepth = 0;
  std::size_t i = 0;
  while ((i = s.find('<', i)) != std::string_view::npos) {
    if (s.compare(i, 4, "<!--") == 0) {
      const std::size_t end = s.find("-->", i + 4);
      const std::size_t after = end == std::string_view::npos ? s.size() : end + 3;
      const bool exact = end != std::string_view::npos && s.substr(i + 4, end - i - 4) == text;
      if (exact && foreignDepth == 0) {
        result.found = SourceRange{i, after};
        result.misplaced.clear();
        return result;
      }
      note(i, after, exact ? "inside <" + foreign + ">" : "inside another comment");
      i = after;
      continue;
    }
    if (i + 1 < s.size() && (s[i + 1] == '!' || s[i + 1] == '?')) {
      const bool cdata = s.compare(i, 9, "<![CDATA[") == 0;
      // Outside SVG and MathML a browser reads "<![CDATA[" as a comment up
      // to the first '>', as it does a declaration.
      const std::size_t end = cdata && foreignDepth > 0 ? s.find("]]>", i + 9) : s.find('>', i + 2);
      const std::size_t after =
          end == std::string_view::npos ? s.size() : end + (cdata && foreignDepth > 0 ? 3 : 1);
      note(i, after, cdata ? "in a CDATA section" : "inside a declaration");
      i = after;
      continue;
    }
    const bool closing = i + 1 < s.size() && s[i + 1] == '/';
    std::size_t n = i + (closing ? 2 : 1);
    const std::size_t nameStart = n;
    while (n < s.size() && IsNameChar(s[n])) ++n;
    if (n == nameStart) {
      ++i;
      continue;
    }
    std::string name;
    for (std::size_t k = nameStart; k < n; ++k) name.push_back(Lower(s[k]));
    const std::size_t end = TagEnd(s, i);
    note(i, end, "in an attribute value");
    const bool selfClosing = end >= 2 && s[end - 2] == '/';
    i = end;
    if (foreignDepth > 0) {
      if (name == foreign && !selfClosing) foreignDepth += closing ? -1 : 1;
      if (!closing && IsOneOf(name, {"b", "big", "blockquote", "body", "br", "center", "code", "dd", "div", "dl", "dt",
                                     "em", "embed", "h1", "h2", "h3", "h4", "h5", "h6", "head", "hr", "i", "img",
                                     "li", "listing", "menu", "meta", "nobr", "ol", "p", "pre", "ruby", "s", "small",
                                     "span", "strong", "strike", "sub", "sup", "table", "tt", "u", "ul", "var"})) {
        foreignDepth = 0;
      }
      continue;
    }
    if (closing) continue;
    if ((name == "svg" || name == "math") && !selfClosing) {
      foreign = name;
      foreignDepth = 1;
    } else if (name == "plaintext") {
      note(i, s.size(), "inside <plaintext>");
      break;
    } else if (IsOneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes",
                              "noscript"})) {
      const std::size_t close = TextElementEnd(s, name, i);
      note(i, close, "inside <" + name + ">");
      i = close;
    }
  }
  return result;
}

std::optional<SourceRange> ElementRange(const std::vector<SourceTag>& tags, std::size_t index) {
  if (index >= tags.size() || tags[index].closing) return std::nullopt;
  const SourceTag& start = tags[index];
  if (start.selfClosing || IsVoid(start.name)) return start.range;
  int depth = 0;
  for (std::size_t k = index; k < tags.size(); ++k) {
    if (tags[k].name != start.name) continue;
    if (!tags[k].closing) {
      if (!tags[k].selfClosing) ++depth;
    } else if (--depth == 0) {
      return SourceRange{start.range.begin, tags[k].range.end};
    }
  }
  return std::nullopt;
}

std::optional<std::string> ApplySplices(std::string_view source, std::vector<SourceSplice> splices) {
  std::sort(splices.begin(), splices.end(),
            [](const SourceSplice& a, const SourceSplice& b) { return a.range.begin < b.range.begin; });
  std::string out;
  std::size_t at = 0;
  for (const SourceSplice& s : splices) {
    if (s.range.begin < at || s.range.end < s.range.begin || s.range.end > source.size()) return std::nullopt;
    out.append(source.substr(at, s.range.begin - at));
    out.append(s.text);
    at = s.range.end;
  }
  out.append(source.substr(at));
  return out;
}

}  // namespace addin::host
