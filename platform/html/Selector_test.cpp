/*
 * Runs selectors against one small parsed page and compares the ids of the matching elements with
 * an expected string. The helper walks the tree itself and asks the selector about one element at
 * a time, so document order is part of what is checked. A second test only constructs oversized
 * selectors and looks at Valid().
 */
#include "platform/html/Selector.h"

#include <gtest/gtest.h>

#include "platform/html/Markup.h"

namespace platform::html {
namespace {

// Ids of the elements below `root` that `selector` matches, in document
// order, joined by blanks.
std::string Matches(const ElementPtr& root, const std::string& selector) {
  const Selector s(selector);
  std::string out;
  std::vector<ElementPtr> stack{root};
  while (!stack.empty()) {
    ElementPtr e = stack.back();
    stack.pop_back();
    // A match without an id leaves no trace in the result.
    if (e != root && s.Matches(*e) && e->HasAttribute("id")) out += (out.empty() ? "" : " ") + e->GetAttribute("id");
    auto children = e->Children();
    // Pushed last to first, so the first child is popped next and its subtree is finished before
    // its siblings: t1, t2, s1, b1.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  return out;
}

TEST(SelectorTest, MatchesTheSubsetPagesUse) {
  const ElementPtr root = Markup::ParseDocument(
      "<div id='tabs' class='strip main'>"
      "<div id='t1' panel='p1' selected accesskey='!A'>One</div>"
      "<div id='t2' panel='p2' accesskey-alt='A'>Two</div>"
      "<span id='s1' class='main'><b id='b1' name='Target'>x</b></span>"
      "</div>"
      "<div id='p1' name='p1' selected></div><div id='p2' name='p2'></div>");
  // Must stop here on a failed parse, since the walk dereferences the root.
  ASSERT_TRUE(root);
  struct Case {
    const char* selector;
    const char* want;
  };
  // p2 satisfies both halves of "[id='p2'],[name='p2']" yet is listed once, because the helper
  // asks once per element. "body div span b" relies on ParseDocument supplying a body, which the
  // markup does not spell out.
  for (const Case& c : {
           Case{"span", "s1"},
           Case{"SPAN", "s1"},
           Case{"#t2", "t2"},
           Case{".main", "tabs s1"},
           Case{"div.strip.main", "tabs"},
           Case{"[panel]", "t1 t2"},
           Case{"[panel][selected]", "t1"},
           Case{"[name][selected]", "p1"},
           Case{"[name=\"p2\"]", "p2"},
           Case{"[name='p2']", "p2"},
           Case{"[name=p2]", "p2"},
           Case{"[name=target]", "b1"},  // '=' ignores case
           Case{"[name==target]", ""},   // '==' does not
           Case{"[name=='Target']", "b1"},
           Case{"[accesskey=='!A'],[accesskey-alt=='!A']", "t1"},
           Case{"[accesskey=='A'],[accesskey-alt=='A']", "t2"},
           Case{"[id='b1'],[name='b1']", "b1"},
           Case{"[id='p2'],[name='p2']", "p2"},
           Case{"#tabs b", "b1"},
           Case{"#tabs [selected]", "t1"},
           Case{"body div span b", "b1"},
           Case{"#p1 b", ""},
           Case{"*", "tabs t1 t2 s1 b1 p1 p2"},
           // Outside the subset, or broken: nothing.
           Case{"", ""},
           Case{"div > span", ""},
           Case{"[name=", ""},
           Case{"[name='p2'", ""},
           Case{"#", ""},
           Case{"a,", ""},
           Case{",a", ""},
       }) {
    SCOPED_TRACE(c.selector);
    EXPECT_EQ(Matches(root, c.selector), c.want);
  }
}

TEST(SelectorTest, LongSelectorsAreRefusedNotWalked) {
  std::string chain;
  for (int i = 0; i < 100000; ++i) chain += "div ";
  // 100000 compounds in 400000 characters; the refusal shows right after construction, before any
  // element is involved.
  EXPECT_FALSE(Selector(chain).Valid());
  EXPECT_FALSE(Selector(std::string(100000, '[')).Valid());
}

}  // namespace
}  // namespace platform::html
