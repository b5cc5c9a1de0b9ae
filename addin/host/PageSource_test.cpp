#include "addin/host/PageSource.h"

#include <gtest/gtest.h>

#include <string>

namespace addin::host {
namespace {

// The caret counts only where a browser reads it as a comment among the
// page's markup; text that only looks like it is told by where it stands.
TEST(PageSourceTest, TheCaretIsACommentWhereMarkupMayGo) {
  struct Case {
    std::string page;
    const char* misplaced;  // nullptr: found, as the page's last "<!--caret-->"
  };
  const std::vector<Case> cases = {
      {"<body><p>a <!--caret--> b</p>", nullptr},
      {"<body><TEXTAREA name=t>x <!--caret--> y</TEXTAREA>", "inside <textarea>"},
      {"<head><title>Shop <!--caret--></title>", "inside <title>"},
      {"<script>var c = '<!--caret-->';</script>", "inside <script>"},
      {"<style>/* <!--caret--> */</style>", "inside <style>"},
      {"<noscript><!--caret--></noscript>", "inside <noscript>"},
      {"<iframe><!--caret--></iframe>", "inside <iframe>"},
      {"<plaintext><p><!--caret-->", "inside <plaintext>"},
      {"<p title=\"<!--caret-->\">x</p>", "in an attribute value"},
      {"<p title='a'b=<!--caret-->>x</p>", "in an attribute value"},
      {"<!-- old <!--caret--> -->", "inside another comment"},
      {"<svg><![CDATA[ <!--caret--> ]]></svg>", "in a CDATA section"},
      {"<math><mi>x</mi><!--caret--></math>", "inside <math>"},
      {"<svg><g><svg></svg><!--caret--></g></svg>", "inside <svg>"},
      {"<body><![CDATA[ <!--caret--> ]]>", "in a CDATA section"},
      {"<p>no caret here</p>", ""},
      // The end of a text element, an SVG's end or an HTML element that
      // ends SVG as a browser ends it give the markup back.
      {"<textarea>a</textarea ><!--caret-->", nullptr},
      {"<title>a</titles></TITLE><!--caret-->", nullptr},
      {"<svg><rect/></svg><!--caret-->", nullptr},
      {"<svg><circle r=1><p><!--caret-->", nullptr},
      {"<svg/><!--caret-->", nullptr},
      // A caret after look-alikes is still the caret.
      {"<textarea><!--caret--></textarea><script>'<!--caret-->'</script><div><!--caret--></div>", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const CommentSearch search = FindMarkupComment(c.page, "caret");
    if (c.misplaced == nullptr) {
      ASSERT_TRUE(search.found.has_value());
      EXPECT_EQ(search.found->begin, c.page.rfind("<!--caret-->"));
      EXPECT_EQ(search.found->end, search.found->begin + 12);
      EXPECT_EQ(search.misplaced, "");
    } else {
      EXPECT_FALSE(search.found.has_value());
      EXPECT_EQ(search.misplaced, c.misplaced);
    }
  }
}

}  // namespace
}  // namespace addin::host
