#include "app/DesignerFrontend.h"

#include <chrono>
#include <stdexcept>

#include "app/DesktopLauncher.h"
#include "app/HtmlHost.h"
#include "app/Registry.h"
#include "app/UserInterface.h"
#include "document/MenuDocument.h"
#include "document/QuitApplication.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/gtk/GtkBackend.h"
#include "skins/SchemeSnapshotTaker.h"

namespace win = platform::window;

namespace {

// A wait of the GUI thread looks at its condition this often when nothing
// else wakes it.
constexpr std::chrono::milliseconds kWaitStep{10};

}  // namespace

DesignerFrontend::DesignerFrontend() {
  // Links in the windows' pages open in the desktop's programs.
  HtmlHost::SetUrlOpener([](const std::string& url) { OpenWithDesktop(url); });
}

DesignerFrontend::~DesignerFrontend() {
  TearDown();
  windowSystem_.reset();
}

std::unique_ptr<Frontend> DesignerFrontend::Create() { return std::make_unique<DesignerFrontend>(); }

void DesignerFrontend::SetUp(const std::string& resourceFolder) {
  if (win::WindowSystem::Current() == nullptr) {
    std::unique_ptr<win::Backend> backend;
    try {
      backend = std::make_unique<win::GtkBackend>();
    } catch (const win::GtkBackend::NoDisplay& e) {
      throw std::runtime_error(std::string("Error: ") + e.what() + "; --generate, --gallery and --kvs run without one");
    }
    windowSystem_ = std::make_unique<win::WindowSystem>(std::move(backend));
  }
  system_ = win::WindowSystem::Current();
  userInterface_ = std::make_unique<UserInterface>();
  userInterface_->SetUp(resourceFolder);
}

void DesignerFrontend::TearDown() { userInterface_.reset(); }

std::string DesignerFrontend::AskOpenFile() { return userInterface_->AskOpenFile(); }

void DesignerFrontend::Show() {
  MainFrame& frame = userInterface_->GetFrame();
  // What the person is shown first counts as unchanged: a new menu with its
  // default skin, a menu with the hand-over's settings applied.
  Registry::Instance().GetDocument().SetBaseline();
  userInterface_->GetMainWindowHandler().UpdateTitle();
  // A new document may have been emptied without a change signal.
  userInterface_->GetMainWindow().UpdateCommandStates();
  frame.CenterWindow();
  frame.Show(win::ShowCommand::Show);
}

int DesignerFrontend::Run() {
  MainFrame& frame = userInterface_->GetFrame();
  if (system_ != nullptr) system_->RunUntil([&frame] { return !frame.IsCreated(); });
  return GetApplicationExitCode();
}

void DesignerFrontend::WaitUntil(const std::function<bool()>& done) {
  if (system_ == nullptr) return;
  while (!done()) {
    if (!system_->PumpOne()) system_->GetBackend().Wait(system_->GetClock().Now() + kWaitStep, system_->GetClock());
  }
}

void DesignerFrontend::Wake() {
  if (system_ != nullptr) system_->PostTask([] {});
}

std::unique_ptr<SnapshotRenderer> DesignerFrontend::MakeSnapshotRenderer(SchemeDiskMapper& mapper,
                                                                         std::function<bool()> cancelled) {
  if (!SchemeSnapshotTaker::IsAvailable()) return nullptr;
  return std::make_unique<SchemeSnapshotTaker>(mapper, std::move(cancelled));
}
