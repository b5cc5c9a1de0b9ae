/*
 * Checks the XML reader from the outside. Parse is given documents held in strings, while LoadFile
 * is given files that Write puts into a Sandbox local to the test. Results are read back through
 * the Element tree, mainly with AllText and Attribute, and failures through the fields of the
 * thrown Error. The tests share only constants and helpers, so their order does not matter. Where
 * several causes could stop a load, the stage or the reason text shows which one did.
 */
#include "platform/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"

namespace {

namespace fs = std::filesystem;
using platform::xml::Element;
using platform::xml::Error;
using platform::xml::Stage;

// Returns the path as a string because callers both pass it to LoadFile and splice it into DTD and
// stylesheet text.
std::string Write(const fs::path& path, const std::string& text) {
  platform::fs::WriteFileAtomic(path, text);
  return path.string();
}

TEST(XmlDocumentTest, ReadsElementsAttributesAndTextWithEntitiesExpanded) {
  // The entity co goes through two steps: &#233; is replaced when the entity is declared, while
  // &amp; stays a reference until &co; is used. The result is therefore a plain ampersand, not the
  // start of a new reference.
  const Element root = platform::xml::Parse(
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE sitemap [ <!ENTITY co \"Caf&#233; &amp; Co\"> <!ENTITY wrapped \"<b>&co;</b>\"> ]>\n"
      "<sitemap>\n"
      "  <node href=\" a&amp;b.htm \" title=\"&co;\"><!-- note -->\n"
      "    <text>\n\t\tOne &lt;&co;&gt;<![CDATA[ <raw> ]]>\n\t</text>\n"
      "  </node>\n"
      "  <node><text>&wrapped; tail</text></node>\n"
      "</sitemap>\n",
      "inline.xml");
  ASSERT_EQ(root.name, "sitemap");
  ASSERT_EQ(root.children.size(), 2u);
  const Element& first = root.children[0];
  ASSERT_NE(first.Attribute("href"), nullptr);
  EXPECT_EQ(*first.Attribute("href"), " a&b.htm ");  // attribute values are not trimmed here
  EXPECT_EQ(*first.Attribute("title"), "Caf\xC3\xA9 & Co");
  EXPECT_EQ(first.Attribute("missing"), nullptr);
  ASSERT_EQ(first.children.size(), 1u);
  // The space before <raw> survives because it lies inside the text. The one after it, also from
  // the CDATA section, is trimmed together with the newline and tab that follow.
  EXPECT_EQ(first.children[0].AllText(), "One <Caf\xC3\xA9 & Co> <raw>");
  // An entity holding markup expands to elements; the text around keeps its place.
  const Element& second = root.children[1].children[0];
  ASSERT_EQ(second.children.size(), 1u);
  EXPECT_EQ(second.children[0].name, "b");
  // The first part is the text of b and " tail" is its tail, so this fails if AllText skips the
  // tails of descendants.
  EXPECT_EQ(second.AllText(), "Caf\xC3\xA9 & Co tail");
}

TEST(XmlDocumentTest, ConvertsTheDeclaredEncodingToUtf8) {
  // Byte 0x80 is the euro sign in windows-1252 but a control character in ISO-8859-1, so it tells
  // the two encodings apart, which 0xE9 alone would not.
  const Element root = platform::xml::Parse("<?xml version=\"1.0\" encoding=\"windows-1252\"?><t>caf\xE9 \x80</t>", "cp.xml");
  EXPECT_EQ(root.AllText(), "caf\xC3\xA9 \xE2\x82\xAC");
}

// Each level refers ten times to the one below, so &lol9; stands for 10^9 copies of the base text,
// far beyond kMaxEntityText, although the document itself is tiny.
TEST(XmlDocumentTest, RefusesAnEntityExpansionBombQuickly) {
  std::string bomb = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lollollollollollollollollollol\">\n";
  for (int i = 1; i <= 9; ++i) {
    bomb += " <!ENTITY lol" + std::to_string(i) + " \"";
    // The base entity has no number: level 1 repeats &lol; and level 2 repeats &lol1;.
    for (int j = 0; j < 10; ++j) bomb += "&lol" + (i == 1 ? std::string() : std::to_string(i - 1)) + ";";
    bomb += "\">\n";
  }
  bomb += "]>\n<sitemap><node><text>&lol9;</text></node></sitemap>\n";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(platform::xml::Parse(bomb, "bomb.xml"), Error);
  // The bound is loose so that slow builds pass, yet it still fails if the text is expanded in
  // full before being refused.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(XmlDocumentTest, NeverLoadsExternalEntitiesOrDtds) {
  platform::testing::Sandbox box;
  // The file really exists, so an empty expansion below cannot be explained by a missing target.
  const std::string secret = Write(box.path() / "secret.txt", "SECRET");
  const std::string dtd = Write(box.path() / "d.dtd", "<!ENTITY fromDtd \"DTD\">");
  const Element root = platform::xml::Parse("<?xml version=\"1.0\"?>\n<!DOCTYPE t SYSTEM \"" + dtd +
                                                "\" [ <!ENTITY ext SYSTEM \"file://" + secret +
                                                "\"> ]>\n<t>[&ext;]</t>",
                                            "ext.xml");
  // The brackets show that the text around the skipped reference is kept and that the reference is
  // not an error.
  EXPECT_EQ(root.AllText(), "[]");
}

TEST(XmlDocumentTest, ReportsWhereAFileIsMalformedOrMissing) {
  platform::testing::Sandbox box;
  const std::string bad = Write(box.path() / "bad.xml", "<sitemap>\n  <node>\n</sitemap>\n");
  try {
    platform::xml::LoadFile(bad);
    // Without this, a load that wrongly succeeds would pass the test unnoticed.
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.stage, Stage::kDocument);
    EXPECT_EQ(e.url, bad);
    EXPECT_EQ(e.line, 3);
    EXPECT_GT(e.column, 0);
    EXPECT_NE(e.code, 0);
    EXPECT_FALSE(e.reason.empty());
  }
  try {
    platform::xml::LoadFile((box.path() / "none.xml").string());
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.stage, Stage::kDocument);
    EXPECT_EQ(e.line, 0);
  }
}

