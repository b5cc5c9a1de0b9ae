/*
 * Checks where the program folder comes from, in which folder a file is found, and that one
 * override at a time is in force. All of this is process-wide state: tests that set the user's
 * folder empty it again, and overrides end with their scope, or later tests would see them. Files
 * are made below a sandbox folder. The last test covers QuitApplication, with a scripted UI in
 * place of a real window.
 */
#include "document/ProgramFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "document/QuitApplication.h"
#include "document/RegistryKey.h"
#include "platform/fs/Files.h"
#include "platform/testing/Sandbox.h"
#include "platform/ui/UiService.h"

namespace {

TEST(ProgramFolderTest, ModuleFolderAndNames) {
  const std::string path = GetModulePath();
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(GetModuleDirectory(), path.substr(0, path.find_last_of('/')));
  EXPECT_EQ(SchemesFolderName(), "Schemes");
  EXPECT_EQ(GraphicsFolderName(), "Graphics");
}

// Adds the sources from the weakest to the strongest, so each new one has to win over those
// already in place. A user key that exists without "ProgramPath" is a step of its own.
TEST(ProgramFolderTest, ProgramPathComesFromOverrideThenUserThenMachineThenModule) {
  platform::testing::Sandbox sandbox;
  EXPECT_EQ(GetProgramPath(), GetModuleDirectory());

  const RegistryKey machine("HKEY_LOCAL_MACHINE\\Software\\Quandor\\TarnwickStudio\\Settings");
  machine.Create();
  RegistryKey::Value(machine, "ProgramPath") = "/machine";
  EXPECT_EQ(GetProgramPath(), "/machine");

  // A user key without the value wins and gives an empty path.
  const RegistryKey user("HKEY_CURRENT_USER\\Software\\Quandor\\TarnwickStudio\\Settings");
  user.Create();
  EXPECT_EQ(GetProgramPath(), "");
  RegistryKey::Value(user, "ProgramPath") = "/user";
  EXPECT_EQ(GetProgramPath(), "/user");

  {
    ProgramPathOverride hold("/exe/folder");
    EXPECT_EQ(GetProgramPath(), "/exe/folder");
  }
  EXPECT_EQ(GetProgramPath(), "/user");
}

// "Both.kvs" lies in both folders, spelt in lower case in the user's. Its row therefore shows
// three things at once: the user's folder comes first, letter case is ignored, and '\' works as a
// separator.
TEST(ProgramFolderTest, FilesAreFoundInTheUsersFolderThenTheProgramFolderThenTheProgramsOwn) {
  platform::testing::Sandbox sandbox;
  namespace fs = std::filesystem;
  const fs::path program = sandbox.path() / "program";
  const fs::path user = sandbox.path() / "user";
  for (const fs::path& file : {program / "Schemes" / "Both.kvs", user / "schemes" / "both.kvs",
                               program / "Schemes" / "Shipped.kvs"}) {
    fs::create_directories(file.parent_path());
    platform::fs::WriteFileAtomic(file, "k");
  }
  // The executable stands for the program's own runtime files.
  const std::string own = GetModulePath().substr(GetModuleDirectory().size() + 1);
  struct Case {
    const char* relative;
    fs::path want;
  };
  {
    // Kept in a scope of its own, because the second override further down is taken on the same
    // thread and would throw while this one lives.
    ProgramPathOverride folder(program.string());
    EXPECT_EQ(GetWritableProgramFolder(), program.string());  // no user folder yet
    SetUserProgramFolder(user.string());
    for (const Case& c : {Case{"Schemes\\Both.kvs", user / "schemes" / "both.kvs"},
                          Case{"Schemes/Shipped.kvs", program / "Schemes" / "Shipped.kvs"},
                          Case{"Schemes/None.kvs", program / "Schemes" / "None.kvs"},
                          Case{own.c_str(), fs::path(GetModulePath())}}) {
      SCOPED_TRACE(c.relative);
      EXPECT_EQ(FindProgramFile(c.relative), c.want.string());
    }
    // Writes go to the program folder while it can be written.
    EXPECT_EQ(GetWritableProgramFolder(), program.string());
  }
  // A program folder that cannot be written leaves them to the user's.
  ProgramPathOverride folder((sandbox.path() / "missing").string());
  EXPECT_EQ(GetWritableProgramFolder(), user.string());
  // Empties the process-wide folder for the tests that follow; with none set, the program folder
  // comes back even though it cannot be written.
  SetUserProgramFolder(std::string());
  EXPECT_EQ(GetWritableProgramFolder(), (sandbox.path() / "missing").string());
}

// Gives the three folders overlapping files, so each row shows which one wins. The rows for parts
// must resolve below `own`, even "dynmenu.js", which only `older` has; the skin rows must reach
// `older`, as `own` and `user` lack those files.
TEST(ProgramFolderTest, TheProgramsOwnPartsComeOnlyFromItsOwnFolder) {
  // An older installation's folder (or its stand-in, where downloaded skins
  // go) and the user's folder that bring a plug-in, tools, scripts and
  // templates of their own, beside their skins.
  platform::testing::Sandbox sandbox;
  namespace fs = std::filesystem;
  const fs::path own = sandbox.path() / "own";
  const fs::path older = sandbox.path() / "older";
  const fs::path user = sandbox.path() / "user";
  for (const fs::path& file :
       {own / "extensions" / "Dunmarrow.so", own / "scripts" / "menu_dom.js", own / "Assistant" / "gallery.htm",
        older / "extensions" / "Dunmarrow.so", older / "extensions" / "Quellix", older / "scripts" / "menu_dom.js",
        older / "scripts" / "dynmenu.js", older / "Assistant" / "gallery.htm", older / "Schemes" / "Skin.kvs",
        older / "Graphics" / "Skin" / "item.png", user / "scripts" / "menu_dom.js"}) {
    fs::create_directories(file.parent_path());
    platform::fs::WriteFileAtomic(file, "x");
  }
  SetUserProgramFolder(user.string());
  struct Case {
    const char* relative;
    fs::path want;
  };
  for (const Case& c : {Case{"extensions/Dunmarrow.so", own / "extensions" / "Dunmarrow.so"},
                        Case{"extensions\\Quellix", own / "extensions" / "Quellix"},  // missing: never the older one
                        Case{"scripts/menu_dom.js", own / "scripts" / "menu_dom.js"},
                        Case{"scripts/dynmenu.js", own / "scripts" / "dynmenu.js"},
                        Case{"Assistant", own / "Assistant"},
                        Case{"Schemes/Skin.kvs", older / "Schemes" / "Skin.kvs"},
                        Case{"Graphics/Skin/item.png", older / "Graphics" / "Skin" / "item.png"}}) {
    SCOPED_TRACE(c.relative);
    EXPECT_EQ(FindProgramFileIn(older.string(), c.relative, own.string()), c.want.string());
  }
  // A folder without the parts' folders (a test's executable) leaves them
  // to be looked for as any file.
  EXPECT_EQ(FindProgramFileIn(older.string(), "extensions/Dunmarrow.so", sandbox.path().string()),
            (older / "extensions" / "Dunmarrow.so").string());
  SetUserProgramFolder(std::string());
}

TEST(ProgramFolderTest, SecondOverrideWaitsForTheFirst) {
  std::atomic<bool> secondHeld{false};
  // A plain string will do: the second thread writes it and this one reads it after the join.
  // `secondHeld` is atomic because it is read while that thread may be running.
  std::string seenBySecond;
  std::thread second;
  {
    ProgramPathOverride first("/first");
    second = std::thread([&] {
      ProgramPathOverride other("/second");
      secondHeld = true;
      seenBySecond = GetProgramPath();
    });
    // Time for the second thread to reach the lock. One that starts late leaves the flag false as
    // well, so a slow machine does not fail the check below.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(secondHeld.load());
    EXPECT_EQ(GetProgramPath(), "/first");
  }
  // Joined after the scope has ended: the second thread waits until `first` is destroyed, so a
  // join inside the scope would hang.
  second.join();
  EXPECT_TRUE(secondHeld.load());
  EXPECT_EQ(seenBySecond, "/second");
  platform::testing::Sandbox sandbox;
  EXPECT_EQ(GetProgramPath(), GetModuleDirectory());
}

// The outer override must survive the refusal. The constructor throws before it touches the lock
// or the folder, and no destructor runs for an object whose constructor threw, so nothing is
// released or cleared.
TEST(ProgramFolderTest, NestedOverrideOnOneThreadFailsInsteadOfHanging) {
  ProgramPathOverride outer("/outer");
  EXPECT_THROW(ProgramPathOverride inner("/inner"), std::logic_error);
  EXPECT_EQ(GetProgramPath(), "/outer");
}

TEST(ProgramFolderTest, QuitApplicationStoresTheCodeAndAsksTheWindowToClose) {
  platform::ui::ScriptedUi ui;
  platform::ui::ScopedUi use(ui);
  EXPECT_EQ(GetApplicationExitCode(), 0);
  QuitApplication(1);
  EXPECT_EQ(GetApplicationExitCode(), 1);
  EXPECT_EQ(ui.CloseRequests(), 1);
  // The exit code outlives this test, so it goes back to 0, the value the first check expects to
  // find.
  QuitApplication(0);
}

}  // namespace
