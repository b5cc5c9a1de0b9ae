/*
 * Checks the string steps of building menu code with literal pages and paths, so neither a host
 * application nor files are needed. BuildMenuCode, which joins those steps, is not called here.
 */
#include "addin/MenuCode.h"

#include <gtest/gtest.h>

#include "addin/AddinErrors.h"
#include "addin/MenuPath.h"

namespace addin {
namespace {

TEST(MenuCodeTest, BodyIsTakenBetweenTheFirstBodyTags) {
  struct Case {
    const char* page;
    const char* want;  // null: "Incorrect document format."
  };
  // Only the first tag of each kind counts: in "</body><body>a</body>" the closing tag found is at
  // 0 and the opening one at 7, so the page is refused although a proper pair follows.
  for (const Case& c : {Case{"<html>\n<head>\n</head>\n<body>\n<div>menu</div>\n</body>\n</html>\n", "<div>menu</div>"},
                        Case{"<body> \t\r\n</body>", ""},
                        Case{"<body>a</body>b</body>", "a"},
                        Case{"</body><body>a</body>", nullptr},
                        Case{"<BODY>a</BODY>", nullptr},
                        Case{"<body class=x>a</body>", nullptr},
                        Case{"<body>a", nullptr},
                        Case{"a</body><body>", nullptr},
                        Case{"", nullptr}}) {
    SCOPED_TRACE(c.page);
    if (c.want != nullptr) {
      EXPECT_EQ(ExtractBodyContent(c.page), c.want);
      continue;
    }
    try {
      ExtractBodyContent(c.page);
      ADD_FAILURE() << "accepted";
    } catch (const AddinException& e) {
      EXPECT_EQ(e.Message(), "Incorrect document format.");
    }
  }
}

TEST(MenuCodeTest, RootMarkerBecomesThePathToTheWebRoot) {
  EXPECT_EQ(ReplaceRootMarker("<a href=\"<root>/a.htm\"><script src=\"<root>/menu-files/m.js\">", "../"),
            "<a href=\"../a.htm\"><script src=\"../menu-files/m.js\">");
  // Both whole markers become ".", while the unfinished "<roo" is copied as it stands with the
  // rest of the text.
  EXPECT_EQ(ReplaceRootMarker("<root>/<root><roo", "./"), "./.<roo");
  EXPECT_EQ(ReplaceRootMarker("x", ".."), "x");
}

TEST(MenuCodeTest, DivisionCarriesNumberAndEncodedPath) {
  EXPECT_EQ(MakeMenuDivision(MakeMenuId(3, "C:\\My Menus\\a.tws"), "<ul></ul>"),
            "<div id=\"TWSMenu3_QzolNWNNeSUyME1lbnVzJTVjYS50d3M=\">\n<ul></ul>\n</div>\n");
  // An empty path still leaves the underscore in place, with nothing behind it.
  EXPECT_EQ(MakeMenuId(12, ""), "TWSMenu12_");
}

}  // namespace
}  // namespace addin