// Leaves the xsl:stylesheet element open, so each user must append the closing tag. It is a char
// array, so users wrap it in std::string before adding literals.
constexpr char kStylesheetHead[] =
    "<?xml version=\"1.0\"?>\n"
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n";

TEST(XmlDocumentTest, TransformsWithAStylesheetBeforeReading) {
  platform::testing::Sandbox box;
  const std::string doc = Write(box.path() / "in.xml", "<pages><page url=\"a.htm\">A</page></pages>");
  const std::string xslt = Write(box.path() / "t.xsl", std::string(kStylesheetHead) +
                                                           "<xsl:output method=\"html\" version=\"4.0\"/>\n"
                                                           "<xsl:template match=\"/pages\"><sitemap>"
                                                           "<xsl:for-each select=\"page\"><node href=\"{@url}\">"
                                                           "<text><xsl:value-of select=\".\"/> &#233;</text></node>"
                                                           "</xsl:for-each></sitemap></xsl:template>\n"
                                                           "</xsl:stylesheet>\n");
  const Element root = platform::xml::LoadFile(doc, xslt);
  ASSERT_EQ(root.name, "sitemap");
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(*root.children[0].Attribute("href"), "a.htm");
  // Although the stylesheet asks for html output, the accented letter must arrive as UTF-8 and not
  // as a named HTML entity.
  EXPECT_EQ(root.children[0].AllText(), "A \xC3\xA9");
}

TEST(XmlDocumentTest, StylesheetsMayNeitherWriteNorReadFiles) {
  platform::testing::Sandbox box;
  const std::string doc = Write(box.path() / "in.xml", "<pages/>");
  const fs::path written = box.path() / "written.txt";
  // Has its own header instead of kStylesheetHead because xsl:document belongs to XSLT 1.1.
  const std::string writer = Write(box.path() / "w.xsl",
                                   "<?xml version=\"1.0\"?>\n"
                                   "<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
                                   "<xsl:template match=\"/\"><xsl:document href=\"" +
                                       written.string() +
                                       "\" method=\"text\">x</xsl:document><sitemap/></xsl:template>\n"
                                       "</xsl:stylesheet>\n");
  const std::string secret = Write(box.path() / "secret.xml", "<s>SECRET</s>");
  const std::string reader = Write(box.path() / "r.xsl", std::string(kStylesheetHead) +
                                                             "<xsl:template match=\"/\"><sitemap><xsl:value-of "
                                                             "select=\"document('" +
                                                             secret + "')\"/></sitemap></xsl:template>\n"
                                                             "</xsl:stylesheet>\n");
  // Two outcomes are accepted for each stylesheet: a result without the secret, or an Error from
  // the transformation stage. The check after the loop covers the writer in both cases.
  for (const std::string& xslt : {writer, reader}) {
    SCOPED_TRACE(xslt);
    try {
      const Element root = platform::xml::LoadFile(doc, xslt);
      EXPECT_EQ(root.AllText().find("SECRET"), std::string::npos);
    } catch (const Error& e) {
      EXPECT_EQ(e.stage, Stage::kTransformation);
    }
  }
  EXPECT_FALSE(fs::exists(written));
}

