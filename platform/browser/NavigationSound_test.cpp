#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/browser/WebBrowserHost.h"
#include "platform/registry/RegistryStore.h"
#include "platform/testing/Sandbox.h"

namespace platform::browser {
namespace {

namespace registry = platform::registry;

const std::vector<std::string> kKey = {"AppEvents", "Schemes", "Apps", "Explorer", "Navigating", ".Current"};
const char kSound[] = "%SystemRoot%\\Media\\click.wav";

registry::Value Text(const std::string& text) {
  return registry::Value{registry::kExpandString, text + std::string(1, '\0')};
}

// The default value and "OriginalValue" as "default|original", "-" for a
// value that is not there.
std::string State() {
  std::string out[2];
  const char* names[] = {"", "OriginalValue"};
  for (int i = 0; i < 2; ++i) {
    registry::Value value;
    const bool there = registry::GetValue(registry::Root::CurrentUser, kKey, names[i], value) == registry::Status::Ok;
    out[i] = there ? value.data.substr(0, value.data.find('\0')) : "-";
  }
  return out[0] + "|" + out[1];
}

enum Op { kMute, kRestore };
struct Step {
  Op op;
  bool result;
  std::string state;
};

void RunSteps(const std::vector<Step>& steps) {
  int n = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("step " + std::to_string(n++));
    const bool result =
        step.op == kMute ? WebBrowserHost::MuteNavigationSound() : WebBrowserHost::RestoreNavigationSound();
    EXPECT_EQ(result, step.result);
    EXPECT_EQ(State(), step.state);
  }
}

class NavigationSoundTest : public ::testing::Test {
 protected:
  void MakeKey(const std::string& sound) {
    bool created = false;
    ASSERT_EQ(registry::CreateKey(registry::Root::CurrentUser, kKey, created), registry::Status::Ok);
    ASSERT_EQ(registry::SetValue(registry::Root::CurrentUser, kKey, "", Text(sound)), registry::Status::Ok);
  }

  testing::Sandbox sandbox;
};

// Only the outermost mute and restore touch the setting; the user's sound
// is back and its copy gone after the last restore.
TEST_F(NavigationSoundTest, NestedMutesTouchTheSettingOnce) {
  MakeKey(kSound);
  const std::string sound = kSound;
  RunSteps({{kMute, true, "|" + sound},
       {kMute, true, "|" + sound},
       {kRestore, true, "|" + sound},
       {kRestore, true, sound + "|-"},
       // A restore without a mute finds nothing to give back and leaves the
       // count at zero, so the next mute works again.
       {kRestore, false, sound + "|-"},
       {kMute, true, "|" + sound},
       {kRestore, true, sound + "|-"}});
}

TEST_F(NavigationSoundTest, MissingSettingIsReportedAndNeverMade) {
  RunSteps({{kMute, false, "-|-"}, {kMute, true, "-|-"}, {kRestore, true, "-|-"}, {kRestore, false, "-|-"}});
  EXPECT_FALSE(registry::KeyExists(registry::Root::CurrentUser, kKey));
  MakeKey(kSound);
  RunSteps({{kMute, true, std::string("|") + kSound}, {kRestore, true, std::string(kSound) + "|-"}});
}

// A run that ended while muted left the user's sound in "OriginalValue" and
// an empty default: the next mute keeps that copy.
TEST_F(NavigationSoundTest, CopyLeftByAnEarlierRunIsKept) {
  MakeKey("");
  ASSERT_EQ(registry::SetValue(registry::Root::CurrentUser, kKey, "OriginalValue", Text(kSound)),
            registry::Status::Ok);
  RunSteps({{kMute, true, std::string("|") + kSound}, {kRestore, true, std::string(kSound) + "|-"}});
}

}  // namespace
}  // namespace platform::browser
