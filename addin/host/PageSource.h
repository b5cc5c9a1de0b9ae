// The page's own bytes, for edits that change only what they must: the tags
// of the page found by a light scan (comments, declarations and the text of
// scripts and styles skipped), so that an element of the parsed page can be
// found again in the bytes it came from.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace addin::host {

struct SourceRange {
  std::size_t begin = 0;
  std::size_t end = 0;  // one past the last byte
};

struct SourceTag {
  std::string name;  // lower case
  SourceRange range;
  bool closing = false;
  bool selfClosing = false;
};

// The tags of `source` in order.
std::vector<SourceTag> ScanTags(std::string_view source);

// A comment whose text is exactly `text`, looked for as a browser reads the
// page. `found` is the first one that stands where markup may go: not in an
// attribute value or another comment, not in the text of a script, style,
// textarea, title, xmp, iframe, noembed, noframes, noscript or plaintext
// element, and not in SVG or MathML (whose CDATA sections hold text too).
// When there is none, `misplaced` says where the first text that looks like
// the comment stands ("inside <textarea>", "in an attribute value", ...);
// it is empty when the page holds no such text.
struct CommentSearch {
  std::optional<SourceRange> found;
  std::string misplaced;
};
CommentSearch FindMarkupComment(std::string_view source, std::string_view text);

// The start tag tags[index] up to the end of its matching end tag (a void
// element: the start tag alone); nothing when no end tag closes it.
std::optional<SourceRange> ElementRange(const std::vector<SourceTag>& tags, std::size_t index);

// One change of the bytes: [range) replaced by `text`.
struct SourceSplice {
  SourceRange range;
  std::string text;
};

// `source` with the splices made; nothing when two of them overlap.
std::optional<std::string> ApplySplices(std::string_view source, std::vector<SourceSplice> splices);

}  // namespace addin::host
