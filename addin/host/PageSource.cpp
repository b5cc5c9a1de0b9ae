#include "addin/host/PageSource.h"

#include <algorithm>
#include <map>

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

// The open elements that decide whether a menu's block markup may stand at
// a place: paragraphs and links (which a browser splits around a block or a
// nested link), select lists (which keep only their options), templates
// (whose content is never shown) and the parts of a table (which move
// what is not in a cell before the table). Kept as a browser keeps them, as
// far as these elements go; other elements are not tracked. Every step
// costs what it closes, so a page of deeply nested tables stays linear.
class OpenContexts {
 public:
  void Start(const std::string& name) {
    const Kind kind = KindOf(name);
    if (InSelect()) {
      // A select list keeps only its options; a new list or a field ends it.
      if (kind == kOption || kind == kOptgroup) {
        EndOption(kind);
        Push(kind);
      } else if (kind == kSelect || name == "input" || name == "textarea" || name == "keygen") {
        PopThrough(kSelect, kTemplateBit);
      }
      return;
    }
    if (kind == kClosesParagraph || kind == kP || kind == kTable) PopThrough(kP, kScopeBits);
    switch (kind) {
      case kP:
      case kSelect:
      case kTemplate:
      case kTable:
        Push(kind);
        break;
      case kA:
        PopThrough(kA, kScopeBits);
        Push(kind);
        break;
      case kOption:
      case kOptgroup:
        EndOption(kind);
        Push(kind);
        break;
      case kCaption:
      case kColgroup:
      case kSection:
      case kTr:
      case kCell: {
        // A part of the table in a cell ends the cell first.
        const std::size_t cell = InnermostTablePart();
        if (cell < open_.size() && (open_[cell].kind == kCell || open_[cell].kind == kCaption)) {
          PopTo(cell);
        }
        const std::size_t table = InnermostTablePart();
        if (table >= open_.size() || open_[table].kind != kTable) return;
        const unsigned keep = kind == kTr ? Bit(kTable) | Bit(kSection)
                              : kind == kCell ? Bit(kTable) | Bit(kSection) | Bit(kTr)
                                              : Bit(kTable);
        while (!open_.empty() && (Bit(open_.back().kind) & keep) == 0) Pop();
        Push(kind, name);
        break;
      }
      default:
        break;
    }
  }

  void End(const std::string& name) {
    const Kind kind = KindOf(name);
    switch (kind) {
      case kP:
      case kA:
      case kOption:
      case kOptgroup:
      case kSelect:
        PopThrough(kind, kScopeBits);
        break;
      case kTemplate:
        PopThrough(kind, 0);
        break;
      case kTable:
        PopThrough(kind, kTemplateBit);
        break;
      case kCaption:
      case kColgroup:
      case kSection:
      case kTr:
      case kCell:
        PopThrough(kind, Bit(kTable) | kTemplateBit, name);
        break;
      default:
        break;
    }
  }

  // The element whose content a menu cannot be; empty when a menu may
  // stand here. In a cell the table around it no longer matters, but what
  // holds the table still does.
  std::string Refusing() const {
    if (open_.empty()) return std::string();
    const Entry& top = open_.back();
    if (top.kind != kCell && top.kind != kCaption) return top.name;
    return top.refusingBelow < 0 ? std::string() : open_[static_cast<std::size_t>(top.refusingBelow)].name;
  }

 private:
  enum Kind : unsigned {
    kOther,
    kClosesParagraph,  // a block that ends an open paragraph
    kP,
    kA,
    kSelect,
    kOption,
    kOptgroup,
    kTemplate,
    kTable,
    kCaption,
    kColgroup,
    kSection,  // tbody, thead, tfoot
    kTr,
    kCell,  // td, th
    kKinds
  };
  static constexpr unsigned Bit(Kind k) { return 1u << k; }
  static constexpr unsigned kTemplateBit = 1u << kTemplate;
  // A paragraph or a link does not end outside its cell, table or template.
  static constexpr unsigned kScopeBits = (1u << kCell) | (1u << kCaption) | (1u << kTable) | (1u << kTemplate);
  static constexpr unsigned kRefusingBits =
      (1u << kP) | (1u << kA) | (1u << kSelect) | (1u << kOption) | (1u << kOptgroup) | (1u << kTemplate);

  struct Entry {
    Kind kind;
    std::string name;
    int refusingBelow;  // the nearest paragraph, link, list or template at or below; -1: none
  };

