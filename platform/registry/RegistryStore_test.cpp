/*
 * Checks the file-backed store through its public functions and, where the file itself matters,
 * through the bytes on disk. Each test makes a Sandbox before it first asks for a store path, then
 * creates keys, writes values and reads them back. The failure tests prepare a garbled file or an
 * unwritable folder first and compare status codes, notices and file contents. Notices are shared
 * by the whole process, so those tests drain them before the step that should produce one.
 */
#include "platform/registry/RegistryStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"

namespace platform::registry {
namespace {

// SetValue writes into an existing key only, so tests that write below this path create it first.
const std::vector<std::string> kKey = {"Software", "Quandor", "Test"};

// Builds string data with the terminating NUL counted in its size: Sz("x") holds two bytes.
// Appending the literal "\0" instead would add nothing, because it reads as an empty C string.
Value Sz(const std::string& text) { return Value{kString, text + std::string(1, '\0')}; }

// Writes values that are awkward for a text file and expects type and bytes back unchanged:
// quotes, backslashes, control characters, bytes above 127, an empty name, empty data and a type
// number outside the enum. "NoNul" must come back as three bytes, without a terminator added.
TEST(RegistryStoreTest, TypedValuesSurviveTheFileForm) {
  testing::Sandbox sandbox;
  bool created = false;
  ASSERT_EQ(CreateKey(Root::CurrentUser, kKey, created), Status::Ok);
  // Data with zero bytes is given an explicit length, since the constructor would otherwise stop
  // at the first NUL: "%TEMP%" and its terminator make 7, and a, NUL, b, NUL, NUL make 5.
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
    // The key was created as Software, Quandor, Test; reading it in other spellings proves that
    // key lookup ignores case.
    ASSERT_EQ(GetValue(Root::CurrentUser, {"SOFTWARE", "quandor", "TEST"}, name, got), Status::Ok);
    EXPECT_EQ(got.type, value.type);
    EXPECT_EQ(got.data, value.data);
  }
  Value got;
  EXPECT_EQ(GetValue(Root::CurrentUser, kKey, "Missing", got), Status::NotFound);
  // The same path below another root must not see the value: roots do not share keys.
  EXPECT_EQ(GetValue(Root::Users, kKey, "Plain", got), Status::NotFound);
}

// A garbled file of the user's own never stops a run: it is kept aside,
// byte for byte, the root starts empty and works, and the run is told once.
// The machine-wide root is only reported, never moved.
TEST(RegistryStoreTest, GarbledUserFileIsSetAsideAndTheRootStartsAfresh) {
  testing::Sandbox sandbox;
  const fs::Path file = StoreFile(Root::CurrentUser);
  const fs::Path machine = StoreFile(Root::LocalMachine);
  std::filesystem::create_directories(file.parent_path());
  // Drops notices left by earlier tests, so that the count of one below belongs to this case
  // alone.
  TakeNotices();
  // Each text breaks the form in one way, among them a missing closing quote, a value before any
  // key line, a dword of three digits, a hex byte with the digit g, and a key path with an empty
  // part.
  for (const std::string& bytes :
       {std::string("[Software]\r\n\"a\"=sz:\"unterminated\r\n"), std::string("\"orphan\"=sz:\"x\"\n"),
        std::string("[Software]\n\"a\"=dword:123\n"), std::string("[Software]\n\"a\"=hex(3):0g\n"),
        std::string("\x00\x01\x02garbage", 10), std::string("[Soft\\\\ware]\n")}) {
    SCOPED_TRACE(bytes);
    // Files set aside for the previous text must go, because the check below expects each such
    // file it can read to be named in the current notice.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
      std::filesystem::remove(entry.path());
    }
    fs::WriteFileAtomic(file, bytes);
    fs::WriteFileAtomic(machine, bytes);
    Value got;
    EXPECT_EQ(GetValue(Root::CurrentUser, {"Software"}, "a", got), Status::NotFound);
    const std::vector<std::string> notices = TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    // rfind with position 0 tests for a prefix; the name after it contains a time and cannot be
    // compared literally.
    EXPECT_EQ(notices[0].rfind("The settings file \"" + file.string() + "\" is damaged. It was kept as \"", 0), 0u)
        << notices[0];
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
      std::string aside;
      if (entry.path().filename().string().rfind(file.filename().string() + ".damaged-", 0) == 0 &&
          fs::ReadFile(entry.path(), aside)) {
        kept += aside == bytes ? 1 : 0;
        EXPECT_NE(notices[0].find(entry.path().string()), std::string::npos);
      }
    }
    EXPECT_EQ(kept, 1);
    // An empty path addresses the root itself, which takes values without a CreateKey. The write
    // also shows that the fresh root goes to its file again, not to memory.
    ASSERT_EQ(SetValue(Root::CurrentUser, {}, "b", Sz("x")), Status::Ok);
    ASSERT_EQ(GetValue(Root::CurrentUser, {}, "b", got), Status::Ok);
    EXPECT_EQ(got.data, Sz("x").data);
    EXPECT_FALSE(RunsFromMemory(Root::CurrentUser));
    EXPECT_TRUE(EnsureWritable(Root::CurrentUser));
    EXPECT_TRUE(TakeNotices().empty());

