// Test fixtures for the option pages: a headless window system with a
// top-level window, a sandbox for the settings, message boxes and dialogs
// that answer from a script, and pictures written into a program folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"
#include "platform/ui/UiService.h"
#include "platform/window/WindowTestSupport.h"
#include "platform/window/dialogs/ScriptedDialogs.h"
#include "skins/Image.h"

namespace pagetest {

namespace pw = platform::window;

// A PNG picture of `width` x `height` at `path`, whatever its extension
// says: pictures are known by their bytes.
inline void WritePicture(const std::filesystem::path& path, int width, int height) {
  std::filesystem::create_directories(path.parent_path());
  gfx::Image image(width, height);
  std::string bytes;
  image.Save(bytes, "image/png");
  platform::fs::WriteFileAtomic(path, bytes);
}

class PageTest : public pw::testing::HeadlessTest {
 protected:
  PageTest() : scopedUi_(ui) {
    EXPECT_TRUE(top.Make(nullptr, {100, 100, 700, 700}, pw::style::kPopup | pw::style::kVisible, "top",
                         pw::Colour::Rgb(255, 255, 255)));
  }

  // The program folder whose "Graphics" holds the pictures.
  std::filesystem::path Program() const { return sandbox.path() / "program"; }
  std::filesystem::path Graphics() const { return Program() / "Graphics"; }

  platform::testing::Sandbox sandbox;
  platform::ui::ScriptedUi ui;
  pw::desktop::ScriptedDialogs dialogs;
  pw::testing::Probe top;

 private:
  platform::ui::ScopedUi scopedUi_;
};

}  // namespace pagetest
