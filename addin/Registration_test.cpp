#include "addin/Registration.h"

#include <gtest/gtest.h>

#include "addin/ComServer.h"
#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"

namespace addin {
namespace {

namespace reg = platform::registry;

const std::vector<std::string> kKey = {"Software", "Quandor", "Flags"};

// A flag is a DWORD: a value of another size reads 0, whatever its bytes.
TEST(WelcomeFlagTest, OnlyFourBytesCountAndTheKeyIsNeverMade) {
  platform::testing::Sandbox sandbox;
  EXPECT_EQ(ReadUserDword("Software\\Quandor\\Flags", "F"), 0u);
  EXPECT_FALSE(WriteUserDword("Software\\Quandor\\Flags", "F", 1));
  EXPECT_FALSE(reg::KeyExists(reg::Root::CurrentUser, kKey));

  bool created = false;
  ASSERT_EQ(reg::CreateKey(reg::Root::CurrentUser, kKey, created), reg::Status::Ok);
  struct Case {
    std::uint32_t type;
    std::string data;
    std::uint32_t want;
  };
  for (const Case& c : {Case{reg::kDword, std::string("\x01\x00\x00\x00", 4), 1},
                        Case{reg::kDword, std::string("\x02\x01\x00\x00", 4), 0x102},
                        Case{reg::kBinary, std::string("\x01\x00", 2), 0},
                        Case{reg::kBinary, std::string("\x01\x00\x00\x00\x00", 5), 0}}) {
    ASSERT_EQ(reg::SetValue(reg::Root::CurrentUser, kKey, "F", reg::Value{c.type, c.data}), reg::Status::Ok);
    EXPECT_EQ(ReadUserDword("Software\\Quandor\\Flags", "F"), c.want);
  }
  EXPECT_TRUE(WriteUserDword("Software\\Quandor\\Flags", "F", 0x01020304));
  reg::Value value;
  ASSERT_EQ(reg::GetValue(reg::Root::CurrentUser, kKey, "F", value), reg::Status::Ok);
  EXPECT_EQ(value.type, reg::kDword);
  EXPECT_EQ(value.data, std::string("\x04\x03\x02\x01", 4));
}

// A registration that cannot keep what it writes reports the failure and
// stops there; a damaged store is set aside and the registration goes on.
TEST(RegistrationTest, FailureToWriteIsReported) {
  platform::testing::Sandbox sandbox;
  const std::filesystem::path store = reg::StoreFile(reg::Root::ClassesRoot);
  std::filesystem::create_directories(store.parent_path());
  platform::fs::WriteFileAtomic(store, "not a registry file\n");
  EXPECT_FALSE(Failed(RegisterServer("/opt/Skellbridge.so")));
  EXPECT_TRUE(reg::KeyExists(reg::Root::ClassesRoot, {"Tarnwick.Addin"}));
  reg::TakeNotices();

  // A file where the store's folder must be.
  platform::testing::Sandbox blocked;
  platform::fs::WriteFileAtomic(reg::StoreFile(reg::Root::ClassesRoot).parent_path(), "in the way");
  EXPECT_TRUE(Failed(RegisterServer("/opt/Skellbridge.so")));
  EXPECT_FALSE(reg::KeyExists(reg::Root::CurrentUser,
                              {"Software", "Microsoft", "Office", "FrontPage", "Addins", "Tarnwick.Addin"}));
  EXPECT_TRUE(Failed(UnregisterServer()));
}

}  // namespace
}  // namespace addin
