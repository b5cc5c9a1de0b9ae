/*
 * Checks the hand-over file, the refusal of line breaks, both forms of the designer's command and
 * the order of the registry lookup. The fixture gives each of its tests a new sandbox and fake
 * host, so settings do not carry over through them. The command-line test needs neither, as its
 * functions only join strings. No test here starts a designer.
 */
#include "addin/HandOver.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "addin/AddinErrors.h"
#include "addin/PathUtilities.h"
#include "addin/testing/FakeDesigner.h"
#include "addin/testing/FakeHost.h"
#include "document/RegistryKey.h"
#include "platform/fs/Files.h"

namespace addin {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<Application> App(testing::FakeHost& host) {
  std::shared_ptr<Application> application;
  host.Application()->QueryApplication(application);
  return application;
}

std::string ReadBytes(const std::string& path) {
  std::string bytes;
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(platform::fs::ReadFile(path, bytes)) << path;
  return bytes;
}

class HandOverTest : public ::testing::Test {
 protected:
  // Declared before the host, so it is set up first and outlives it.
  testing::AddinSandbox sandbox;
  testing::FakeHost host;
};

// The hand-over file is compared byte for byte: CR LF line ends, no line
// break after the last line, the root marker literally, the temporary
// folder without its trailing separator.
TEST_F(HandOverTest, HandOverFileHasTheDesignersLayout) {
  host.webUrl = "file:///site";
  host.pageUrl = "file:///site/shop/index.htm";
  const HandOverFolder folder;
  WriteHandOverFile(App(host), folder, 12);
  std::string bytes = ReadBytes(GetHandOverFilePath(folder));
  // The hand-over folder lies directly in the temporary folder, whose path differs between
  // machines; it is replaced by %TEMP% to match the stored file.
  const std::string temp = fs::path(folder.Path()).parent_path().string();
  // The line end is part of the search, so a longer path that only begins with the temporary
  // folder is passed over.
  const std::size_t at = bytes.find(temp + "\r\n");
  ASSERT_NE(at, std::string::npos) << bytes;
  bytes.replace(at, temp.size(), "%TEMP%");
  EXPECT_EQ(bytes, ReadBytes(std::string(VELLIARD_SOURCE_DIR) + "/testdata/addin/temp.ini"));
}

TEST_F(HandOverTest, LineBreakInAFolderNameIsRefused) {
  // Written unchecked, this name would break its line after "/si" and start a new one with "te".
  host.webUrl = "/si\nte";
  host.pageUrl = "file:///si\nte/index.htm";
  const HandOverFolder folder;
  try {
    WriteHandOverFile(App(host), folder, 1);
    ADD_FAILURE() << "written";
  } catch (const AddinException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to file: " + GetHandOverFilePath(folder));
  }
}

TEST(DesignerCommandLineTest, DocumentFollowsTheEndOfTheOptionsForAnEdit) {
  struct Case {
    const char* document;
    const char* want;
    std::vector<std::string> arguments;
  };
  // An empty document stands for an insertion and yields no "--". The space in "My Menus" shows
  // the difference between the forms: quotes in the text, a plain single element in the vector.
  for (const Case& c : {Case{"", "\"/opt/v/Velliard\" --ini=\"/tmp/u/temp.ini\"", {"/opt/v/Velliard", "--ini=/tmp/u/temp.ini"}},
                        Case{"/home/u/My Menus/a.tws",
                             "\"/opt/v/Velliard\" --ini=\"/tmp/u/temp.ini\" -- \"/home/u/My Menus/a.tws\"",
                             {"/opt/v/Velliard", "--ini=/tmp/u/temp.ini", "--", "/home/u/My Menus/a.tws"}}}) {
    SCOPED_TRACE(c.document);
    EXPECT_EQ(BuildCommandLine("/opt/v/Velliard", "/tmp/u/temp.ini", c.document), c.want);
    EXPECT_EQ(BuildArguments("/opt/v/Velliard", "/tmp/u/temp.ini", c.document), c.arguments);
  }
}

TEST_F(HandOverTest, DesignerIsFoundForTheUserThenForTheMachine) {
  EXPECT_EQ(GetPlugInProgramPath(kFrontPage), "");
  RegistryKey machine("HKEY_LOCAL_MACHINE\\Software\\Quandor\\Tarnwick\\Plugin\\FrontPage");
  machine.Create();
  RegistryKey::Value(machine, "ProgramPath") = "/opt/machine/Velliard";
  EXPECT_EQ(GetPlugInProgramPath(kFrontPage), "/opt/machine/Velliard");
  // The machine's key for one host must not answer for another.
  EXPECT_EQ(GetPlugInProgramPath(kDreamweaver), "");
  // The machine's key still exists at this point, so the next check proves that the user's key
  // wins and not merely that it is found.
  testing::RegisterDesigner("/home/u/Velliard");
  EXPECT_EQ(GetPlugInProgramPath(kFrontPage), "/home/u/Velliard");
}

}  // namespace
}  // namespace addin