// Forty nodes, and loops nested over them: one that writes elements, one
// that writes a long text again and again into one text node, one that only
// asks XPath questions; and a text doubled at every step without a node.
// Each case makes one budget small and leaves the others far away, so that
// the budget it names is the one that stops it, however fast the build is.
TEST(XmlDocumentTest, StopsATransformationThatLoopsPastItsBudget) {
  platform::testing::Sandbox box;
  std::string pages = "<pages><blob>" + std::string(1000, 'x') + "</blob>";
  for (int i = 0; i < 40; ++i) pages += "<page>" + std::to_string(i) + "</page>";
  const std::string doc = Write(box.path() / "in.xml", pages + "</pages>");
  // Four nested loops over 40 pages run the body 40^4 = 2,560,000 times. With the 1000-byte blob
  // as body that is about 2.5 GB of text, against a budget of 4 MB.
  const std::string loops =
      "<xsl:variable name=\"big\" select=\"string(/pages/blob)\"/>"
      "<xsl:for-each select=\"//page\"><xsl:for-each select=\"//page\"><xsl:for-each select=\"//page\">"
      "<xsl:for-each select=\"//page\">BODY</xsl:for-each></xsl:for-each></xsl:for-each></xsl:for-each>";
  // Works on a copy of loops, so the BODY placeholder is still there for the next call.
  auto nested = [&](const std::string& body) {
    std::string text = loops;
    return text.replace(text.find("BODY"), 4, body);
  };
  // Starts with 2 bytes and doubles them 40 times, which would end at 2^41 bytes; the 4 MB budget
  // is reached after about 21 steps. The fragment closes the template that the loop below wraps
  // around it and ends by opening an unused one, so that the wrapper's closing tags still match.
  const std::string doubling =
      "<xsl:call-template name=\"grow\"><xsl:with-param name=\"s\" select=\"'ab'\"/>"
      "<xsl:with-param name=\"n\" select=\"40\"/></xsl:call-template>"
      "</sitemap></xsl:template><xsl:template name=\"grow\"><xsl:param name=\"s\"/><xsl:param name=\"n\"/>"
      "<xsl:choose><xsl:when test=\"$n &gt; 0\"><xsl:call-template name=\"grow\">"
      "<xsl:with-param name=\"s\" select=\"concat($s,$s)\"/><xsl:with-param name=\"n\" select=\"$n - 1\"/>"
      "</xsl:call-template></xsl:when><xsl:otherwise><node><xsl:value-of select=\"string-length($s)\"/></node>"
      "</xsl:otherwise></xsl:choose></xsl:template><xsl:template name=\"unused\"><sitemap>";
  // The page values 0 to 39 are all different, so the count is 1 and never 2. No x is written, and
  // the work stays in XPath.
  const std::string questions = nested("<xsl:if test=\"count(//page[. = current()]) = 2\">x</xsl:if>");
  constexpr long long kFar = 10LL * 60 * 1000;  // ten minutes of processor time
  // ~0UL is the largest count the type holds, which in practice switches the XPath budget off.
  const platform::xml::TransformLimits memory{kFar, 4u << 20, ~0UL};
  const platform::xml::TransformLimits xpath{kFar, 64u << 20, 200000};
  const platform::xml::TransformLimits time{300, 64u << 20, ~0UL};
  struct Case {
    std::string body;
    platform::xml::TransformLimits limits;
    std::string reason;
  };
  // The questions body appears twice with different limits, to show that either the XPath count or
  // the clock can stop the same loop.
  for (const Case& c : {Case{nested("<node><text><xsl:value-of select=\".\"/></text></node>"), memory,
                             "it needed more than 4 MB"},
                        Case{nested("<xsl:value-of select=\"$big\"/>"), memory, "it needed more than 4 MB"},
                        Case{questions, xpath, "it did more than 200000 XPath operations"},
                        Case{questions, time, "it took longer than 300 ms"},
                        Case{doubling, memory, "it needed more than 4 MB"}}) {
    SCOPED_TRACE(c.reason);
    const std::string xslt = Write(box.path() / "loop.xsl", std::string(kStylesheetHead) +
                                                                "<xsl:template match=\"/\"><sitemap>" + c.body +
                                                                "</sitemap></xsl:template>\n</xsl:stylesheet>\n");
    try {
      platform::xml::LoadFile(doc, xslt, c.limits);
      // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.body;
    } catch (const Error& e) {
      EXPECT_EQ(e.stage, Stage::kTransformation);
      EXPECT_EQ(e.url, xslt);
      // Stage and url are the same for every case; only this text proves which budget was hit.
      EXPECT_EQ(e.reason, "the transformation was stopped: " + c.reason);
    }
  }
}

TEST(XmlDocumentTest, NamesTheStageOfABadStylesheet) {
  platform::testing::Sandbox box;
  const std::string doc = Write(box.path() / "in.xml", "<pages/>");
  struct Case {
    const char* text;
    Stage stage;
  };
  // The first text is not well-formed XML, so reading the stylesheet fails. The second is
  // well-formed but no stylesheet, so it fails only one stage later.
  for (const Case& c : {Case{"<xsl:stylesheet", Stage::kStylesheet}, Case{"<notxslt/>", Stage::kTransformation}}) {
    SCOPED_TRACE(c.text);
    const std::string xslt = Write(box.path() / "bad.xsl", c.text);
    try {
      platform::xml::LoadFile(doc, xslt);
      FAIL() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.stage, c.stage);
      // The error must name the stylesheet, not the document being transformed.
      EXPECT_EQ(e.url, xslt);
    }
  }
}

}  // namespace
