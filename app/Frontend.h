// What the application controller needs of the windows: the screen, the
// windows themselves and the browser that takes scheme snapshots. They live
// in a module of their own beside the program ("velliard-ui.so"), so that a
// batch run loads none of GTK, WebKit or the page engine; the controller
// reaches them only through this interface.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "skins/SnapshotRenderer.h"

class SchemeDiskMapper;
class UserInterface;

class Frontend {
 public:
  virtual ~Frontend() = default;

  // Opens the screen (or takes the window system already there), builds
  // the windows hidden and loads their pages from `resourceFolder`; throws
  // with the reason when there is no display or a page cannot be loaded.
  virtual void SetUp(const std::string& resourceFolder) = 0;
  // Deletes the windows; the window system stays until the frontend goes.
  virtual void TearDown() = 0;
  // Valid between SetUp and TearDown.
  virtual UserInterface& GetUserInterface() = 0;

  // The file dialog of the main window; empty when cancelled.
  virtual std::string AskOpenFile() = 0;
  // Brings the main window up on the screen.
  virtual void Show() = 0;
  // The windows' loop until the main frame is gone; the exit code the quit
  // request stored.
  virtual int Run() = 0;
  // Keeps the windows' loop turning until `done` answers true.
  virtual void WaitUntil(const std::function<bool()>& done) = 0;
  // Wakes a WaitUntil; callable from any thread.
  virtual void Wake() = 0;

  // A renderer of scheme snapshots in a hidden browser, or null when no
  // browser can be shown. `cancelled` gives up a snapshot still waiting.
  virtual std::unique_ptr<SnapshotRenderer> MakeSnapshotRenderer(SchemeDiskMapper& mapper,
                                                                 std::function<bool()> cancelled) = 0;
};

using FrontendFactory = std::function<std::unique_ptr<Frontend>()>;

// The module's file name in the program folder and its one export, which
// returns a new frontend (null when it could not make one).
constexpr const char* kFrontendModuleName = "velliard-ui.so";
constexpr const char* kFrontendEntryName = "VelliardCreateFrontend";
using FrontendEntry = Frontend* (*)();

// Loads the module from the program's own folder, once per process (it is
// never unloaded: GTK and WebKit cannot be), and makes a frontend; throws
// std::runtime_error with the loader's reason.
std::unique_ptr<Frontend> LoadFrontendModule();
