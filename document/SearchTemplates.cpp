/*
 * Builds the default element lists for a search form, a single search result and the results page,
 * and writes and reads the form and result lists through an archive. An element is a kind number
 * with a few texts, and the order in the list is the order of the pieces. The archive holds a
 * count followed by the elements' fields without names or tags, so each Write function and its
 * Read partner must handle the same fields in the same order.
 */
#include "document/SearchTemplates.h"

#include <utility>

#include "platform/archive/Archive.h"

namespace {

// Lives as long as the program, so Text can return a reference to it for an index that has no
// text.
const std::string kNoText;

template <std::size_t N>
const std::string& TextAt(const std::array<std::string, N>& text, std::size_t i) {
  // An index past the end yields the empty string, so callers need no bounds check of their own.
  return i < N ? text[i] : kNoText;
}

}  // namespace

// Takes the first two texts; the third starts out empty.
FormElement::FormElement(std::int32_t kind, std::string text0, std::string text1)
    : kind(kind), text{std::move(text0), std::move(text1), std::string()} {}

const std::string& FormElement::Text(std::size_t i) const { return TextAt(text, i); }

ResultElement::ResultElement(std::int32_t kind, std::string text0, std::string text1)
    : kind(kind), text{std::move(text0), std::move(text1), std::string()} {}

const std::string& ResultElement::Text(std::size_t i) const { return TextAt(text, i); }

PageElement::PageElement(std::int32_t kind, std::string text0, std::string text1)
    : kind(kind), text{std::move(text0), std::move(text1)} {}

const std::string& PageElement::Text(std::size_t i) const { return TextAt(text, i); }

void BuildSearchFormElements(FormElementList& list) {
  // Clearing first makes a repeated call restore the defaults instead of appending a second set.
  list.clear();
  list.emplace_back(3,
                    "<style type='text/css'>\n<!--\n"
                    ".b_normal {font-size:12px;color:#003063;font-family:Verdana,Arial,Helvetica}\n"
                    "-->\n</style>");
  list.emplace_back(5, "Search: ");
  list.emplace_back(7, "20");
  list.emplace_back(8, "Go");
  list.emplace_back(1);
  list.emplace_back(20, "all words, any words, exact phrase", "1");
}

void BuildSearchResultTemplate(ResultElementList& list) {
  list.clear();
  // The markup is spread over several elements: the list opened here is closed by the last one, so
  // removing or moving either leaves the result unbalanced.
  list.emplace_back(4, "<dl><dt>");
  list.emplace_back(13);
  list.emplace_back(4, ". ");
  list.emplace_back(9, "(URLEx)");
  list.emplace_back(4, "<dd>");
  list.emplace_back(8, "8", "15");
  list.emplace_back(1);
  list.emplace_back(10);
  list.emplace_back(4, "</dl><p>");
}

void BuildSearchResultsPage(PageElementList& list) {
  list.clear();
  list.emplace_back(3,
                    "<style type='text/css'>\n<!--\n"
                    "dd{margin-left:17px}\n"
                    ".o_normal {font-size:12px;color:#003063;font-family:Verdana,Arial,Helvetica}\n"
                    ".b{font-weight:bold}-->\n</style>");
  // Uses the o_normal class from the style block above, which therefore has to come first. The
  // span stays open until the "</span>" element further down; the result page links get a second
  // pair.
  list.emplace_back(3, "<span class='o_normal'>");
  list.emplace_back(4, "Displaying results: ");
  list.emplace_back(10);
  list.emplace_back(4, " - ");
  list.emplace_back(11);
  list.emplace_back(4, "&nbsp;&nbsp;&nbsp;");
  list.emplace_back(4, "Total results: ");
  list.emplace_back(12);
  list.emplace_back(3, "</span>");
  list.emplace_back(1);
  list.emplace_back(6);
  list.emplace_back(3, "<span class='o_normal'>");
  list.emplace_back(4, "Result page: ");
  list.emplace_back(7, "&lt;&lt;&nbsp;Previous");
  list.emplace_back(17, "(N)", "5");
  list.emplace_back(8, "Next&nbsp;&gt;&gt;");
  list.emplace_back(3, "</span>");
}

namespace {

// The layout version written before every result element; readers take any.
constexpr std::int32_t kResultElementLayout = 3;
// The least a stored element takes: its integers and one prefix byte a string.
constexpr std::size_t kFormElementMinBytes = 4 + 3;
// Layout number and kind, three texts, the extra text and three integers: 4 + 4 + 3 + 1 + 12 = 24
// bytes. It has to follow any change to the fields in WriteResultElements.
constexpr std::size_t kResultElementMinBytes = 4 + 4 + 3 + 1 + 12;

}  // namespace

void WriteFormElements(const FormElementList& list, platform::archive::ArchiveWriter& archive) {
  archive.WriteInt(static_cast<std::int32_t>(list.size()));
  for (const FormElement& e : list) {
    archive.WriteInt(e.kind);
    for (const std::string& t : e.text) archive.WriteString(t);
  }
}

void ReadFormElements(platform::archive::ArchiveReader& archive, FormElementList& list) {
  list.clear();
  const std::int32_t count = archive.ReadInt();
  // A zero or negative count means no elements, and the list is already empty at this point.
  if (count < 1) return;
  // Compares the count with the smallest possible element size before reserve uses it, as the
  // count comes from the archive and could be far too large.
  archive.CheckCount(count, kFormElementMinBytes);
  list.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    FormElement& e = list.emplace_back();
    e.kind = archive.ReadInt();
    for (std::string& t : e.text) t = archive.ReadString();
  }
}

void WriteResultElements(const ResultElementList& list, platform::archive::ArchiveWriter& archive) {
  archive.WriteInt(static_cast<std::int32_t>(list.size()));
  for (const ResultElement& e : list) {
    // The layout number goes before each element, not once per list, so the reader has to consume
    // one in every round.
    archive.WriteInt(kResultElementLayout);
    archive.WriteInt(e.kind);
    for (const std::string& t : e.text) archive.WriteString(t);
    archive.WriteString(e.extra);
    archive.WriteInt(e.a);
    archive.WriteInt(e.b);
    archive.WriteInt(e.c);
  }
}

void ReadResultElements(platform::archive::ArchiveReader& archive, ResultElementList& list) {
  list.clear();
  const std::int32_t count = archive.ReadInt();
  if (count < 1) return;
  archive.CheckCount(count, kResultElementMinBytes);
  list.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    ResultElement& e = list.emplace_back();
    // The value is dropped, but it must be read to move on to the kind; without this each later
    // field would be taken from the wrong place.
    archive.ReadInt();  // layout version
    e.kind = archive.ReadInt();
    for (std::string& t : e.text) t = archive.ReadString();
    e.extra = archive.ReadString();
    e.a = archive.ReadInt();
    e.b = archive.ReadInt();
    e.c = archive.ReadInt();
  }
}
