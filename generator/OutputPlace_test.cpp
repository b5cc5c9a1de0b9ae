/*
 * Runs a table of file names through the page-name rule, expecting ordinary web pages to pass and
 * hidden, path-like or otherwise-typed names to fail.
 */
#include "generator/OutputPlace.h"

#include <gtest/gtest.h>

namespace {

TEST(OutputPlaceTest, APageIsNamedAsAWebPage) {
  struct Case {
    const char* name;
    bool page;
  };
  // The last extension decides: "a.b.html" passes, "menu.htm.sh" fails.
  for (const Case& c : {Case{"index.htm", true}, Case{"Menu.HTML", true}, Case{"nav.shtml", true},
                        Case{"menu.php", true}, Case{"menu.aspx", true}, Case{"menu.jsp", true},
                        Case{"menu.cfm", true}, Case{"a.b.html", true}, Case{".bash_aliases", false},
                        Case{".htm", false}, Case{"update.desktop", false}, Case{"menu", false},
                        Case{"menu.htm.sh", false}, Case{"sub/menu.htm", false}, Case{"..", false},
                        Case{"", false}, Case{"menu.htm ", false}}) {
    // Every case shares one expectation, so a failure needs the name to identify it.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OutputPlace::IsWebPageName(c.name), c.page);
  }
}

}  // namespace
