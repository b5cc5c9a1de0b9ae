/*
 * Parses a selector into data once and then tests elements against it. The constructor moves a
 * small cursor over the text and builds alternatives, separated by commas; an alternative is a
 * chain of compounds from outermost to innermost, and a compound is a list of conditions that must
 * all hold. The alternatives are stored only after the whole text has parsed, so a malformed
 * selector keeps none and matches nothing. Matching starts at the last compound and walks up the
 * parents.
 */
#include "platform/html/Selector.h"

#include "platform/html/Element.h"
#include "platform/text/NoCase.h"

namespace platform::html {
namespace {

// Beyond this a selector is not one a page would write.
constexpr std::size_t kMaxCompounds = 64;

// Bytes from 0x80 up count as name characters, so UTF-8 names pass through whole. A name may also
// start with a digit or a hyphen.
bool IsNameChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         u >= 0x80;
}

// Applied to tag and attribute names; ids, classes and values keep their case.
std::string Lowered(std::string s) {
  for (char& c : s) c = text::FoldAscii(c);
  return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  bool AtEnd() const { return i_ >= s_.size(); }
  // Gives '\0' at the end of the text, so callers can look ahead without checking for the end
  // first.
  char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(s_[i_])) ++i_;
  }
  bool Eat(char c) {
    if (Peek() != c) return false;
    ++i_;
    return true;
  }
  // Returns an empty string, and does not move, when no name starts here; the callers decide
  // whether that is an error.
  std::string Name() {
    const std::size_t start = i_;
    while (!AtEnd() && IsNameChar(s_[i_])) ++i_;
    return std::string(s_.substr(start, i_ - start));
  }
  // A quoted value, or a bare one up to the closing bracket.
  bool Value(std::string& out) {
    const char q = Peek();
    if (q == '\'' || q == '"') {
      // The value runs to the next quote of the same kind; there are no escapes, but the other
      // kind of quote may stand inside. An empty quoted value is accepted, an empty bare one is
      // not.
      const std::size_t end = s_.find(q, i_ + 1);
      if (end == std::string_view::npos) return false;
      out.assign(s_.substr(i_ + 1, end - i_ - 1));
      i_ = end + 1;
      return true;
    }
    const std::size_t start = i_;
    while (!AtEnd() && s_[i_] != ']' && !IsBlank(s_[i_])) ++i_;
    out.assign(s_.substr(start, i_ - start));
    return i_ > start;
  }

 private:
  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

Selector::Selector(std::string_view text) {
  Parser p(text);
  std::vector<Sequence> result;
  Sequence sequence;
  for (;;) {
    p.SkipBlanks();
    Compound compound;
    bool any = false;
    if (p.Eat('*')) {
      // Adds no condition: the compound stays empty and matches any element that is not text.
      any = true;
    } else if (IsNameChar(p.Peek())) {
      compound.push_back({Condition::Type, Lowered(p.Name()), {}});
      any = true;
    }
    for (;;) {
      if (p.Eat('#')) {
        std::string id = p.Name();
        if (id.empty()) return;
        compound.push_back({Condition::Id, {}, std::move(id)});
      } else if (p.Eat('.')) {
        std::string cls = p.Name();
        if (cls.empty()) return;
        compound.push_back({Condition::Class, {}, std::move(cls)});
      } else if (p.Eat('[')) {
        p.SkipBlanks();
        std::string name = Lowered(p.Name());
        if (name.empty()) return;
        p.SkipBlanks();
        if (p.Eat(']')) {
          compound.push_back({Condition::Has, std::move(name), {}});
          any = true;
          continue;
        }
        if (!p.Eat('=')) return;
        // One equals sign compares without regard to case, two compare exactly.
        const Condition::Kind kind = p.Eat('=') ? Condition::EqualsExact : Condition::Equals;
        p.SkipBlanks();
        std::string value;
        if (!p.Value(value)) return;
        p.SkipBlanks();
        if (!p.Eat(']')) return;
        compound.push_back({kind, std::move(name), std::move(value)});
      } else {
        break;
      }
      any = true;
    }
    // Also rejects an empty selector and one that ends in a comma, since no compound follows
    // there.
    if (!any) return;
    sequence.push_back(std::move(compound));
    if (sequence.size() > kMaxCompounds) return;
    p.SkipBlanks();
    if (p.AtEnd() || p.Peek() == ',') {
      result.push_back(std::move(sequence));
      sequence.clear();
      if (p.AtEnd()) break;
      p.Eat(',');
      continue;
    }
    // Anything else after blanks starts the next compound of a descendant
    // chain; a character that cannot start one ends the parse as invalid.
    const char c = p.Peek();
    if (!(c == '*' || c == '#' || c == '.' || c == '[' || IsNameChar(c))) return;
  }
  alternatives_ = std::move(result);
}

bool Selector::MatchesCompound(const Element& element, const Compound& compound) {
  if (element.IsText()) return false;
  for (const Condition& c : compound) {
    switch (c.kind) {
      case Condition::Type:
        if (element.Tag() != c.name) return false;
        break;
      case Condition::Id: {
        const std::string* id = element.FindAttribute("id");
        if (id == nullptr || *id != c.value) return false;
        break;
      }
      case Condition::Class: {
        const std::string* cls = element.FindAttribute("class");
        if (cls == nullptr) return false;
        bool found = false;
        std::size_t i = 0;
        while (i < cls->size() && !found) {
          while (i < cls->size() && IsBlank((*cls)[i])) ++i;
          const std::size_t start = i;
          while (i < cls->size() && !IsBlank((*cls)[i])) ++i;
          // Compares whole words, so "mark" does not match the class "marker". The check on start
          // discards the empty word left by trailing blanks.
          found = i > start && std::string_view(*cls).substr(start, i - start) == c.value;
        }
        if (!found) return false;
        break;
      }
      case Condition::Has:
        if (!element.HasAttribute(c.name)) return false;
        break;
      case Condition::Equals: {
        const std::string* v = element.FindAttribute(c.name);
        if (v == nullptr || !text::EqualsNoCase(*v, c.value)) return false;
        break;
      }
      case Condition::EqualsExact: {
        const std::string* v = element.FindAttribute(c.name);
        if (v == nullptr || *v != c.value) return false;
        break;
      }
    }
  }
  return true;
}

// With descendant combinators only, taking the nearest matching ancestor for
// each compound never misses a match, so one walk up the chain suffices.
bool Selector::MatchesSequence(const Element& element, const Sequence& sequence) {
  if (!MatchesCompound(element, sequence.back())) return false;
  std::size_t k = sequence.size() - 1;
  ElementPtr ancestor = element.Parent();
  while (k > 0) {
    if (!ancestor) return false;
    // An ancestor is used up whether it matches or not, so it cannot serve two compounds: "div
    // div" needs two nested elements above one another. For "div .bar span", k goes from 2 to 1 at
    // the first .bar ancestor and to 0 at a div above it.
    if (MatchesCompound(*ancestor, sequence[k - 1])) --k;
    ancestor = ancestor->Parent();
  }
  return true;
}

bool Selector::Matches(const Element& element) const {
  for (const Sequence& s : alternatives_) {
    if (MatchesSequence(element, s)) return true;
  }
  return false;
}

}  // namespace platform::html
