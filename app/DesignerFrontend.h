// The designer's windows behind the controller's frontend interface: the
// window system on the screen (or the one a test made), the user interface
// and the snapshot browser.
#pragma once

#include <memory>

#include "app/Frontend.h"

namespace platform::window {
class WindowSystem;
}

class DesignerFrontend : public Frontend {
 public:
  DesignerFrontend();
  ~DesignerFrontend() override;

  void SetUp(const std::string& resourceFolder) override;
  void TearDown() override;
  UserInterface& GetUserInterface() override { return *userInterface_; }
  std::string AskOpenFile() override;
  void Show() override;
  int Run() override;
  void WaitUntil(const std::function<bool()>& done) override;
  void Wake() override;
  std::unique_ptr<SnapshotRenderer> MakeSnapshotRenderer(SchemeDiskMapper& mapper,
                                                         std::function<bool()> cancelled) override;

  // For programs that link the windows in: the factory to give the
  // controller.
  static std::unique_ptr<Frontend> Create();

 private:
  // The window system when the frontend made it (none was there).
  std::unique_ptr<platform::window::WindowSystem> windowSystem_;
  // The thread's window system from SetUp on, made here or not.
  platform::window::WindowSystem* system_ = nullptr;
  std::unique_ptr<UserInterface> userInterface_;
};
