/*
 * Checks Markup mostly by parsing small pages, changing some elements and comparing the written
 * HTML with exact strings, so attribute order, quoting and spacing are part of what is fixed here.
 * Broken and very deep input is only required to give a page with a body or some output. The last
 * test runs the URL helpers over a table of bases and relative addresses.
 */
#include "platform/html/Markup.h"

#include <gtest/gtest.h>

#include "platform/html/Url.h"

namespace platform::html {
namespace {

ElementPtr Body(const ElementPtr& html) {
  for (const ElementPtr& c : html->Children()) {
    if (c->Tag() == "body") return c;
  }
  return nullptr;
}

// Covers entities, single-quoted, unquoted and empty attribute values, UTF-8 text and a comment,
// which is dropped. Values come back in double quotes whatever the page used.
TEST(MarkupTest, AttributesAndTextSurviveARoundTrip) {
  const ElementPtr html = Markup::ParseDocument(
      "<body><div id=\"a\" title='x &amp; &quot;y&quot;' selected='' data-n=\"1\">caf\xC3\xA9 &lt;b&gt; "
      "<br><input type=text value=\"v\"></div><!-- gone --><p>one<b>two</b>three</p></body>");
  ASSERT_TRUE(html);
  const ElementPtr body = Body(html);
  ASSERT_TRUE(body);
  const ElementPtr div = body->Children().at(0);
  ASSERT_EQ(div->Attributes().size(), 4u);
  EXPECT_EQ(div->Attributes()[0], (Element::Attribute{"id", "a"}));
  EXPECT_EQ(div->Attributes()[1], (Element::Attribute{"title", "x & \"y\""}));
  EXPECT_EQ(div->Attributes()[2], (Element::Attribute{"selected", ""}));
  EXPECT_EQ(div->Attributes()[3], (Element::Attribute{"data-n", "1"}));
  // Entities are decoded in the tree, and the space before the br is kept.
  EXPECT_EQ(div->InnerText(), "caf\xC3\xA9 <b> ");

  const std::string inner = body->InnerHtml();
  EXPECT_EQ(inner,
            "<div id=\"a\" title=\"x &amp; &quot;y&quot;\" selected=\"\" data-n=\"1\">caf\xC3\xA9 &lt;b&gt; "
            "<br><input type=\"text\" value=\"v\"></div><p>one<b>two</b>three</p>");
  // Reading what was written gives the same tree.
  const ElementPtr again = Markup::ParseDocument("<body>" + inner + "</body>");
  EXPECT_EQ(Body(again)->InnerHtml(), inner);
}

TEST(MarkupTest, InlineStyleOverridesAreWrittenIntoTheStyleAttribute) {
  const ElementPtr html = Markup::ParseDocument("<div style=\"color: red\">x</div>");
  const ElementPtr div = Body(html)->Children().at(0);
  div->SetStyle("width", "12px");
  div->SetStyle("height", "100%");
  // The empty value takes the height override away again, so only width reaches the output.
  div->SetStyle("height", "");
  div->SetStyle("display", "none;color:blue");  // refused: would add a declaration
  EXPECT_EQ(div->InlineStyle("width"), "12px");
  std::string out;
  Markup::Write(*div, true, out);
  EXPECT_EQ(out, "<div style=\"color: red;width:12px\">x</div>");
}

TEST(MarkupTest, ProgramTextCannotBreakOutOfItsPlace) {
  const ElementPtr html = Markup::ParseDocument("<head><style>p { color: red }</style></head><div>x</div>");
  const ElementPtr div = Body(html)->Children().at(0);
  // The name holds a quote and a space, so the call is refused and the output below has only the
  // title attribute.
  div->SetAttribute("onclick\" x=\"1", "v");
  div->SetAttribute("title", "a\"><script>");
  div->SetInnerText("</div><b>");
  html->Children().at(0)->Children().at(0)->SetInnerText("p {} </style><script>");
  std::string out;
  Markup::Write(*html, true, out);
  // The style text is raw, so it is not entity-escaped: a backslash splits the "</" that would end
  // the element, while the script tag after it stays as it is. The same characters in the div
  // become entities.
  EXPECT_EQ(out,
            "<html><head><style>p {} <\\/style><script></style></head><body><div title=\"a&quot;&gt;&lt;script&gt;\">"
            "&lt;/div&gt;&lt;b&gt;</div></body></html>");
}

TEST(MarkupTest, BrokenAndHostileMarkupNeverFails) {
  EXPECT_FALSE(Markup::ParseDocument(""));
  // The string with a zero byte needs its length of 10 given (three escaped bytes and seven
  // letters); without it construction would stop after two bytes.
  for (const std::string& page : {std::string("<div><p>unclosed <b>bold"), std::string("</div></div><<>>&&;"),
                                  std::string("\xFF\xFE\x00garbage", 10), std::string(300000, '<') }) {
    const ElementPtr html = Markup::ParseDocument(page);
    ASSERT_TRUE(html);
    EXPECT_TRUE(Body(html));
  }
  std::string deep;
  // 200000 tags of five characters make about a million bytes, well within kMaxMarkupBytes, so
  // depth is what is tested and not the size limit.
  for (int i = 0; i < 200000; ++i) deep += "<div>";
  const ElementPtr html = Markup::ParseDocument(deep + "x");
  ASSERT_TRUE(html);
  std::string out;
  Markup::Write(*html, true, out);  // iterative: no stack overflow
  EXPECT_GT(out.size(), 100u);
}

TEST(MarkupTest, FragmentsAreBodyContent) {
  const auto nodes = Markup::ParseFragment("Found <b>3</b> new<br /><input id=\"progress\" type=\"progress\" />");
  // The five top-level nodes are "Found ", the b element, " new", the br and the input; the 3
  // belongs to b and is not counted.
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_TRUE(nodes[0]->IsText());
  EXPECT_EQ(nodes[1]->Tag(), "b");
  EXPECT_EQ(nodes[3]->Tag(), "br");
  EXPECT_EQ(nodes[4]->GetAttribute("type"), "progress");
  EXPECT_FALSE(nodes[4]->Parent());
}

TEST(UrlTest, CombinesRelativeAddresses) {
  const std::string folder = VELLIARD_SOURCE_DIR "/testdata/html";
  struct Case {
    std::string base;
    std::string relative;
    std::string want;
  };
  for (const Case& c : {
           // The base loses what follows its last slash before the relative part is added, so a
           // base ending in a slash is kept whole. In the last row the second ".." has nothing
           // left to remove and is ignored, giving /x/y.
           Case{"/res/main_window.html", "style.css", "/res/style.css"},
           Case{"/res/main_window.html", "../img/a.png", "/img/a.png"},
           Case{"/res/main_window.html", "./a/./b/../c.png", "/res/a/c.png"},
           Case{"/res/main_window.html", "/abs/x.css", "/abs/x.css"},
           Case{"/res/main_window.html", "#top", "/res/main_window.html#top"},
           Case{"/res/main_window.html", "http://example.org/x", "http://example.org/x"},
           Case{"/res/base/", "image0.png", "/res/base/image0.png"},
           Case{folder, "image0.png", folder + "/image0.png"},  // an existing folder is a folder
           Case{"file:///res/page.html", "b.png", "file:///res/b.png"},
           Case{"http://host/a/b.html", "c.html", "http://host/a/c.html"},
           Case{"http://host/a/b.html", "/c.html", "http://host/c.html"},
           Case{"http://host", "c.html", "http://host/c.html"},
           Case{"page.html", "x.png", "x.png"},
           Case{"", "x.png", "x.png"},
           Case{"/a/../../x/", "y", "/x/y"},
       }) {
    SCOPED_TRACE(c.base + " + " + c.relative);
    EXPECT_EQ(CombineUrl(c.base, c.relative), c.want);
  }
  // The path comes back with %20 decoded and the query or fragment cut off; an http address has no
  // file path.
  EXPECT_EQ(FilePathOfUrl("file:///a%20b/c.png?x"), "/a b/c.png");
  EXPECT_EQ(FilePathOfUrl("/a/b.css#x"), "/a/b.css");
  EXPECT_FALSE(FilePathOfUrl("http://host/a.css"));
}

}  // namespace
}  // namespace platform::html
