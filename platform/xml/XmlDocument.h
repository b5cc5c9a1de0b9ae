// Reading XML files into a small element tree, optionally through an XSLT
// stylesheet first.
//
// Files are untrusted: parsing never touches the network and loads no DTD or
// external entity, the text that entity references expand to is bounded,
// files above kMaxFileBytes are refused, and a stylesheet may neither read nor
// write files or the network.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::xml {

// Larger files are refused before they are parsed.
constexpr std::size_t kMaxFileBytes = 64u << 20;
// The most text (in bytes) that entity references of one document may expand to.
constexpr std::size_t kMaxEntityText = 4u << 20;
// What one transformation may spend: a stylesheet can loop over the document
// as often as it likes, and double a text at every step. Past any of these
// it is stopped: its processor time (measured as it allocates and makes
// nodes), the memory it holds, and its XPath operations (libxml2's own
// count, which bounds the loops that allocate nothing).
constexpr long long kMaxTransformMilliseconds = 5000;
constexpr std::size_t kMaxTransformBytes = 64u << 20;
constexpr unsigned long kMaxTransformXPathOperations = 20000000;

struct TransformLimits {
  long long milliseconds = kMaxTransformMilliseconds;
  std::size_t bytes = kMaxTransformBytes;
  unsigned long xpathOperations = kMaxTransformXPathOperations;
};

// An element with its attributes and content, in document order. All text is
// UTF-8 with character and entity references replaced.
struct Element {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<Element> children;
  std::string text;  // the character data before the first child element
  std::string tail;  // the character data after this element, up to its next sibling

  // The value of the first attribute called `name`, or null.
  const std::string* Attribute(std::string_view name) const;
  // The character data of the element and all its descendants, in document
  // order, without white space at either end: an element's text as the
  // Windows parser gave it when white space was not preserved.
  std::string AllText() const;
};

// Where reading stopped.
enum class Stage {
  kDocument,        // the file itself
  kStylesheet,      // the stylesheet file
  kTransformation,  // applying the stylesheet
  kResult,          // the transformation's result
};

// Why a document could not be read. `line` is 0 when the parser named no
// place (a file that could not be opened, a refused transformation).
class Error : public std::runtime_error {
 public:
  Error(Stage stage, std::string url, int line, int column, int code, std::string reason);

  Stage stage;
  std::string url;
  int line;
  int column;
  int code;
  std::string reason;
};

// The root element of the file at `path`; with a non-empty `stylesheetPath`,
// the root element of the result of transforming the file with that
// stylesheet. Throws Error.
Element LoadFile(const std::string& path, const std::string& stylesheetPath = std::string(),
                 const TransformLimits& limits = TransformLimits());

// The root element of `text`, with `url` naming it in errors. Throws Error.
Element Parse(std::string_view text, const std::string& url);

}  // namespace platform::xml
