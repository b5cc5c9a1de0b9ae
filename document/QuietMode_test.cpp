/*
 * Each row hands a command line to SetCommandLineArguments and checks what IsQuietMode then
 * answers. SetQuietMode stays out of this test, because the flag it sets would make the later
 * answers true whatever the arguments.
 */
#include "document/QuietMode.h"

#include <gtest/gtest.h>

namespace {

TEST(QuietModeTest, BatchSwitchesMakeARunQuietButPathsDoNot) {
  struct Case {
    std::vector<std::string> args;
    bool quiet;
  };
  for (const Case& c : {Case{{"--generate"}, true}, Case{{"-g"}, true}, Case{{"/g"}, true}, Case{{"/q"}, true},
                        Case{{"/galMy Gallery"}, true}, Case{{"--gallery=x"}, true}, Case{{"--ini=/tmp/temp.ini"}, false},
                        Case{{"/home/george/menu.tws"}, false}, Case{{"/tmp/gallery/a.tws"}, false},
                        Case{{"menu.tws", "--edit"}, false}, Case{{"--", "/gmenu.tws"}, false},
                        Case{{"--ini=/tmp/t.ini", "--", "--generate"}, false}, Case{{"/g", "--", "a.tws"}, true},
                        Case{{}, false}}) {
    SetCommandLineArguments(c.args);
    EXPECT_EQ(IsQuietMode(), c.quiet) << (c.args.empty() ? "(none)" : c.args[0]);
  }
  // The arguments are process-wide state, so the last row's list must not linger.
  SetCommandLineArguments({});
  EXPECT_FALSE(IsQuietMode());
}

}  // namespace
