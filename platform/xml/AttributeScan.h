// A pass over markup before it is parsed that finds an element with more
// attributes than any real document gives one. libxml2 (2.9) checks every
// attribute of an element against all before it, so one element with a
// hundred thousand attributes costs minutes; this pass costs one read of the
// bytes.
//
// It follows the parser's view of the markup closely enough not to count
// what is no tag: comments, CDATA sections, processing instructions,
// declarations and quoted values are skipped, and in HTML the text of script
// and style elements. It counts the attribute names a parser would read; a
// miscount can only concern markup that the parser refuses anyway.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::xml {

// More attributes on one element than this are refused.
constexpr std::size_t kMaxAttributes = 1024;

enum class Dialect { kXml, kHtml };

struct CrowdedElement {
  std::string name;        // as written
  std::size_t offset = 0;  // of its '<'
  int line = 1;            // 1-based, of its '<'
  int column = 1;          // 1-based byte column
};

// The first element with more than `limit` attributes, if any.
std::optional<CrowdedElement> FindCrowdedElement(std::string_view markup, Dialect dialect,
                                                 std::size_t limit = kMaxAttributes);

}  // namespace platform::xml
