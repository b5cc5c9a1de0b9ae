#include "document/SearchTemplates.h"

#include <utility>

namespace {

const std::string kNoText;

template <std::size_t N>
const std::string& TextAt(const std::array<std::string, N>& text, std::size_t i) {
  return i < N ? text[i] : kNoText;
}

}  // namespace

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
