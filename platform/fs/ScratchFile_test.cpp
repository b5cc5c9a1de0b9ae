#include "platform/fs/ScratchFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <string>

#include "platform/testing/FullDisk.h"
#include "platform/testing/Sandbox.h"

namespace platform::fs {
namespace {

// What goes in comes back from any offset, across the pieces it was written
// in, and the folder never shows a name for it.
TEST(ScratchFileTest, BytesComeBackFromAnyOffsetAndNoNameShows) {
  testing::Sandbox sandbox;
  const Path folder = sandbox.path() / "work";
  std::filesystem::create_directory(folder);
  std::string want;
  {
    ScratchFile file(folder);
    for (int i = 0; want.size() < 3000000; ++i) {
      const std::string piece(static_cast<std::size_t>(i * 7919 % 70000), static_cast<char>('a' + i % 26));
      ASSERT_TRUE(file.Append(piece));
      want += piece;
    }
    ASSERT_TRUE(file.Append(std::string("\0\xff\n", 3)));
    want += std::string("\0\xff\n", 3);
    EXPECT_EQ(file.size(), want.size());
    EXPECT_FALSE(file.failed());
    EXPECT_TRUE(std::filesystem::is_empty(folder));

    struct Case {
      std::uint64_t offset;
      std::size_t count;
      std::size_t got;
    };
    const std::size_t n = want.size();
    for (const Case& c : {Case{0, 10, 10}, Case{1234567, 1 << 20, 1 << 20}, Case{n - 5, 100, 5}, Case{n, 10, 0},
                          Case{n + 10, 10, 0}}) {
      SCOPED_TRACE(c.offset);
      std::string got(c.count, '?');
      ASSERT_EQ(file.ReadAt(c.offset, got.data(), got.size()), c.got);
      EXPECT_TRUE(got.compare(0, c.got, want, static_cast<std::size_t>(std::min<std::uint64_t>(c.offset, n)), c.got) == 0);
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// A write the file system refuses fails with the reason, and so does every
// later one, so that nothing after a gap is ever taken for whole.
TEST(ScratchFileTest, AFailedWriteIsToldAndStays) {
  testing::Sandbox sandbox;
  const int status = testing::InChildWithFileSizeLimit(1 << 20, [&] {
    ::signal(SIGXFSZ, SIG_IGN);
    int code = 0;
    try {
      ScratchFile file(sandbox.path());
      if (!file.Append(std::string(1000, 'a')) || file.failed()) code |= 1;
      if (file.Append(std::string(2 << 20, 'b')) || !file.failed()) code |= 2;
      if (file.reason() != "File too large") code |= 4;
      if (file.Append("c")) code |= 8;
    } catch (...) {
      code |= 16;
    }
    return code;
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(ScratchFileTest, AFolderThatTakesNoFileIsAnError) {
  testing::Sandbox sandbox;
  EXPECT_THROW(ScratchFile{sandbox.path() / "missing"}, Error);
}

}  // namespace
}  // namespace platform::fs
