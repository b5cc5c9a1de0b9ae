#include "platform/xml/AttributeScan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/text/NoCase.h"

namespace platform::xml {
namespace {

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

class Scanner {
 public:
  Scanner(std::string_view s, Dialect dialect, std::size_t limit) : s_(s), html_(dialect == Dialect::kHtml), limit_(limit) {}

  std::optional<CrowdedElement> Run() {
    while (true) {
      const void* lt = p_ < s_.size() ? std::memchr(s_.data() + p_, '<', s_.size() - p_) : nullptr;
      if (lt == nullptr) return std::nullopt;
      p_ = static_cast<std::size_t>(static_cast<const char*>(lt) - s_.data());
      const std::size_t open = p_;
      if (Starts("<!--")) {
        SkipPast("-->", open + 4);
      } else if (!html_ && Starts("<![CDATA[")) {
        SkipPast("]]>", open + 9);
      } else if (Starts("<!")) {
        html_ ? SkipPast(">", open + 2) : SkipDeclaration();
      } else if (Starts("<?")) {
        SkipPast(html_ ? ">" : "?>", open + 2);
      } else if (Starts("</")) {
        SkipPast(">", open + 2);
      } else if (open + 1 < s_.size() && IsNameStart(At(open + 1))) {
        std::string_view name;
        const std::size_t count = StartTag(name);
        if (count > limit_) return Crowded(name, open);
        if (html_ && (text::EqualsNoCase(name, "script") || text::EqualsNoCase(name, "style"))) SkipRawText(name);
      } else {
        p_ = open + 1;  // a '<' that opens nothing is text
      }
    }
  }

 private:
  unsigned char At(std::size_t i) const { return static_cast<unsigned char>(s_[i]); }
  bool Starts(std::string_view prefix) const { return s_.compare(p_, prefix.size(), prefix) == 0; }

  // Moves past the next `end` found from `from`, or to the end.
  void SkipPast(std::string_view end, std::size_t from) {
    const std::size_t at = s_.find(end, std::min(from, s_.size()));
    p_ = at == std::string_view::npos ? s_.size() : at + end.size();
  }

  bool IsNameStart(unsigned char c) const {
    if (IsAsciiLetter(c) || c == '_' || c == ':') return true;
    return html_ ? c == '.' : c >= 0x80;
  }
  bool EndsName(unsigned char c) const {
    if (IsBlank(c) || c == '=' || c == '>' || c == '/' || c == '"' || c == '\'' || c == '<') return true;
    // The HTML parser's names hold letters, digits and ":-_." only.
    return html_ && !(IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == ':' || c == '-' || c == '_' || c == '.');
  }

  void SkipName() {
    while (p_ < s_.size() && !EndsName(At(p_))) ++p_;
  }
  void SkipBlanks() {
    while (p_ < s_.size() && IsBlank(At(p_))) ++p_;
  }
  void SkipQuoted() {
    const char quote = s_[p_];
    const std::size_t close = s_.find(quote, p_ + 1);
    p_ = close == std::string_view::npos ? s_.size() : close + 1;
  }

  // Reads a start tag from its '<' up to and including its '>' and counts
  // its attributes.
  std::size_t StartTag(std::string_view& name) {
    const std::size_t begin = ++p_;
    SkipName();
    name = s_.substr(begin, p_ - begin);
    std::size_t count = 0;
    while (p_ < s_.size()) {
      const unsigned char c = At(p_);
      if (IsBlank(c)) {
        ++p_;
      } else if (c == '>') {
        ++p_;
        break;
      } else if (c == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '>') {
        p_ += 2;
        break;
      } else if (c == '<') {
        break;  // the tag was never closed; the parser ends it here
      } else if (!html_ && (c == '"' || c == '\'')) {
        SkipQuoted();
      } else if (IsNameStart(c)) {
        ++count;
        SkipName();
        SkipBlanks();
        if (p_ < s_.size() && s_[p_] == '=') {
          ++p_;
          SkipBlanks();
          if (p_ < s_.size() && (s_[p_] == '"' || s_[p_] == '\'')) {
            SkipQuoted();
          } else {
            while (p_ < s_.size() && !IsBlank(At(p_)) && s_[p_] != '>') ++p_;
          }
        }
      } else {
        // What is no name is skipped up to the next blank, as the HTML
        // parser skips it; in XML the document is broken anyway.
        while (p_ < s_.size() && !IsBlank(At(p_)) && s_[p_] != '>' && s_[p_] != '<') ++p_;
      }
      if (count > limit_) break;
    }
    return count;
  }

