/*
 * Checks that an installed clipboard receives the text, and that the default returns once the
 * scope ends.
 */
#include "platform/window/dialogs/Clipboard.h"

#include <gtest/gtest.h>

namespace platform::window::desktop {
namespace {

TEST(ClipboardTest, TextRoundTripsInMemoryAndAnInstalledClipboardIsPrivate) {
  MemoryClipboard mine;
  {
    ScopedClipboard use(mine);
    EXPECT_FALSE(CurrentClipboard().HasText());
    EXPECT_EQ(CurrentClipboard().Text(), std::nullopt);
    // Code-page bytes are kept as they are, also an empty text.
    EXPECT_TRUE(CurrentClipboard().SetText("caf\xE9"));
    EXPECT_TRUE(CurrentClipboard().HasText());
    EXPECT_EQ(CurrentClipboard().Text(), "caf\xE9");
    EXPECT_TRUE(CurrentClipboard().SetText(""));
    EXPECT_TRUE(CurrentClipboard().HasText());
  }
  // The inner scope has ended, yet its text stays in mine: an empty string, which is distinct from
  // no text.
  EXPECT_NE(&CurrentClipboard(), &mine);
  EXPECT_EQ(mine.Text(), "");
}

}  // namespace
}  // namespace platform::window::desktop
