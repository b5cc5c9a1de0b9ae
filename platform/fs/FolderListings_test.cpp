#include "platform/fs/FolderListings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"

namespace platform::fs {
namespace {

namespace stdfs = std::filesystem;
using std::chrono::system_clock;

// Kept listings must never hide a change: each step changes the folder and
// then looks a name up in listings that keep every listing (their clock runs
// an hour ahead, so every folder looks settled). The pause lets the coarse
// clock of file times move on, as the settling time does in real use.
TEST(FolderListingsTest, KeptListingsSeeEveryChangeOfTheFolder) {
  testing::Sandbox sandbox;
  const Path folder = sandbox.path() / "Graphics";
  stdfs::create_directories(folder);
  ASSERT_TRUE(WriteTextFile(folder / "Blue.GIF", ""));
  FolderListings listings([] { return system_clock::now() + std::chrono::hours(1); });
  const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
  settle();

  struct Step {
    const char* what;
    std::function<void()> change;
    const char* name;
    std::optional<std::string> want;
  };
  const Step steps[] = {
      {"another case", [] {}, "blue.gif", "Blue.GIF"},
      {"missing", [] {}, "red.gif", std::nullopt},
      {"added", [&] { ASSERT_TRUE(WriteTextFile(folder / "RED.gif", "")); }, "red.gif", "RED.gif"},
      {"renamed", [&] { stdfs::rename(folder / "Blue.GIF", folder / "b.gif"); }, "blue.gif", std::nullopt},
      {"removed", [&] { stdfs::remove(folder / "RED.gif"); }, "Red.Gif", std::nullopt},
      {"folder replaced",
       [&] {
         stdfs::rename(folder, sandbox.path() / "old");
         stdfs::create_directories(folder);
         ASSERT_TRUE(WriteTextFile(folder / "blue.gif", ""));
       },
       "BLUE.GIF", "blue.gif"},
      {"folder gone", [&] { stdfs::remove_all(folder); }, "blue.gif", std::nullopt},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Listed before the change, so that a kept listing would answer.
    listings.Find(folder, step.name);
    step.change();
    settle();
    EXPECT_EQ(listings.Find(folder, step.name), step.want);
  }
}

// A folder listed once is not listed again while it stays as it was, but
// only once it has been left alone for a while: a folder changed just now
// could change again within the same tick of its file system's clock.
TEST(FolderListingsTest, OnlySettledFoldersAreListedOnce) {
  testing::Sandbox sandbox;
  const Path folder = sandbox.path() / "Graphics";
  stdfs::create_directories(folder);
  ASSERT_TRUE(WriteTextFile(folder / "a.gif", ""));

  FolderListings now;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(now.Find(folder, "A.GIF"), "a.gif");
  EXPECT_EQ(now.listingsMade(), 3u);

  FolderListings later([] { return system_clock::now() + FolderListings::kSettled + std::chrono::seconds(2); });
  for (int i = 0; i < 3; ++i) EXPECT_EQ(later.Find(folder, "A.GIF"), "a.gif");
  EXPECT_EQ(later.Find(folder, "b.gif"), std::nullopt);
  EXPECT_EQ(later.listingsMade(), 1u);
  // Not a folder: nothing to list.
  EXPECT_EQ(later.Find(folder / "a.gif", "x"), std::nullopt);
  EXPECT_EQ(later.listingsMade(), 1u);

  // A folder with more names than may be kept is listed on each look-up,
  // and still answers as a whole listing does.
  ASSERT_TRUE(WriteTextFile(folder / "B.gif", ""));
  ASSERT_TRUE(WriteTextFile(folder / "c.gif", ""));
  FolderListings small([] { return system_clock::now() + FolderListings::kSettled + std::chrono::seconds(2); }, 2);
  const std::pair<const char*, const char*> cases[] = {{"A.GIF", "a.gif"}, {"b.GIF", "B.gif"}, {"C.gif", "c.gif"}};
  for (const auto& [name, want] : cases) EXPECT_EQ(small.Find(folder, name), want);
  EXPECT_EQ(small.Find(folder, "d.gif"), std::nullopt);
  EXPECT_EQ(small.listingsMade(), 4u);
}

}  // namespace
}  // namespace platform::fs
