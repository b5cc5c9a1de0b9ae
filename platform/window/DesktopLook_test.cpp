/*
 * Checks how DesktopLook gathers notices and picks what to apply, against a host that only counts
 * and records. No loop runs here: a test sets the desktop's reading, tells of changes and then
 * calls Check() itself. What was applied is compared as a list of strings, so order and repetition
 * count too.
 */
#include "platform/window/DesktopLook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::window {
namespace {

using graphics::Palette;

// Makes a new object on each call, so two calls with the same text colour give palettes that are
// equal but lie at different addresses.
std::shared_ptr<const Palette> Dark(graphics::Argb text = 0xFFFFFFFF) {
  return std::make_shared<Palette>(Palette::Kind::Dark, text, 0xFF2D2D2D);
}

class FakeHost : public DesktopLook::Host {
 public:
  DesktopLook::Reading desktop;
  int scheduled = 0, reads = 0;
  std::vector<std::string> applied;

  void ScheduleCheck() override { ++scheduled; }
  DesktopLook::Reading Read() override {
    ++reads;
    return desktop;
  }
  // std::to_string writes six decimals, so 1.5 is recorded as "zoom 1.500000".
  void ApplyZoom(double zoom) override { applied.push_back("zoom " + std::to_string(zoom)); }
  void ApplyTheme(std::shared_ptr<const Palette> palette) override {
    // Null is tested first because GetKind() needs a palette to be called on.
    applied.push_back(palette == nullptr ? "light" : palette->GetKind() == Palette::Kind::Dark ? "dark" : "contrast");
  }
};

TEST(DesktopLook, ABurstOfChangesIsReadOnceAndAppliedOnce) {
  FakeHost host;
  DesktopLook look(host, {1.0, nullptr, "Adwaita"});
  host.desktop = {1.5, Dark(), "Adwaita"};
  // The theme's name, its dark variant and the resolution, told one by one.
  look.SettingChanged();
  look.SettingChanged();
  look.SettingChanged();
  // The first notice scheduled the check; the other two found it still due.
  EXPECT_EQ(host.scheduled, 1);
  EXPECT_EQ(host.reads, 0);
  look.Check();
  EXPECT_EQ(host.reads, 1);
  EXPECT_EQ(host.applied, (std::vector<std::string>{"zoom 1.500000", "dark"}));
  EXPECT_EQ(look.Shown().zoom, 1.5);

  // Told again with nothing changed: read, nothing done.
  look.SettingChanged();
  // The check before this cleared the pending mark, so a new notice schedules a second one.
  EXPECT_EQ(host.scheduled, 2);
  look.Check();
  // Still the two entries of the first check.
  EXPECT_EQ(host.applied.size(), 2u);
}

TEST(DesktopLook, OnlyWhatDiffersFromWhatIsShownIsApplied) {
  struct Case {
    const char* name;
    DesktopLook::Reading shown, desktop;
    std::vector<std::string> want;
  };
  // Cases that use this object on both sides compare equal by address; those that call Dark()
  // again have to be compared by value.
  const auto dark = Dark();
  for (const Case& c : {
           Case{"nothing", {1.25, dark, "Adwaita"}, {1.25, dark, "Adwaita"}, {}},
           // Another palette object of the same theme colours is no change.
           Case{"equal palette", {1.0, dark, "Adwaita"}, {1.0, Dark(), "Adwaita"}, {}},
           Case{"another dark theme", {1.0, dark, "Adwaita"}, {1.0, Dark(0xFFEEEEEE), "Adwaita"}, {"dark"}},
           Case{"back to light", {1.0, dark, "Adwaita"}, {1.0, nullptr, "Adwaita"}, {"light"}},
           Case{"high contrast", {1.0, nullptr, "Adwaita"},
                {1.0, std::make_shared<Palette>(Palette::Kind::HighContrast, 0xFF000000, 0xFFFFFFFF), "HighContrast"},
                {"contrast"}},
           Case{"text size only", {1.0, dark, "Adwaita"}, {2.0, dark, "Adwaita"}, {"zoom 2.000000"}},
           Case{"text size back", {1.75, nullptr, "Adwaita"}, {1.0, nullptr, "Adwaita"}, {"zoom 1.000000"}},
           // Its parts are drawn otherwise, in the same colours.
           Case{"another light theme", {1.0, nullptr, "Adwaita"}, {1.0, nullptr, "Arc"}, {"light"}},
           Case{"both", {1.0, nullptr, "Adwaita"}, {1.5, dark, "Adwaita-dark"}, {"zoom 1.500000", "dark"}},
       }) {
    SCOPED_TRACE(c.name);
    FakeHost host;
    DesktopLook look(host, c.shown);
    host.desktop = c.desktop;
    look.SettingChanged();
    look.Check();
    // The case "both" also fixes the order: the zoom is applied before the theme.
    EXPECT_EQ(host.applied, c.want);
  }
}

}  // namespace
}  // namespace platform::window
