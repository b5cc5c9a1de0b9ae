/*
 * Tests HtmlPage by parsing small pages, querying and editing them, and checking the resulting
 * tree. The edit test also writes the page out and parses it again, so that it covers what
 * survives a round trip as well as the tree in memory.
 */
#include "platform/xml/HtmlPage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::xml {
namespace {

using Node = HtmlPage::Node;

std::vector<std::string> Tags(const HtmlPage& doc, const std::vector<Node*>& nodes) {
  std::vector<std::string> out;
  for (const Node* n : nodes) out.push_back(doc.TagName(n));
  return out;
}

// "-" stands for a missing id, so it differs from an empty one.
std::string Id(const HtmlPage& doc, const Node* n) { return doc.Attribute(n, "id").value_or("-"); }

TEST(HtmlPageTest, TreeQueriesFollowDocumentOrder) {
  HtmlPage doc = HtmlPage::Parse(
      "<html><body><div ID=a><p>x<b>y</b></p><object id=o><param name=n value=v></object></div>"
      "<div id=b></div></body></html>",
      "page.html");
  Node* body = doc.Body();
  // Each element comes before its own descendants, and the text nodes "x" and "y" are left out.
  EXPECT_EQ(Tags(doc, doc.Descendants(body)), (std::vector<std::string>{"div", "p", "b", "object", "param", "div"}));
  const std::vector<Node*> divs = doc.Children(body);
  ASSERT_EQ(divs.size(), 2u);
  EXPECT_EQ(Id(doc, divs[0]), "a");  // attribute names ignore case
  EXPECT_EQ(Tags(doc, doc.Children(divs[0])), (std::vector<std::string>{"p", "object"}));
  const Node* b = doc.Select("//b").at(0);
  EXPECT_TRUE(doc.Contains(divs[0], b));
  EXPECT_TRUE(doc.Contains(b, b));
  EXPECT_FALSE(doc.Contains(divs[1], b));
  EXPECT_FALSE(doc.Attribute(divs[1], "title").has_value());
  EXPECT_THROW(doc.Select("//*["), HtmlPage::Error);
}

// The caret comment is taken out, and what is inserted there lands where it
// stood; a replaced element is gone from the page, while its handle stays
// usable.
TEST(HtmlPageTest, EditsAtTheCaretAndInPlaceOfAnElement) {
  HtmlPage doc = HtmlPage::Parse("<html><body><p>one <!--caret-->two</p><div id=old>gone</div></body></html>", "p");
  const std::optional<HtmlPage::Position> caret = doc.TakeComment("caret");
  ASSERT_TRUE(caret.has_value());
  EXPECT_FALSE(doc.TakeComment("caret").has_value());
  // The caret's `before` is the text node "two", so the span lands between the two halves of the
  // sentence.
  doc.Insert(*caret, "<span id=new>3</span>");

  Node* old = doc.Select("//div[@id='old']").at(0);
  doc.Replace(old, "<div id=\"TWSMenu1_QQ\r\nQQ\">\n<a href=\"x.htm\">x</a>\n</div>\n");
  EXPECT_FALSE(doc.Contains(doc.Body(), old));
  EXPECT_EQ(Id(doc, old), "old");
  // The first Replace left the element without a parent, which is what the second call refuses.
  EXPECT_THROW(doc.Replace(old, ""), HtmlPage::Error);

  HtmlPage again = HtmlPage::Parse(doc.Serialize(), "again");
  // The span is listed after p and the old div is gone; the one div is the replacement, with its
  // link inside.
  EXPECT_EQ(Tags(again, again.Descendants(again.Body())), (std::vector<std::string>{"p", "span", "div", "a"}));
  const std::string out = again.Serialize();
  EXPECT_NE(out.find("one <span id=\"new\">3</span>two"), std::string::npos) << out;
  EXPECT_EQ(out.find("caret"), std::string::npos);
  // The line break inside the id survives writing and reading.
  EXPECT_EQ(Id(again, again.Select("//div").at(0)), "TWSMenu1_QQ\r\nQQ");
}

TEST(HtmlPageTest, PageWithoutBodyGetsOneAndOversizedPageIsRefused) {
  // No bytes at all still give a page, but one without a root, so Body has to make both html and
  // body.
  HtmlPage doc = HtmlPage::Parse("", "empty");
  Node* body = doc.Body();
  EXPECT_EQ(doc.TagName(body), "body");
  // The same pointer shows that the second call found the body and did not add another.
  EXPECT_EQ(doc.Body(), body);
  doc.Insert(HtmlPage::Position{body, nullptr}, "<div>x</div>");
  EXPECT_EQ(doc.Children(body).size(), 1u);
  // One byte over the limit. A blank page would otherwise be accepted as empty, so the Error shows
  // that size is tested first.
  EXPECT_THROW(HtmlPage::Parse(std::string(HtmlPage::kMaxPageBytes + 1, ' '), "big"), HtmlPage::Error);
}

}  // namespace
}  // namespace platform::xml
