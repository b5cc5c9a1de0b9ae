#include "generator/ScriptText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OutputCreator {
namespace {

struct Case {
  const char* in;
  const char* want;
};

TEST(ScriptTextTest, CssValuesPassWholeAndNothingEndsThem) {
  for (const Case& c : {
           Case{"#7b68ee", "#7b68ee"},
           Case{"rgba(1, 2, 3, 0.5)", "rgba(1, 2, 3, 0.5)"},
           Case{"100%", "100%"},
           Case{"x-small", "x-small"},
           Case{"(bgcol)", "(bgcol)"},  // template tokens pass
           Case{"red;}body{display:none}", "red\\3b \\7d body\\7b display:none\\7d "},
           Case{"x</style>", "x\\3c \\2f style\\3e "},
           Case{"a\"b'c&d\\e", "a\\22 b\\27 c\\26 d\\5c e"},
           Case{"a\nb\x7f", "a\\a b\\7f "},
       }) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(CssValue(c.in), c.want);
  }
}

// A script string keeps every character, and nothing in it ends the string
// or the script element around it; texts with nothing to escape pass whole.
TEST(ScriptTextTest, JsStringsEscapeQuotesBreaksAndScriptEnds) {
  struct Case {
    const char* in;
    const char* want;
  };
  for (const Case& c : {Case{"", ""}, Case{"http://example.org/a/b.htm", "http://example.org/a/b.htm"},
                        Case{"say \"hi\"", "say \\\"hi\\\""}, Case{"C:\\menu", "C:\\\\menu"},
                        Case{"one\r\ntwo", "one\\r\\ntwo"}, Case{"</script>", "<\\/script>"},
                        Case{"a<b/c", "a<b/c"}, Case{"<</", "<<\\/"}, Case{"x < 3 / 2", "x < 3 / 2"}}) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(EscapeJsString(c.in), c.want);
  }
}

TEST(ScriptTextTest, FontFamiliesKeepTheirQuotesAsSingleQuotes) {
  EXPECT_EQ(CssFontFamilies(std::vector<std::string>{"Arial", "\"Trebuchet MS\"", "'Times New Roman'", "sans-serif"}),
            "Arial,'Trebuchet MS','Times New Roman',sans-serif");
  EXPECT_EQ(CssFontFamily("\"a'b\""), "\\22 a\\27 b\\22 ");
  EXPECT_EQ(CssFontFamily("x;}y"), "x\\3b \\7d y");
}

}  // namespace
}  // namespace OutputCreator
