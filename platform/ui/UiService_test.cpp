/*
 * Runs boxes through a scripted service inside a scope, then checks that the default one is back.
 */
#include "platform/ui/UiService.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

TEST(UiServiceTest, ScriptedAnswersThenDefaultsAndRecordsEveryBox) {
  ScriptedUi scripted;
  {
    ScopedUi use(scripted);
    scripted.QueueAnswer(Answer::Yes);
    EXPECT_EQ(Show({"Replace?", "Tarnwick Studio", Buttons::YesNo, Icon::Warning, Answer::No}), Answer::Yes);
    // The single queued answer is used up by now, so this gets the box's own default.
    EXPECT_EQ(Show({"Replace again?", "Tarnwick Studio", Buttons::YesNo, Icon::Warning, Answer::No}), Answer::No);
    Current().PostCloseMainWindow();
  }
  // The service outlives the scope, so its records can be read after it is uninstalled.
  ASSERT_EQ(scripted.Shown().size(), 2u);
  EXPECT_EQ(scripted.Shown()[1].text, "Replace again?");
  EXPECT_EQ(scripted.CloseRequests(), 1);
  // Outside the scope the headless service answers with the default at once.
  EXPECT_NE(&Current(), &scripted);
  EXPECT_EQ(Show({"Error: could not open x", "Tarnwick Studio", Buttons::Ok, Icon::Error, Answer::Ok}), Answer::Ok);
}

}  // namespace
}  // namespace platform::ui