    EXPECT_EQ(GetValue(Root::LocalMachine, {"Software"}, "a", got), Status::Corrupt);
    bool created = false;
    EXPECT_EQ(CreateKey(Root::LocalMachine, {"Other"}, created), Status::Corrupt);
    std::string after;
    ASSERT_TRUE(fs::ReadFile(machine, after));
    EXPECT_EQ(after, bytes);
  }
}

// A settings folder that cannot be written (read-only, or a file in the way)
// gives a run on what could be read: writes succeed for the run, the file is
// left as it was, and the run is told once.
TEST(RegistryStoreTest, UnwritableUserStoreRunsFromMemory) {
  struct Case {
    const char* what;
    bool fileInTheWay;
  };
  for (const Case& c : {Case{"read-only folder", false}, Case{"a file in the folder's place", true}}) {
    SCOPED_TRACE(c.what);
    // The case with a file in the way still runs for the superuser: a path through a regular file
    // fails whatever the permissions.
    if (!c.fileInTheWay && ::geteuid() == 0) continue;  // permissions do not bind the superuser
    testing::Sandbox sandbox;
    const fs::Path file = StoreFile(Root::CurrentUser);
    const fs::Path folder = file.parent_path();
    std::string before;
    if (c.fileInTheWay) {
      ASSERT_TRUE(fs::WriteTextFile(folder, "not a folder"));
    } else {
      // The file is written before the folder loses its write permission. Mode 0555 still lets it
      // be read, but no temporary or lock file can be created beside it.
      std::filesystem::create_directories(folder);
      before = "[Software]\r\n\"kept\"=sz:\"yes\"\r\n";
      fs::WriteFileAtomic(file, before);
      ::chmod(folder.c_str(), 0555);
    }
    TakeNotices();
    // Found before anything is written, so that it can be told at once.
    EXPECT_FALSE(EnsureWritable(Root::CurrentUser));
    bool created = false;
    ASSERT_EQ(CreateKey(Root::CurrentUser, kKey, created), Status::Ok);
    EXPECT_TRUE(created);
    ASSERT_EQ(SetValue(Root::CurrentUser, kKey, "v", Sz("run")), Status::Ok);
    Value got;
    ASSERT_EQ(GetValue(Root::CurrentUser, kKey, "v", got), Status::Ok);
    EXPECT_EQ(got.data, Sz("run").data);
    // The old value stays visible when the file could be read; with a file in the folder's place
    // there was nothing to read.
    EXPECT_EQ(GetValue(Root::CurrentUser, {"Software"}, "kept", got), c.fileInTheWay ? Status::NotFound : Status::Ok);
    EXPECT_TRUE(RunsFromMemory(Root::CurrentUser));
    const std::vector<std::string> notices = TakeNotices();
    // EnsureWritable, CreateKey and SetValue all met the unwritable folder, yet only one notice
    // may result.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "The settings folder \"" + folder.string() +
                              "\" cannot be written: this run uses the settings it could read or the defaults, and "
                              "changes to them are not kept.");
    // Write permission is given back because entries of a folder without it cannot be removed. The
    // file must still hold its old bytes, without the value "v".
    if (!c.fileInTheWay) {
      ::chmod(folder.c_str(), 0755);
      std::string after;
      ASSERT_TRUE(fs::ReadFile(file, after));
      EXPECT_EQ(after, before);
    }
  }
}