  // The text of a script or style element runs to its own end tag.
  void SkipRawText(std::string_view name) {
    while (true) {
      const std::size_t at = s_.find("</", p_);
      if (at == std::string_view::npos) {
        p_ = s_.size();
        return;
      }
      p_ = at;
      if (at + 2 + name.size() <= s_.size() && text::EqualsNoCase(s_.substr(at + 2, name.size()), name)) return;
      p_ = at + 2;
    }
  }

  // A document type declaration, its internal subset included: quoted
  // literals and comments may hold any of '[', ']' and '>'.
  void SkipDeclaration() {
    p_ += 2;
    int depth = 0;
    while (p_ < s_.size()) {
      const char c = s_[p_];
      if (c == '"' || c == '\'') {
        SkipQuoted();
      } else if (Starts("<!--")) {
        SkipPast("-->", p_ + 4);
      } else if (c == '[') {
        ++depth;
        ++p_;
      } else if (c == ']') {
        depth = std::max(0, depth - 1);
        ++p_;
      } else if (c == '>' && depth == 0) {
        ++p_;
        return;
      } else {
        ++p_;
      }
    }
  }

  CrowdedElement Crowded(std::string_view name, std::size_t offset) const {
    CrowdedElement e;
    e.name = std::string(name);
    e.offset = offset;
    const std::string_view before = s_.substr(0, offset);
    e.line = 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n');
    e.column = static_cast<int>(offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1)) + 1;
    return e;
  }

  std::string_view s_;
  bool html_;
  std::size_t limit_;
  std::size_t p_ = 0;
};

// The code units of a UTF-16 or UCS-4 text as bytes: ASCII stays, anything
// else becomes one byte above 0x7F, which is all the scan distinguishes.
// Empty when the text is in neither form (ASCII-based encodings are scanned
// as they are).
std::string NarrowWideText(std::string_view s) {
  const auto b = [&s](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0xFFu; };
  std::size_t unit = 0;
  bool bigEndian = false;
  if (b(0) == 0 && b(1) == 0 && (b(2) == 0xFE || b(2) == 0) && (b(3) == 0xFF || b(3) == '<')) {
    unit = 4, bigEndian = true;
  } else if ((b(0) == 0xFF || b(0) == '<') && (b(1) == 0xFE || b(1) == 0) && b(2) == 0 && b(3) == 0) {
    unit = 4;
  } else if ((b(0) == 0xFE && b(1) == 0xFF) || (b(0) == 0 && b(1) == '<')) {
    unit = 2, bigEndian = true;
  } else if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == '<' && b(1) == 0)) {
    unit = 2;
  }
  if (unit == 0) return std::string();
  std::string out;
  out.reserve(s.size() / unit);
  for (std::size_t i = 0; i + unit <= s.size(); i += unit) {
    std::uint32_t value = 0;
    for (std::size_t k = 0; k < unit; ++k) {
      const std::size_t at = bigEndian ? i + k : i + unit - 1 - k;
      value = (value << 8) | static_cast<unsigned char>(s[at]);
    }
    out.push_back(value < 0x80 ? static_cast<char>(value) : '\x80');
  }
  return out;
}

}  // namespace

std::optional<CrowdedElement> FindCrowdedElement(std::string_view markup, Dialect dialect, std::size_t limit) {
  const std::string narrow = NarrowWideText(markup);
  return Scanner(narrow.empty() ? markup : std::string_view(narrow), dialect, limit).Run();
}

}  // namespace platform::xml
