#include "platform/xml/AttributeScan.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/xml/HtmlPage.h"
#include "platform/xml/XmlDocument.h"

namespace platform::xml {
namespace {

// ` a0="v" a1="v" ...`, `n` of them, in the given quoting.
std::string Attributes(std::size_t n, const char* before = " a", const char* after = "=\"v\"") {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += before + std::to_string(i) + after;
  return out;
}

std::string Utf16Le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

// Hostile markup is refused before the parser spends quadratic time on it;
// markup that only looks like a crowded tag (in a comment, a quoted value, a
// script) is read as before.
TEST(AttributeScanTest, RefusesOnlyElementsThatReallyHaveTooManyAttributes) {
  const std::size_t over = kMaxAttributes + 1;
  const std::string fake = "<b" + Attributes(2000) + ">";
  struct Case {
    const char* what;
    Dialect dialect;
    std::string markup;
    const char* refused;  // the element named in the refusal; null when read
    // False: the element is made of character references in an entity, so
    // only the parser, which decodes them, sees it.
    bool scanned = true;
  };
  // An entity whose value decodes to a crowded element, declared directly
  // or by a parameter entity whose value declares it.
  const std::string crowdedEntity = "&#60;n" + Attributes(over, " a", "=''") + "/>";
  const std::string declaredByParameter =
      "<!ENTITY % p \"<!ENTITY e '&#38;#60;n" + Attributes(over, " a", "=&#34;&#34;") + "/>'>\">%p;";
  const Case cases[] = {
      {"xml at the limit", Dialect::kXml, "<sitemap><node" + Attributes(kMaxAttributes) + "/></sitemap>", nullptr},
      {"xml over the limit", Dialect::kXml, "<sitemap>\n <node" + Attributes(over) + "/></sitemap>", "node"},
      {"xml, single quotes and blanks around =", Dialect::kXml, "<r" + Attributes(over, "\n p", " = 'x>y'") + "/>",
       "r"},
      {"xml in a comment, CDATA, PI, doctype", Dialect::kXml,
       "<!DOCTYPE r [<!-- ]> --><!ENTITY e '" + fake + "'>]><r><!--" + fake + "--><![CDATA[" + fake + "]]><?p " +
           fake + "?></r>",
       nullptr},
      {"xml, pairs in a quoted value", Dialect::kXml, "<r v='" + Attributes(2000, " a", "=x>") + "'/>", nullptr},
      {"xml as UTF-16", Dialect::kXml, Utf16Le("<r" + Attributes(over) + "/>"), "r"},
      {"xml, character references in an entity", Dialect::kXml,
       "<!DOCTYPE r [<!ENTITY e \"" + crowdedEntity + "\">]>\n<r>&e;</r>", "n", false},
      {"xml, the same entity through another", Dialect::kXml,
       "<!DOCTYPE r [<!ENTITY e \"" + crowdedEntity + "\"><!ENTITY f \"x&e;\">]>\n<r>&f;</r>", "n", false},
      {"xml, an entity declared by a parameter entity", Dialect::kXml,
       "<!DOCTYPE r [" + declaredByParameter + "]>\n<r>&e;</r>", "n", false},
      {"xml, such an entity never referenced", Dialect::kXml,
       "<!DOCTYPE r [<!ENTITY e \"" + crowdedEntity + "\">]>\n<r>e</r>", nullptr},
      {"html bare and unquoted", Dialect::kHtml, "<p>x</p><DIV" + Attributes(over, " d", "") + ">", "DIV"},
      {"html unquoted values", Dialect::kHtml, "<img" + Attributes(over, " a", "=1") + ">", "img"},
      {"html in a script and a comment", Dialect::kHtml,
       "<script>var s = '" + fake + "';</script><style>" + fake + "</style><!--" + fake + "--><p>", nullptr},
      {"html in a quoted value", Dialect::kHtml, "<a title=\"<b" + Attributes(2000, " a", "='v'") + ">\">x</a>",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<CrowdedElement> found = FindCrowdedElement(c.markup, c.dialect);
    ASSERT_EQ(found.has_value(), c.refused != nullptr && c.scanned);
    if (found) {
      EXPECT_EQ(found->name, c.refused);
    }

    // The same through the readers: a clear refusal, or the document read.
    if (c.dialect == Dialect::kXml) {
      try {
        const Element root = Parse(c.markup, "hostile.xml");
        EXPECT_EQ(c.refused, nullptr) << "read " << root.name;
      } catch (const Error& e) {
        ASSERT_NE(c.refused, nullptr) << e.what();
        EXPECT_NE(std::string(e.what()).find("\"" + std::string(c.refused) + "\" has more than 1024 attributes"),
                  std::string::npos)
            << e.what();
        EXPECT_GT(e.line, 0);
      }
    } else {
      try {
        HtmlPage::Parse(c.markup, "hostile.html");
        EXPECT_EQ(c.refused, nullptr);
      } catch (const HtmlPage::Error& e) {
        ASSERT_NE(c.refused, nullptr) << e.what();
        EXPECT_NE(std::string(e.what()).find("with more than 1024 attributes"), std::string::npos) << e.what();
      }
    }
  }
}

TEST(AttributeScanTest, NamesWhereTheCrowdedElementStands) {
  const std::optional<CrowdedElement> found =
      FindCrowdedElement("<a>\n<b/>\n  <c" + Attributes(3) + "/>", Dialect::kXml, 2);
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->name, "c");
  EXPECT_EQ(found->line, 3);
  EXPECT_EQ(found->column, 3);
}

TEST(AttributeScanTest, AFragmentInsertedIntoAPageIsCheckedToo) {
  HtmlPage page = HtmlPage::Parse("<html><body><!--caret--></body></html>", "page.html");
  const std::optional<HtmlPage::Position> at = page.TakeComment("caret");
  ASSERT_TRUE(at.has_value());
  EXPECT_THROW(page.Insert(*at, "<div" + Attributes(kMaxAttributes + 1) + "></div>"), HtmlPage::Error);
  page.Insert(*at, "<div" + Attributes(3) + "></div>");
  EXPECT_EQ(page.Children(page.Body()).size(), 1u);
}

}  // namespace
}  // namespace platform::xml
