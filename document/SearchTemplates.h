// Templates of a site search page, each a list of typed elements: the search
// form, the entry shown for each result, and the results page around them.
// The settings record carries and stores them; nothing renders them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::archive {
class ArchiveReader;
class ArchiveWriter;
}  // namespace platform::archive

// An element of the search form.
struct FormElement {
  FormElement() = default;
  // Texts not given stay empty.
  explicit FormElement(std::int32_t kind, std::string text0 = {}, std::string text1 = {});

  // Text `i`; empty for i of 3 or more.
  const std::string& Text(std::size_t i) const;

  friend bool operator==(const FormElement& a, const FormElement& b) { return a.kind == b.kind && a.text == b.text; }
  friend bool operator!=(const FormElement& a, const FormElement& b) { return !(a == b); }

  std::int32_t kind = 0;
  std::array<std::string, 3> text;
};

// An element of the entry shown for one search result.
struct ResultElement {
  ResultElement() = default;
  explicit ResultElement(std::int32_t kind, std::string text0 = {}, std::string text1 = {});

  // Text `i`; empty for i of 3 or more.
  const std::string& Text(std::size_t i) const;

  friend bool operator==(const ResultElement& x, const ResultElement& y) {
    return x.kind == y.kind && x.extra == y.extra && x.a == y.a && x.b == y.b && x.c == y.c && x.text == y.text;
  }
  friend bool operator!=(const ResultElement& x, const ResultElement& y) { return !(x == y); }

  std::int32_t kind = 0;
  std::string extra;
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t c = 0;
  std::array<std::string, 3> text;
};

// An element of the results page.
struct PageElement {
  PageElement() = default;
  explicit PageElement(std::int32_t kind, std::string text0 = {}, std::string text1 = {});

  // Text `i`; empty for i of 2 or more.
  const std::string& Text(std::size_t i) const;

  friend bool operator==(const PageElement& a, const PageElement& b) { return a.kind == b.kind && a.text == b.text; }
  friend bool operator!=(const PageElement& a, const PageElement& b) { return !(a == b); }

  std::int32_t kind = 0;
  std::array<std::string, 2> text;
};

using FormElementList = std::vector<FormElement>;
using ResultElementList = std::vector<ResultElement>;
using PageElementList = std::vector<PageElement>;

// Each empties the list and fills it with the default template.
void BuildSearchFormElements(FormElementList& list);
void BuildSearchResultTemplate(ResultElementList& list);
void BuildSearchResultsPage(PageElementList& list);

// The archive forms of the form and result lists (the results page is not
// stored). Reading empties the list and reads nothing more for a count below 1.
void WriteFormElements(const FormElementList& list, platform::archive::ArchiveWriter& archive);
void ReadFormElements(platform::archive::ArchiveReader& archive, FormElementList& list);
void WriteResultElements(const ResultElementList& list, platform::archive::ArchiveWriter& archive);
void ReadResultElements(platform::archive::ArchiveReader& archive, ResultElementList& list);
