#include "generator/SiteFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "generator/GenerationLog.h"
#include "generator/MenuSounds.h"
#include "generator/OutputContext.h"
#include "generator/OutputCreator.h"
#include "platform/fs/Files.h"
#include "platform/testing/Fifo.h"
#include "platform/testing/Sandbox.h"

namespace {

namespace fs = std::filesystem;
using OutputCreator::PictureFormat;

// A 1x1 GIF and a 1x1 grey PNG.
const std::string kGif(
    "GIF89a\x01\0\x01\0\x80\0\0\xFF\xFF\xFF\0\0\0!\xF9\x04\x01\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02" "D\x01\0;", 43);
const std::string kPng(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x00\x00"
    "\x00\x00\x3A\x7E\x9B\x55\x00\x00\x00\x0A\x49\x44\x41\x54\x78\x9C\x63\x60\x00\x00\x00\x02\x00\x01\x48\xAF\xA4"
    "\x71\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
    67);

TEST(SiteFilesTest, PicturesAreKnownByTheirFirstBytes) {
  struct Case {
    std::string bytes;
    const char* format;
  };
  for (const Case& c : {Case{kGif, "GIF"}, Case{"GIF87a\x01\0", "GIF"}, Case{"GIF90a", ""}, Case{kPng, "PNG"},
                        Case{"\x89PNG\r\n", ""},  // cut short
                        Case{"\xFF\xD8\xFF\xE0\0\x10JFIF", "JPEG"},
                        Case{std::string("RIFF\x1A\0\0\0WEBPVP8L", 16), "WebP"},
                        Case{std::string("RIFF\x24\0\0\0WAVEfmt ", 16), ""},
                        Case{std::string("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18), "BMP"},
                        Case{"BMW 320i, for sale, asking price...", ""},
                        Case{std::string("\0\0\x01\0\x01\0\x10\x10\0\0\x01\0\x20\0\x68\x04\0\0\x16\0\0\0", 22), "ICO"},
                        Case{std::string("\0\0\x01\0\0\0", 6), ""},  // no entry
                        Case{"<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>", ""},
                        Case{"<!DOCTYPE html><script>", ""}, Case{"root:x:0:0:root:/root:/bin/bash\n", ""},
                        Case{"-----BEGIN OPENSSH PRIVATE KEY-----", ""}, Case{"", ""}}) {
    SCOPED_TRACE(c.bytes.substr(0, 8));
    EXPECT_EQ(PictureFormat(c.bytes), c.format);
  }
}

// The icons a document names go onto the site: only a regular file with a
// picture's name and content is copied, under a name with its extension;
// anything else is refused with the option's name, and the run counts as
// failed.
TEST(SiteFilesTest, OnlyAPictureIsCopiedIntoTheSite) {
  platform::testing::Sandbox sandbox;
  const fs::path in = sandbox.path() / "in";
  const fs::path out = sandbox.path() / "out";
  fs::create_directories(in);
  platform::fs::WriteFileAtomic(in / "home.gif", kGif);
  platform::fs::WriteFileAtomic(in / "next.png", kPng);
  platform::fs::WriteFileAtomic(in / "notes.txt", "my private notes\n");
  platform::fs::WriteFileAtomic(in / "id_rsa.png", "-----BEGIN OPENSSH PRIVATE KEY-----\n");
  platform::fs::WriteFileAtomic(in / "page.html", kGif + "<script>alert(1)</script>");
  platform::fs::WriteFileAtomic(in / "logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><script/></svg>");
  fs::create_symlink(in / "home.gif", in / "link.gif");
  const platform::testing::UnwrittenFifo fifo(in / "pipe.gif");
  {
    std::ofstream big(in / "big.png");
    big << kPng;
  }
  // Sparse: its size alone is over the limit.
  fs::resize_file(in / "big.png", OutputCreator::kMaxPictureBytes + 1);

  using OutputCreator::ItemIcon;
  struct Case {
    std::string path;
    ItemIcon icon;
    const char* reason;  // nullptr: copied
    const std::string* bytes = nullptr;
  };
  const std::string dir = in.string();
  for (const Case& c : {Case{dir + "/home.gif", ItemIcon::Left, nullptr, &kGif},
                        Case{dir + "/NEXT.PNG", ItemIcon::Right, nullptr, &kPng},
                        Case{"/etc/passwd", ItemIcon::Left, "is not named as a picture file"},
                        Case{dir + "/notes.txt", ItemIcon::Right, "is not named as a picture file"},
                        Case{dir + "/id_rsa.png", ItemIcon::Left, "is not a picture (GIF, PNG, JPEG"},
                        Case{dir + "/page.html", ItemIcon::Left, "is not named as a picture file"},
                        Case{dir + "/logo.svg", ItemIcon::Right, "is not named as a picture file"},
                        Case{dir + "/link.gif", ItemIcon::Left, "a symbolic link, not followed"},
                        Case{dir + "/pipe.gif", ItemIcon::Left, "not a regular file"},
                        Case{dir + "/big.png", ItemIcon::Left, "the file is too large"},
                        Case{dir + "/none.gif", ItemIcon::Right, "No such file or directory"}}) {
    SCOPED_TRACE(c.path);
    fs::remove_all(out);
    fs::create_directories(out);
    RecordingGenerationLog log;
    ScopedGenerationLog attach(log);
    OutputContext context;
    context.fileMap.prefix = "index_m1_";
    const std::string option = OutputCreator::ItemIconOption(c.icon);
    const std::string name = OutputCreator::AddSiteFile(context, OutputCreator::kPictureFile, option, c.path);
    OutputCreator::CopyReferencedFiles(context, out.string());
    std::string copied;
    const bool wasCopied = platform::fs::ReadFile(out / name, copied);
    if (c.reason == nullptr) {
      EXPECT_TRUE(wasCopied);
      EXPECT_EQ(copied, *c.bytes);
      EXPECT_EQ(fs::path(name).extension(), fs::path(c.path).extension());
      EXPECT_FALSE(context.writeError);
      EXPECT_TRUE(log.Lines().empty());
    } else {
      EXPECT_FALSE(wasCopied);
      EXPECT_TRUE(fs::is_empty(out));
      EXPECT_TRUE(context.writeError);
      ASSERT_EQ(log.Lines().size(), 1u);
      const std::string line = log.Lines().front();
      EXPECT_EQ(line.rfind("Error: the picture of the option \"" + option + "\" is not copied into the site: ", 0),
                0u)
          << line;
      EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    }
  }
}

// A file named both as an icon and as a sound must be both to be copied;
// one that a writer put in the file map without saying what it is, is
// taken for a picture.
TEST(SiteFilesTest, AFileIsCheckedAsEveryKindItIsNamedAs) {
  platform::testing::Sandbox sandbox;
  platform::fs::WriteFileAtomic(sandbox.path() / "home.gif", kGif);
  platform::fs::WriteFileAtomic(sandbox.path() / "notes.gif", "my private notes\n");
  const std::string gif = (sandbox.path() / "home.gif").string();
  const std::string notes = (sandbox.path() / "notes.gif").string();
  RecordingGenerationLog log;
  ScopedGenerationLog attach(log);
  OutputContext context;
  OutputCreator::AddSiteFile(context, OutputCreator::kPictureFile, "Main (left) Icon", gif);
  OutputCreator::AddMenuSound(context, "Item click sound", gif);
  context.fileMap.Add(notes);
  OutputCreator::CopyReferencedFiles(context, (sandbox.path() / "out").string());
  EXPECT_TRUE(context.writeError);
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].rfind("Error: the sound of the option \"Item click sound\" is not copied into the site: \"" +
                                     gif + "\" is not named as a sound file",
                                 0),
            0u)
      << log.Lines()[0];
  const std::string untold = "Error: the picture is not copied into the site: \"" + notes + "\" is not a picture";
  EXPECT_EQ(log.Lines()[1].rfind(untold, 0), 0u)
      << log.Lines()[1];
  EXPECT_FALSE(fs::exists(sandbox.path() / "out"));
}

}  // namespace
