/*
 * Checks the path arithmetic of RegistryKey on its own, then runs real reads and writes of keys
 * and values inside a Sandbox. The tests that touch the store each set up their own sandbox first,
 * since they count on a known starting state such as the settings key being absent. Error texts
 * are compared whole, because they carry the full path of the key or value.
 */
#include "document/RegistryKey.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/testing/Sandbox.h"

namespace {

namespace reg = platform::registry;

const char kSettings[] = "HKEY_CURRENT_USER\\Software\\Quandor\\TarnwickStudio\\Settings";

TEST(RegistryKeyTest, SplitsAndJoinsParts) {
  // The leading, doubled and trailing backslashes yield empty pieces, which are dropped, so two
  // parts remain.
  const RegistryKey key("\\HKEY_USERS\\\\Xy\\");
  EXPECT_EQ(key.GetPath(), "HKEY_USERS\\Xy");
  EXPECT_EQ(key.GetRootName(), "HKEY_USERS");
  EXPECT_EQ(key.GetSubKey(), "Xy");

  struct Case {
    int first, last;
    const char* want;
  };
  const RegistryKey abc("Xa\\Xb\\Xc");
  // With three parts, {0, -1} gives a last index of 3 - 1 - 1 = 1 and so "Xa\Xb". {-10, 99}
  // becomes -7 to 98 and is clamped to 0 to 2, the whole path.
  for (const Case& c : {Case{-2, 0, "Xb\\Xc"}, Case{0, -1, "Xa\\Xb"}, Case{2, 1, ""}, Case{0, 0, "Xa\\Xb\\Xc"},
                        Case{1, 0, "Xb\\Xc"}, Case{0, 1, "Xa"}, Case{-10, 99, "Xa\\Xb\\Xc"}}) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
    EXPECT_EQ(abc.JoinParts(c.first, c.last), c.want);
  }
  EXPECT_EQ(RegistryKey("").JoinParts(0, 0), "");
  EXPECT_EQ(RegistryKey("HKEY_USERS").GetSubKey(), "");
}

TEST(RegistryKeyTest, RootCanBeReplaced) {
  RegistryKey key("HKEY_CURRENT_USER\\Software\\Quandor");
  key.SetRootName("HKEY_LOCAL_MACHINE");
  EXPECT_EQ(key.GetPath(), "HKEY_LOCAL_MACHINE\\Software\\Quandor");
  RegistryKey empty("");
  // With no parts to replace, the root is added as the first one.
  empty.SetRootName("HKEY_USERS");
  EXPECT_EQ(empty.GetPath(), "HKEY_USERS");
}

TEST(RegistryKeyTest, RootNamesIgnoreCaseButShortFormsAreNoRoot) {
  EXPECT_EQ(RegistryKey("hkey_local_machine\\X").GetRootKey(), reg::Root::LocalMachine);
  EXPECT_FALSE(RegistryKey("HKLM\\X").GetRootKey().has_value());
}

TEST(RegistryKeyTest, StringRoundTripAndPersistence) {
  platform::testing::Sandbox sandbox;
  const RegistryKey key(kSettings);
  EXPECT_FALSE(key.Exists());
  EXPECT_EQ(key.Create(), RegistryKey::kCreatedNewKey);
  EXPECT_EQ(key.Create(), RegistryKey::kOpenedExistingKey);
  EXPECT_TRUE(key.Exists());
  // The parent key is found too, although Create was called for the leaf alone, and case does not
  // matter.
  EXPECT_TRUE(RegistryKey("HKEY_CURRENT_USER\\software\\QUANDOR").Exists());

  RegistryKey::Value(key, "ProgramPath") = "/opt/tarnwick studio";
  RegistryKey::Value(key, "Version") = "";
  // The temporary key lives until the end of the full expression, long enough for the reference
  // that Value keeps.
  EXPECT_EQ(RegistryKey::Value(RegistryKey("hkey_current_user\\SOFTWARE\\quandor\\TarnwickStudio\\Settings"),
                               "programpath")
                .GetString(),
            "/opt/tarnwick studio");
  // Empty text is stored as a single NUL, which GetString takes off again.
  EXPECT_EQ(RegistryKey::Value(key, "Version").GetString(), "");

  // Expandable strings come back unexpanded; of a multi-string only the first.
  RegistryKey::Value(key, "Expand").Set("%HOME%\\x", reg::kExpandString);
  EXPECT_EQ(RegistryKey::Value(key, "Expand").GetString(), "%HOME%\\x");
  // The length 8 is given because the literal contains NULs. Set appends one more, GetString
  // removes it and cuts at index 3.
  RegistryKey::Value(key, "Multi").Set(std::string("one\0two\0", 8), reg::kMultiString);
  EXPECT_EQ(RegistryKey::Value(key, "Multi").GetString(), "one");

  // A value stored with size 0 reads as empty text.
  reg::Value empty{reg::kString, ""};
  // This goes to the store directly, since Set would append a NUL and make the size 1.
  ASSERT_EQ(reg::SetValue(reg::Root::CurrentUser, {"Software", "Quandor", "TarnwickStudio", "Settings"}, "Zero", empty),
            reg::Status::Ok);
  EXPECT_EQ(RegistryKey::Value(key, "Zero").GetString(), "");
}