// A key goes with everything below it, and only that: a sibling whose name
// begins with the same letters, or sorts between the key and its children,
// stays.
TEST(RegistryStoreTest, DeleteKeyRemovesItsSubtreeOnly) {
  testing::Sandbox sandbox;
  bool created = false;
  // Creating the grandchild also creates Key and Child. In byte order "A\Key-sibling" falls
  // between "A\Key" and "A\Key\Child", since '-' sorts before the backslash, so a subtree is not
  // simply a run of neighbours.
  for (const std::vector<std::string>& key : std::vector<std::vector<std::string>>{
           {"A", "Key", "Child", "Grandchild"}, {"A", "Key-sibling"}, {"A", "Keyboard"}, {"A", "Other"}}) {
    ASSERT_EQ(CreateKey(Root::CurrentUser, key, created), Status::Ok);
  }
  ASSERT_EQ(SetValue(Root::CurrentUser, {"A", "Key"}, "v", Sz("x")), Status::Ok);

  std::vector<KeyListing> listing;
  // Asked for in another case, the listing still answers with the stored spelling.
  ASSERT_EQ(ListTree(Root::CurrentUser, {"a", "KEY"}, listing), Status::Ok);
  ASSERT_EQ(listing.size(), 3u);
  EXPECT_EQ(listing[0].path, "A\\Key");
  ASSERT_EQ(listing[0].values.size(), 1u);
  EXPECT_EQ(listing[0].values[0].first, "v");
  EXPECT_EQ(listing[2].path, "A\\Key\\Child\\Grandchild");

  EXPECT_EQ(DeleteKey(Root::CurrentUser, {"a", "key"}), Status::Ok);
  EXPECT_EQ(DeleteKey(Root::CurrentUser, {"A", "Key"}), Status::NotFound);
  EXPECT_EQ(DeleteKey(Root::CurrentUser, {}), Status::AccessDenied);
  // The vector still holds the three earlier entries; the exact comparison below also proves that
  // ListTree replaces them.
  ASSERT_EQ(ListTree(Root::CurrentUser, {"A"}, listing), Status::Ok);
  std::vector<std::string> paths;
  for (const KeyListing& key : listing) paths.push_back(key.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"A", "A\\Key-sibling", "A\\Keyboard", "A\\Other"}));
}

// Unlike a user root, the machine root does not fall back to memory: the caller gets AccessDenied.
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
  // Created before the fork, because both children write into this key and SetValue does not
  // create it.
  ASSERT_EQ(CreateKey(Root::CurrentUser, kKey, created), Status::Ok);
  constexpr int kWrites = 60;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      // The child counts failures and reports them by its exit code. A gtest assertion would only
      // record them in the child's copy of the process, and _exit keeps the child from running the
      // sandbox's destructor or the remaining tests.
      int failures = 0;
      for (int i = 0; i < kWrites; ++i) {
        // Names run from p0_0 to p1_59, so the children never write the same value and 120 must be
        // found afterwards.
        const std::string name = "p" + std::to_string(c) + "_" + std::to_string(i);
        if (SetValue(Root::CurrentUser, kKey, name, Sz(name)) != Status::Ok) ++failures;
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
  }
  // Both children must have ended before the values are read, or a missing one could merely be
  // late.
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
