/*
 * Records program folders in the registry and checks how the environment judges and replaces them.
 * The instance is shared by the tests but keeps no values of its own: it looks the recorded path
 * up at each call, so a new record takes effect at once.
 */
#include "skins/OldTwsEnvironment.h"

#include <gtest/gtest.h>

#include "document/RegistryKey.h"
#include "platform/testing/Sandbox.h"

namespace {

namespace fs = std::filesystem;

const char kKey[] = "HKEY_CURRENT_USER\\Software\\Quandor\\TarnwickStudio\\Settings";

class OldTwsEnvironmentTest : public ::testing::Test {
 protected:
  // Writes the path without creating the folder, so a test can record one that does not exist.
  static void Record(const std::string& path) {
    const RegistryKey key(kKey);
    key.Create();
    RegistryKey::Value(key, "ProgramPath") = path;
  }
  static std::string Value(const char* name) { return RegistryKey::Value(RegistryKey(kKey), name).GetString(); }

  platform::testing::Sandbox sandbox;
  const OldTwsEnvironment& env = OldTwsEnvironment::Instance();
  const fs::path legacy = sandbox.path() / "data" / "Quandor" / "Tarnwick" / "Legacy";
};

TEST_F(OldTwsEnvironmentTest, WithoutAnInstallationTheLegacyFolderIsSetUp) {
  EXPECT_FALSE(env.IsPresent());
  try {
    env.GetProgramPath();
    ADD_FAILURE() << "no exception";
  } catch (const OldTwsEnvironment::Exception& e) {
    const std::string text = e.what();
    // The first line is the exception's own text, the second the registry's failure. "Cannot get
    // value " is 17 characters long; what follows it is not compared.
    EXPECT_EQ(text.substr(0, text.find('\n')), "TwsSettings: unable to read Tarnwick Studio program path");
    EXPECT_EQ(text.substr(text.find('\n') + 1, 17), "Cannot get value ");
  }
  try {
    env.RequireInstallation();
    ADD_FAILURE() << "no exception";
  } catch (const OldTwsEnvironment::Exception& e) {
    EXPECT_STREQ(e.what(), "TwsSettings: unable to locate Tarnwick Studio installation");
  }

  env.SetUpLegacy();
  EXPECT_TRUE(fs::is_directory(legacy / "Schemes"));
  EXPECT_TRUE(fs::is_directory(legacy / "Graphics"));
  EXPECT_EQ(env.GetLegacyFolder(), legacy.string());
  EXPECT_EQ(env.GetProgramPath(), legacy.string());
  EXPECT_EQ(Value("Version"), "4.0.3");
  EXPECT_TRUE(env.IsPresent());
  EXPECT_TRUE(env.IsLegacy());
  EXPECT_TRUE(env.RequireInstallation());
}

TEST_F(OldTwsEnvironmentTest, AGoneInstallationIsReplacedAndAPresentOneKept) {
  // A recorded path whose folder is missing counts as no installation, so the legacy folder takes
  // its place.
  Record((sandbox.path() / "deleted").string());
  env.SetUpLegacy();
  EXPECT_EQ(env.GetProgramPath(), legacy.string());

  const fs::path older = sandbox.path() / "Tarnwick Studio";
  fs::create_directories(older);
  // The closing slash must come back unchanged, which shows that SetUpLegacy did not write the
  // value again.
  Record(older.string() + "/");
  env.SetUpLegacy();
  EXPECT_EQ(env.GetProgramPath(), older.string() + "/");
  EXPECT_FALSE(env.IsLegacy());

  // The comparison ignores a closing slash, so this still names the legacy folder.
  Record(legacy.string() + "/");
  EXPECT_TRUE(env.IsLegacy());
}

}  // namespace
