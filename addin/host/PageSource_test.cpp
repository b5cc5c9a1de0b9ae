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
      {"<body><div>a <!--caret--> b</div>", nullptr},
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
      // Where a browser drops or moves a menu's block markup.
      {"<body><p>a <!--caret--> b</p>", "inside <p>"},
      {"<P class=x><b><!--caret--></b>", "inside <p>"},
      {"<a href=x>go <!--caret--></a>", "inside <a>"},
      {"<div><a href=x><div><!--caret--></div></a></div>", "inside <a>"},
      {"<select><!--caret--><option>1</select>", "inside <select>"},
      {"<select><option>1<!--caret--></select>", "inside <option>"},
      {"<select><optgroup><option>1<option><!--caret--></select>", "inside <option>"},
      {"<template><div><!--caret--></div></template>", "inside <template>"},
      {"<template><table><tr><td><!--caret--></template>", "inside <template>"},
      {"<table><!--caret--><tr><td>x</td></tr></table>", "inside <table>"},
      {"<table><tbody><!--caret--></tbody></table>", "inside <tbody>"},
      {"<table><thead><tr><!--caret--><th>x</th></tr></thead></table>", "inside <tr>"},
      {"<table><tr><td>x</td><!--caret--></tr></table>", "inside <tr>"},
      {"<table><colgroup><!--caret--></colgroup></table>", "inside <colgroup>"},
      {"<table><tfoot><!--caret--></table>", "inside <tfoot>"},
      {"<table><tr><td><table><tr><td>x</td><!--caret--></table></td></tr></table>", "inside <tr>"},
      {"<table><tr><td><p>x</td><!--caret--></tr></table>", "inside <tr>"},
      // ... and where those have ended, or a cell holds the caret.
      {"<p>a</p><!--caret-->", nullptr},
      {"<p>a<div><!--caret--></div>", nullptr},
      {"<p>a<ul><li><!--caret--></ul>", nullptr},
      {"<a href=x>a</A><!--caret-->", nullptr},
      {"<select><option>1</select><!--caret-->", nullptr},
      {"<select><option>1<input name=q><!--caret-->", nullptr},
      {"<template>x</template><!--caret-->", nullptr},
      {"<table><tr><td><!--caret--></td></tr></table>", nullptr},
      {"<table><caption><!--caret--></caption></table>", nullptr},
      {"<table><tr><th>a<td><div><!--caret--></div></table>", nullptr},
      {"<table><tr><td><table><tr><td>x</table><!--caret--></td></tr></table>", nullptr},
      {"<table><tr><td>x</table><!--caret-->", nullptr},
      {"<tr><td><!--caret-->", nullptr},
      {"<p><select><option>1</select><!--caret--></p><div><!--caret--></div>", nullptr},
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
