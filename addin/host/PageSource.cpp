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

std::optional<SourceRange> FindComment(std::string_view source, std::string_view text) {
  std::optional<SourceRange> found;
  Walk(
      source, [](SourceTag) { return true; },
      [&](SourceRange comment) {
        const std::string_view inner = source.substr(comment.begin + 4, comment.end - comment.begin - 7);
        if (inner != text) return true;
        found = comment;
        return false;
      });
  return found;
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
