#include "platform/registry/RegistryStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"

namespace platform::registry {
namespace {

const std::vector<std::string> kKey = {"Software", "Quandor", "Test"};

Value Sz(const std::string& text) { return Value{kString, text + std::string(1, '\0')}; }

TEST(RegistryStoreTest, TypedValuesSurviveTheFileForm) {
  testing::Sandbox sandbox;
  bool created = false;
  ASSERT_EQ(CreateKey(Root::CurrentUser, kKey, created), Status::Ok);
  const std::vector<std::pair<std::string, Value>> values = {
      {"Plain", Sz("C:\\Program Files\\\"quoted\"")},
      {"", Sz("default value")},
      {"Code page \xE9", Sz("caf\xE9\ttab\x7f")},
      {"Expand", Value{kExpandString, std::string("%TEMP%\0", 7)}},
      {"Count", Value{kDword, std::string("\x01\x02\x03\x04", 4)}},
      {"NoNul", Value{kString, "abc"}},
      {"Multi", Value{kMultiString, std::string("a\0b\0\0", 5)}},
      {"Blob", Value{kBinary, std::string("\x00\xff\n", 3)}},
      {"Empty", Value{kBinary, ""}},
      {"Odd type", Value{0x12345678u, "x"}},
  };
  for (const auto& [name, value] : values) ASSERT_EQ(SetValue(Root::CurrentUser, kKey, name, value), Status::Ok);
  for (const auto& [name, value] : values) {
    SCOPED_TRACE(name);
    Value got;
    ASSERT_EQ(GetValue(Root::CurrentUser, {"SOFTWARE", "quandor", "TEST"}, name, got), Status::Ok);
    EXPECT_EQ(got.type, value.type);
    EXPECT_EQ(got.data, value.data);
  }
  Value got;
  EXPECT_EQ(GetValue(Root::CurrentUser, kKey, "Missing", got), Status::NotFound);
  EXPECT_EQ(GetValue(Root::Users, kKey, "Plain", got), Status::NotFound);
}

TEST(RegistryStoreTest, GarbledFileIsReportedAndNeverOverwritten) {
  testing::Sandbox sandbox;
  const fs::Path file = StoreFile(Root::CurrentUser);
  std::filesystem::create_directories(file.parent_path());
  for (const std::string& bytes :
       {std::string("[Software]\r\n\"a\"=sz:\"unterminated\r\n"), std::string("\"orphan\"=sz:\"x\"\n"),
        std::string("[Software]\n\"a\"=dword:123\n"), std::string("[Software]\n\"a\"=hex(3):0g\n"),
        std::string("\x00\x01\x02garbage", 10), std::string("[Soft\\\\ware]\n")}) {
    SCOPED_TRACE(bytes);
    fs::WriteFileAtomic(file, bytes);
    Value got;
    EXPECT_EQ(GetValue(Root::CurrentUser, {"Software"}, "a", got), Status::Corrupt);
    EXPECT_FALSE(KeyExists(Root::CurrentUser, {"Software"}));
    bool created = false;
    EXPECT_EQ(CreateKey(Root::CurrentUser, {"Other"}, created), Status::Corrupt);
    EXPECT_EQ(SetValue(Root::CurrentUser, {}, "b", Sz("x")), Status::Corrupt);
    std::string after;
    ASSERT_TRUE(fs::ReadFile(file, after));
    EXPECT_EQ(after, bytes);
  }
}

// A key goes with everything below it, and only that: a sibling whose name
// begins with the same letters, or sorts between the key and its children,
// stays.
TEST(RegistryStoreTest, DeleteKeyRemovesItsSubtreeOnly) {
  testing::Sandbox sandbox;
  bool created = false;
  for (const std::vector<std::string>& key : std::vector<std::vector<std::string>>{
           {"A", "Key", "Child", "Grandchild"}, {"A", "Key-sibling"}, {"A", "Keyboard"}, {"A", "Other"}}) {
    ASSERT_EQ(CreateKey(Root::CurrentUser, key, created), Status::Ok);
  }
  ASSERT_EQ(SetValue(Root::CurrentUser, {"A", "Key"}, "v", Sz("x")), Status::Ok);

  std::vector<KeyListing> listing;
  ASSERT_EQ(ListTree(Root::CurrentUser, {"a", "KEY"}, listing), Status::Ok);
  ASSERT_EQ(listing.size(), 3u);
  EXPECT_EQ(listing[0].path, "A\\Key");
  ASSERT_EQ(listing[0].values.size(), 1u);
  EXPECT_EQ(listing[0].values[0].first, "v");
  EXPECT_EQ(listing[2].path, "A\\Key\\Child\\Grandchild");

  EXPECT_EQ(DeleteKey(Root::CurrentUser, {"a", "key"}), Status::Ok);
  EXPECT_EQ(DeleteKey(Root::CurrentUser, {"A", "Key"}), Status::NotFound);
  EXPECT_EQ(DeleteKey(Root::CurrentUser, {}), Status::AccessDenied);
  ASSERT_EQ(ListTree(Root::CurrentUser, {"A"}, listing), Status::Ok);
  std::vector<std::string> paths;
  for (const KeyListing& key : listing) paths.push_back(key.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"A", "A\\Key-sibling", "A\\Keyboard", "A\\Other"}));
}

TEST(RegistryStoreTest, UnwritableMachineStoreRefusesWrites) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  testing::Sandbox sandbox;
  const fs::Path folder = StoreFile(Root::LocalMachine).parent_path();
  std::filesystem::create_directories(folder);
  ::chmod(folder.c_str(), 0555);
  bool created = false;
  EXPECT_EQ(CreateKey(Root::LocalMachine, {"Software"}, created), Status::AccessDenied);
  ::chmod(folder.c_str(), 0755);
}

// Two processes add many values to one key at the same time; the lock file
// serialises the read-modify-write cycles, so none is lost.
TEST(RegistryStoreTest, ConcurrentWritersFromTwoProcessesLoseNothing) {
  testing::Sandbox sandbox;
  bool created = false;
  ASSERT_EQ(CreateKey(Root::CurrentUser, kKey, created), Status::Ok);
  constexpr int kWrites = 60;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      int failures = 0;
      for (int i = 0; i < kWrites; ++i) {
        const std::string name = "p" + std::to_string(c) + "_" + std::to_string(i);
        if (SetValue(Root::CurrentUser, kKey, name, Sz(name)) != Status::Ok) ++failures;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < kWrites; ++i) {
      const std::string name = "p" + std::to_string(c) + "_" + std::to_string(i);
      Value got;
      ASSERT_EQ(GetValue(Root::CurrentUser, kKey, name, got), Status::Ok) << name;
      EXPECT_EQ(got.data, Sz(name).data);
    }
  }
}

}  // namespace
}  // namespace platform::registry
