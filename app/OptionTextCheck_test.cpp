/*
 * Runs a table of texts through IsFontSize, each with the answer expected of it.
 */
#include "app/OptionTextCheck.h"

#include <gtest/gtest.h>

namespace {

TEST(OptionTextCheckTest, FontSizesAreNamesOrNumbersWithAUnit) {
  struct Case {
    const char* text;
    bool size;
  };
  // Only outer blanks are trimmed, so 12 px keeps a blank in its unit and fails; 13px15px leaves
  // px15px as its unit.
  for (const Case& c : {Case{"11px", true}, Case{" 9pt ", true}, Case{"0.8em", true}, Case{".8em", true},
                        Case{"110%", true}, Case{"X-Small", true}, Case{"larger", true}, Case{"0", true},
                        Case{"13px15px", false}, Case{"12", false}, Case{"12 px", false}, Case{"1.2.3px", false},
                        Case{"px", false}, Case{"-2px", false}, Case{"", false}, Case{"huge", false},
                        Case{"12px;color:red", false}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsFontSize(c.text), c.size);
  }
}

}  // namespace
