// The selectors pages and handlers use: type, "*", "#id", ".class", "[a]",
// "[a=v]" (ASCII case ignored), "[a==v]" (exact), values bare or quoted,
// compound selectors, the descendant combinator and comma groups. A text
// outside that subset selects nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::html {

class Element;

class Selector {
 public:
  explicit Selector(std::string_view text);

  bool Valid() const { return !alternatives_.empty(); }
  bool Matches(const Element& element) const;

 private:
  struct Condition {
    enum Kind { Type, Id, Class, Has, Equals, EqualsExact } kind;
    std::string name;
    std::string value;
  };
  using Compound = std::vector<Condition>;
  // Compounds from left to right, each a descendant of the one before.
  using Sequence = std::vector<Compound>;

  static bool MatchesCompound(const Element& element, const Compound& compound);
  static bool MatchesSequence(const Element& element, const Sequence& sequence);

  std::vector<Sequence> alternatives_;
};

}  // namespace platform::html
