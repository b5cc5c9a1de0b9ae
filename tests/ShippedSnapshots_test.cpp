// Runs on a virtual display: shipped snapshots are what the designer's own
// render of their skin shows. A sample of the shipped skins, every design in
// each orientation, is rendered afresh by the snapshot taker, as the designer
// renders a skin it imports, and compared with the picture shipped for it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "platform/testing/Sandbox.h"
#include "skins/Image.h"
#include "skins/Scheme.h"
#include "skins/SchemeDiskMapper.h"
#include "skins/SchemeSnapshotTaker.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRuntime = fs::path(VELLIARD_SOURCE_DIR) / "runtime";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class ShippedSnapshotsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sandbox_ = new platform::testing::Sandbox;
    // Preview pages go below the system temporary folder: the sandbox's.
    const char* tmp = std::getenv("TMPDIR");
    if (tmp) oldTmp_ = tmp;
    fs::create_directories(sandbox_->path() / "tmp");
    ::setenv("TMPDIR", (sandbox_->path() / "tmp").c_str(), 1);
    // A program folder like the built one: its runtime scripts, image
    // plug-in and own pictures (arrows), and room for the skins' files.
    const fs::path built = VELLIARD_BIN_DIR;
    const fs::path base = sandbox_->path() / "program";
    fs::create_directories(base / "Graphics");
    for (const char* folder : {"scripts", "extensions"}) fs::create_directory_symlink(built / folder, base / folder);
    for (const fs::directory_entry& entry : fs::directory_iterator(built / "Graphics")) {
      if (entry.is_regular_file()) fs::create_symlink(entry.path(), base / "Graphics" / entry.path().filename());
    }
    mapper_ = new SchemeDiskMapper(base.string());
    taker_ = new SchemeSnapshotTaker(*mapper_);
  }
  static void TearDownTestSuite() {
    delete taker_;
    delete mapper_;
    if (oldTmp_) {
      ::setenv("TMPDIR", oldTmp_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
    delete sandbox_;
  }

  static platform::testing::Sandbox* sandbox_;
  static std::optional<std::string> oldTmp_;
  static SchemeDiskMapper* mapper_;
  static SchemeSnapshotTaker* taker_;
};

platform::testing::Sandbox* ShippedSnapshotsTest::sandbox_ = nullptr;
std::optional<std::string> ShippedSnapshotsTest::oldTmp_;
SchemeDiskMapper* ShippedSnapshotsTest::mapper_ = nullptr;
SchemeSnapshotTaker* ShippedSnapshotsTest::taker_ = nullptr;

TEST_F(ShippedSnapshotsTest, AFreshRenderShowsWhatTheShippedSnapshotShows) {
  // Every simple design in both forms and orientations between them, every
  // bitmap design in each orientation it comes in, on palettes in turn.
  const char* const sample[] = {
      "SlateLightFlat", "AzureDarkFlatVertical", "RedLightOutlinedVertical", "TealDarkOutlined",
      "AmberLightShadow", "VioletDarkShadowVertical", "PinkLightGlowVertical", "NavyDarkGlow",
      "EmeraldLightTranslucent", "CoralDarkTranslucentVertical", "SandLightMinimalVertical", "CharcoalDarkMinimal",
      "LimeLightCompact", "MaroonDarkCompactVertical", "SkyLightClassic", "PurpleDarkClassicVertical",
      "AzureFlat", "ver_AmberFlat", "OliveGradient", "ver_PinkGradient", "NavyGlossy", "ver_SilverGlossy",
      "ForestRounded", "ver_CoralRounded", "MagentaPill", "ver_TealPill", "BrownTab", "RedUnderline",
  };
  SchemeDiskMapper shipped(kRuntime.string());
  for (const char* name : sample) {
    SCOPED_TRACE(name);
    const Scheme scheme = shipped.Load(std::string(name) + ".kvs");
    const gfx::Image fresh = taker_->TakeSnapshot(scheme);
    gfx::Image stored(16, 16);
    stored.Load(ReadAll(kRuntime / "Snapshots" / (std::string(name) + ".png")));

    // The same layout, to the pixel...
    ASSERT_EQ(fresh.GetWidth(), stored.GetWidth());
    ASSERT_EQ(fresh.GetHeight(), stored.GetHeight());
    // ...and the same colours, but where text edges are smoothed a little
    // differently: a pixel counts as different when a channel is off by
    // more than a sixth of its range.
    int different = 0;
    for (int y = 0; y < fresh.GetHeight(); ++y) {
      for (int x = 0; x < fresh.GetWidth(); ++x) {
        const std::uint32_t a = fresh.Pixels().At(x, y);
        const std::uint32_t b = stored.Pixels().At(x, y);
        for (int shift = 0; shift < 32; shift += 8) {
          if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 42) {
            ++different;
            break;
          }
        }
      }
    }
    EXPECT_LE(different, fresh.GetWidth() * fresh.GetHeight() / 100) << "pixels that differ";
  }
}

}  // namespace
