#include "generator/MenuSounds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "generator/GenerationLog.h"
#include "generator/OutputCreator.h"
#include "platform/fs/Files.h"
#include "platform/testing/Fifo.h"
#include "platform/testing/Sandbox.h"

namespace {

namespace fs = std::filesystem;
using OutputCreator::SoundFormat;

// The smallest WAV: a RIFF header with a format chunk and no samples.
std::string Wav() {
  std::string w("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\0\0\0\0", 44);
  return w;
}

TEST(MenuSoundsTest, SoundsAreKnownByTheirFirstBytes) {
  struct Case {
    std::string bytes;
    const char* format;
  };
  for (const Case& c : {Case{Wav(), "WAV"}, Case{std::string("RIFF\0\0\0\0AVI LIST", 16), ""},
                        Case{std::string("RIFF\0\0\0\0RMIDdata", 16), "MIDI"}, Case{"MThd\0\0\0\x06", "MIDI"},
                        Case{"ID3\x04\0\0", "MP3"}, Case{"\xFF\xFB\x90\x64", "MP3"},
                        Case{"\xFF\xFB\xF0\x64", ""},  // a reserved bit rate
                        Case{"\xFF\xFF\xFF\xFF", ""}, Case{"OggS\0\x02", "Ogg"},
                        Case{std::string("FORM\0\0\0\x1e" "AIFFCOMM", 16), "AIFF"}, Case{".snd\0\0\0\x18", "AU"},
                        Case{"fLaC\0\0\0\x22", "FLAC"}, Case{"\x1A\x45\xDF\xA3\x9F", "WebM"},
                        Case{std::string("\0\0\0\x20" "ftypM4A ", 12), "M4A"}, Case{"\xFF\xF1\x50\x80\x02\x1F\xFC", "AAC"},
                        Case{"root:x:0:0:root:/root:/bin/bash\n", ""}, Case{"-----BEGIN OPENSSH PRIVATE KEY-----", ""},
                        Case{"\x89PNG\r\n\x1a\n", ""}, Case{"", ""}, Case{"RIF", ""}}) {
    SCOPED_TRACE(c.bytes.substr(0, 8));
    EXPECT_EQ(SoundFormat(c.bytes), c.format);
  }
}

// A document's sound options name files that go onto the site: only a
// regular file with a sound's name and content is copied, under a name with
// its extension; anything else is refused with the option's name, and the
// run counts as failed.
TEST(MenuSoundsTest, OnlyASoundIsCopiedIntoTheSite) {
  platform::testing::Sandbox sandbox;
  const fs::path in = sandbox.path() / "in";
  const fs::path out = sandbox.path() / "out";
  fs::create_directories(in);
  fs::create_directories(out);
  platform::fs::WriteFileAtomic(in / "hover.wav", Wav());
  platform::fs::WriteFileAtomic(in / "id_rsa.wav", "-----BEGIN OPENSSH PRIVATE KEY-----\n");
  platform::fs::WriteFileAtomic(in / "page.html", Wav() + "<script>alert(1)</script>");
  fs::create_symlink(in / "hover.wav", in / "link.wav");
  const platform::testing::UnwrittenFifo fifo(in / "pipe.wav");
  {
    // Sparse: its size alone is over the limit.
    std::ofstream big(in / "big.wav");
  }
  fs::resize_file(in / "big.wav", OutputCreator::kMaxSoundBytes + 1);

  struct Case {
    std::string path;
    const char* reason;  // nullptr: copied
    bool iconFirst = false;
  };
  const std::string dir = in.string();
  for (const Case& c : {Case{dir + "/hover.wav", nullptr}, Case{dir + "/HOVER.WAV", nullptr},
                        Case{"/etc/passwd", "is not named as a sound file"},
                        Case{dir + "/id_rsa.wav", "is not a sound (WAV, MP3"},
                        Case{dir + "/page.html", "is not named as a sound file"},
                        Case{dir + "/link.wav", "a symbolic link, not followed"},
                        Case{dir + "/pipe.wav", "not a regular file"}, Case{dir + "/big.wav", "the file is too large"},
                        Case{dir + "/../in/none.wav", "No such file or directory"},
                        // Named by an icon first, a file is still checked as the sound it also is.
                        Case{dir + "/id_rsa.wav", "is not a sound", true}}) {
    SCOPED_TRACE(c.path);
    fs::remove_all(out);
    fs::create_directories(out);
    RecordingGenerationLog log;
    ScopedGenerationLog attach(log);
    OutputContext context;
    context.fileMap.prefix = "index_m1_";
    if (c.iconFirst) context.fileMap.Add(c.path);
    const std::string name = OutputCreator::AddMenuSound(context, "Popup open sound", c.path);
    OutputCreator::CopyReferencedFiles(context, out.string());
    std::string copied;
    const bool wasCopied = platform::fs::ReadFile(out / name, copied);
    if (c.reason == nullptr) {
      EXPECT_TRUE(wasCopied);
      EXPECT_EQ(copied, Wav());
      EXPECT_EQ(fs::path(name).extension(), fs::path(c.path).extension());
      EXPECT_FALSE(context.writeError);
      EXPECT_TRUE(log.Lines().empty());
    } else {
      EXPECT_FALSE(wasCopied);
      EXPECT_TRUE(fs::is_empty(out));
      EXPECT_TRUE(context.writeError);
      ASSERT_EQ(log.Lines().size(), 1u);
      const std::string line = log.Lines().front();
      EXPECT_EQ(line.rfind("Error: the sound of the option \"Popup open sound\" is not copied into the site: ", 0), 0u)
          << line;
      EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    }
  }
}

}  // namespace