TEST(RegistryKeyTest, ErrorTextsNameTheValueOrKey) {
  platform::testing::Sandbox sandbox;
  const RegistryKey key(kSettings);
  // Returning a text when nothing is thrown turns a missing exception into a readable mismatch.
  auto message = [](auto&& f) -> std::string {
    try {
      f();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no exception";
  };

  // Missing key, missing value, unknown root.
  EXPECT_EQ(message([&] { RegistryKey::Value(key, "ProgramPath").GetString(); }),
            "Cannot get value \"HKEY_CURRENT_USER\\Software\\Quandor\\TarnwickStudio\\Settings\\ProgramPath\"");
  // The short form is no root, so the failure comes before the store is asked, and the message
  // repeats the path as given.
  EXPECT_EQ(message([&] { RegistryKey::Value(RegistryKey("HKLM\\X\\Y"), "Z").GetString(); }),
            "Cannot get value \"HKLM\\X\\Y\\Z\"");
  // An empty path adds no backslash before the value name.
  EXPECT_EQ(message([&] { RegistryKey::Value(RegistryKey(""), "Alone").GetString(); }), "Cannot get value \"Alone\"");

  // Setting creates no key.
  EXPECT_THROW(RegistryKey::Value(key, "Version") = "4.0.3", std::runtime_error);
  EXPECT_EQ(message([&] { RegistryKey::Value(key, "Version") = "4.0.3"; }),
            "Cannot set value \"HKEY_CURRENT_USER\\Software\\Quandor\\TarnwickStudio\\Settings\\Version\"");
  EXPECT_EQ(message([&] { RegistryKey("HKCU\\Software").Create(); }), "Cannot create key \"HKCU\\Software\"");

  key.Create();
  // The explicit length keeps the three zero bytes, and Set adds no NUL to this type.
  RegistryKey::Value(key, "Count").Set(std::string("\x0a\0\0\0", 4), reg::kDword);
  EXPECT_THROW(RegistryKey::Value(key, "Count").GetString(), std::invalid_argument);
  EXPECT_EQ(message([&] { RegistryKey::Value(key, "Count").GetString(); }),
            "Incompatible value type of \"HKEY_CURRENT_USER\\Software\\Quandor\\TarnwickStudio\\Settings\\Count\"");
}

TEST(RegistryKeyTest, RootAloneReadsTheRootsOwnValues) {
  platform::testing::Sandbox sandbox;
  const RegistryKey root("HKEY_CURRENT_USER");
  // A root alone has no subkey parts, so the calls act on the root key itself.
  EXPECT_TRUE(root.Exists());
  RegistryKey::Value(root, "AtRoot") = "yes";
  EXPECT_EQ(RegistryKey::Value(root, "AtRoot").GetString(), "yes");
}

TEST(RegistryKeyTest, CommonAppDataIsTheDataFolder) {
  platform::testing::Sandbox sandbox;
  const RegistryKey shell("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders");
  // The test creates nothing: the key and its value are expected as soon as the sandbox exists.
  EXPECT_TRUE(shell.Exists());
  EXPECT_EQ(RegistryKey::Value(shell, "Common AppData").GetString(), (sandbox.path() / "data").string());
}

}  // namespace