  static Kind KindOf(const std::string& name) {
    static const std::map<std::string, Kind, std::less<>> kinds = [] {
      std::map<std::string, Kind, std::less<>> m;
      for (const char* block : {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir",
                                "div", "dl", "fieldset", "figcaption", "figure", "footer", "form", "h1", "h2", "h3",
                                "h4", "h5", "h6", "header", "hgroup", "hr", "listing", "main", "menu", "nav", "ol",
                                "pre", "section", "summary", "ul", "li", "dd", "dt", "xmp"}) {
        m.emplace(block, kClosesParagraph);
      }
      m.insert({{"p", kP}, {"a", kA}, {"select", kSelect}, {"option", kOption}, {"optgroup", kOptgroup},
                {"template", kTemplate}, {"table", kTable}, {"caption", kCaption}, {"colgroup", kColgroup},
                {"tbody", kSection}, {"thead", kSection}, {"tfoot", kSection}, {"tr", kTr}, {"td", kCell},
                {"th", kCell}});
      return m;
    }();
    const auto it = kinds.find(name);
    return it == kinds.end() ? kOther : it->second;
  }

  void Push(Kind kind, const std::string& name = std::string()) {
    int below = open_.empty() ? -1 : open_.back().refusingBelow;
    if ((Bit(kind) & kRefusingBits) != 0) below = static_cast<int>(open_.size());
    open_.push_back({kind, name.empty() ? NameOf(kind) : name, below});
    ++counts_[kind];
  }
  static std::string NameOf(Kind kind) {
    switch (kind) {
      case kP:
        return "p";
      case kA:
        return "a";
      case kSelect:
        return "select";
      case kOption:
        return "option";
      case kOptgroup:
        return "optgroup";
      case kTemplate:
        return "template";
      case kTable:
        return "table";
      default:
        return std::string();
    }
  }
  void Pop() {
    --counts_[open_.back().kind];
    open_.pop_back();
  }
  void PopTo(std::size_t size) {
    while (open_.size() > size) Pop();
  }
  // An option ends at the next option or group, a group at the next group.
  void EndOption(Kind kind) {
    if (!open_.empty() && open_.back().kind == kOption) Pop();
    if (kind == kOptgroup && !open_.empty() && open_.back().kind == kOptgroup) Pop();
  }
  // Inside a select list nothing but its options is kept open.
  bool InSelect() const {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
      if (it->kind != kOption && it->kind != kOptgroup) return it->kind == kSelect;
    }
    return false;
  }
  // Where the innermost open table, cell, caption or template stands;
  // past the end when none is open.
  std::size_t InnermostTablePart() const {
    const unsigned parts = Bit(kTable) | Bit(kCell) | Bit(kCaption) | kTemplateBit;
    for (std::size_t k = open_.size(); k-- > 0;) {
      if ((Bit(open_[k].kind) & parts) != 0) return k;
    }
    return open_.size();
  }
  // Closes the innermost open element of `kind` (and of `name`, when given)
  // and what is open inside it, unless an element of the `stop` kinds
  // comes first.
  void PopThrough(Kind kind, unsigned stop, const std::string& name = std::string()) {
    if (counts_[kind] == 0) return;
    for (std::size_t k = open_.size(); k-- > 0;) {
      if (open_[k].kind == kind && (name.empty() || open_[k].name == name)) {
        PopTo(k);
        return;
      }
      if ((Bit(open_[k].kind) & stop) != 0) return;
    }
  }

  std::vector<Entry> open_;
  unsigned counts_[kKinds] = {};
};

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
  OpenContexts contexts;
  std::size_t i = 0;
  while ((i = s.find('<', i)) != std::string_view::npos) {
    if (s.compare(i, 4, "<!--") == 0) {
      const std::size_t end = s.find("-->", i + 4);
      const std::size_t after = end == std::string_view::npos ? s.size() : end + 3;
      const bool exact = end != std::string_view::npos && s.substr(i + 4, end - i - 4) == text;
      const std::string refusing = exact && foreignDepth == 0 ? contexts.Refusing() : std::string();
      if (exact && foreignDepth == 0 && refusing.empty()) {
        result.found = SourceRange{i, after};
        result.misplaced.clear();
        return result;
      }
      note(i, after,
           !exact ? "inside another comment" : "inside <" + (foreignDepth > 0 ? foreign : refusing) + ">");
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
    if (closing) {
      contexts.End(name);
      continue;
    }
    contexts.Start(name);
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
