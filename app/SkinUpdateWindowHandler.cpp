#include "app/SkinUpdateWindowHandler.h"

#include <boost/format.hpp>
#include <chrono>
#include <functional>
#include <mutex>

#include "app/CenterWindow.h"
#include "platform/html/Markup.h"
#include "platform/text/Utf8.h"
#include "platform/ui/UiService.h"
#include "platform/window/WindowSystem.h"
#include "skins/SchemeImporter.h"

namespace win = platform::window;

namespace {

// A wait of the GUI thread looks at the import this often when nothing
// else wakes it.
constexpr std::chrono::milliseconds kImportWaitStep{10};

void ShowUpdateError(const std::string& text) {
  platform::ui::MessageBox box;
  box.text = text;
  box.caption = "Error";
  box.icon = platform::ui::Icon::Warning;
  platform::ui::Current().Show(box);
}

}  // namespace

// What the importer's threads may reach: the GUI thread's window system,
// while the handler lives, to hand it work, and the windows' handles.
struct SkinUpdateWindowHandler::Core {
  std::mutex lock;
  win::WindowSystem* system = nullptr;         // null once the handler is gone
  SkinUpdateWindowHandler* handler = nullptr;  // read and written on the GUI thread only
  win::WindowHandle window;
  win::WindowHandle mainWindow;
  std::vector<std::string> skipped;  // what the scan left out, until it is shown

  // Runs `work` on the GUI thread, unless the handler is gone by then.
  static void Post(const std::shared_ptr<Core>& core, std::function<void(SkinUpdateWindowHandler&)> work) {
    std::lock_guard<std::mutex> hold(core->lock);
    if (core->system == nullptr) return;
    core->system->PostTask([core, work = std::move(work)] {
      if (core->handler != nullptr && work) work(*core->handler);
    });
  }
};

SkinUpdateWindowHandler::SkinUpdateWindowHandler(SkinUpdateWindow& window, win::Window* mainWindow,
                                                 SchemeImporter& importer)
    : window_(window), importer_(importer), core_(std::make_shared<Core>()) {
  core_->system = win::WindowSystem::Current();
  core_->handler = this;
  core_->window = window.Handle();
  core_->mainWindow = mainWindow != nullptr ? mainWindow->Handle() : win::WindowHandle();

  connections_.emplace_back(window_.CommandSignal.connect([this](const SkinUpdateWindow::Command& command) {
    try {
      OnCommand(command);
    } catch (const std::exception& e) {
      ShowUpdateError(e.what());
    }
  }));
  connections_.emplace_back(window_.VisibilityChanged.connect([core = core_](bool shown) {
    if (win::Window* main = core->mainWindow.Get()) main->Enable(!shown);
  }));
  std::shared_ptr<Core> core = core_;
  connections_.emplace_back(importer_.UpdatesFound.connect([core](int n, int u) { ShowFound(core, n, u); }));
  connections_.emplace_back(importer_.SchemeSkipped.connect([core](const std::string& file, const std::string&) {
    std::lock_guard<std::mutex> hold(core->lock);
    core->skipped.push_back(file);
  }));
  connections_.emplace_back(importer_.ImportProgress.connect(
      [core](const std::string& name, int current, int total) { ShowProgress(core, name, current, total); }));
  connections_.emplace_back(importer_.ImportFinished.connect([core] { RequestHiding(core); }));
  connections_.emplace_back(importer_.ScanCancelled.connect([core] { RequestHiding(core); }));
}

SkinUpdateWindowHandler::~SkinUpdateWindowHandler() {
  // The importer and the gallery outlive the windows: an import must not.
  if (import_.joinable()) {
    importer_.Cancel();
    WaitForImport();
  }
  std::lock_guard<std::mutex> hold(core_->lock);
  core_->system = nullptr;
  core_->handler = nullptr;
}

std::string SkinUpdateWindowHandler::FoundText(int newCount, int updatedCount,
                                               const std::vector<std::string>& skipped) {
  // A few names, then how many more: a long list would run over the buttons.
  constexpr std::size_t kShownNames = 5;
  std::string left;
  for (std::size_t i = 0; i < skipped.size() && i < kShownNames; ++i) {
    left += left.empty() ? " Left out, as they cannot be read: <b>" : "</b>, <b>";
    platform::html::Markup::AppendEscaped(platform::text::RepairUtf8(skipped[i]), true, left);
  }
  if (skipped.size() > kShownNames) {
    left += "</b> and <b>" + std::to_string(skipped.size() - kShownNames) + "</b> more.";
  } else if (!left.empty()) {
    left += "</b>.";
  }
  return (boost::format("Found <b>%1%</b> new and <b>%2%</b> updated skins.%3%<br /><br />Would you like to import "
                        "them now?") %
          newCount % updatedCount % left)
      .str();
}

std::string SkinUpdateWindowHandler::ProgressText(const std::string& name, int current, int total) {
  // A scheme's name is shown, never read as markup.
  std::string shown;
  platform::html::Markup::AppendEscaped(platform::text::RepairUtf8(name), true, shown);
  return (boost::format("Importing <b>%1%</b><br /><br /><input id=\"progress\" type=\"progress\" value=\"%2%\" "
                        "maxvalue=\"%3%\" />") %
          shown % current % total)
      .str();
}

void SkinUpdateWindowHandler::ShowFound(const std::shared_ptr<Core>& core, int newCount, int updatedCount) {
  std::vector<std::string> skipped;
  {
    std::lock_guard<std::mutex> hold(core->lock);
    skipped.swap(core->skipped);
  }
  Core::Post(core, [text = FoundText(newCount, updatedCount, skipped)](SkinUpdateWindowHandler& h) {
    h.TrackWindow();
    h.window_.SetImporting(false);
    CenterWindow(h.window_);
    h.window_.Show(win::ShowCommand::Show);
    h.window_.SetContent(text);
  });
}

void SkinUpdateWindowHandler::ShowProgress(const std::shared_ptr<Core>& core, const std::string& name, int current,
                                           int total) {
  Core::Post(core, [text = ProgressText(name, current, total)](SkinUpdateWindowHandler& h) {
    h.window_.SetContent(text);
  });
}

void SkinUpdateWindowHandler::RequestHiding(const std::shared_ptr<Core>& core) {
  win::WindowHandle window;
  {
    std::lock_guard<std::mutex> hold(core->lock);
    if (!core->mainWindow.IsNull() && !core->mainWindow.IsAlive()) return;
    window = core->window;
  }
  win::WindowSystem::Post(window, SkinUpdateWindow::kHideMessage);
}

bool SkinUpdateWindowHandler::IsImporting() const { return import_.joinable() && !importEnded_->load(); }

void SkinUpdateWindowHandler::TrackWindow() {
  // The window may have been made after this handler.
  std::lock_guard<std::mutex> hold(core_->lock);
  core_->window = window_.Handle();
}

void SkinUpdateWindowHandler::OnCommand(SkinUpdateWindow::Command command) {
  TrackWindow();
  switch (command) {
    case SkinUpdateWindow::Command::Yes:
      window_.SetImporting(true);
      StartImport();
      // The question is answered: the import goes on in the background, its
      // progress in this window, and the designer is the person's again.
      if (win::Window* main = core_->mainWindow.Get()) main->Enable(true);
      break;
    case SkinUpdateWindow::Command::Later:
      // Asked before an import: not asked again until the folders change.
      // An import that runs goes on.
      if (!import_.joinable()) importer_.Postpone();
      RequestHiding(core_);
      break;
    case SkinUpdateWindow::Command::Cancel:
      // Nothing waits here: the click may be handled inside a snapshot job
      // that the import itself waits for. The window goes when the import
      // reports its end.
      importer_.Cancel();
      if (!IsImporting()) RequestHiding(core_);
      break;
  }
}

void SkinUpdateWindowHandler::StartImport() {
  // One import at a time: one that still runs (after "later") goes on and
  // keeps reporting.
  if (IsImporting()) return;
  if (import_.joinable()) import_.join();
  importEnded_ = std::make_shared<std::atomic<bool>>(false);
  import_ = std::thread([&importer = importer_, core = core_, ended = importEnded_] {
    try {
      importer.Import();
    } catch (const std::exception& e) {
      // The pass ends; what was stored stays. The person hears of it on the
      // GUI thread, and the window, left without progress, goes.
      Core::Post(core, [text = std::string(e.what())](SkinUpdateWindowHandler& h) {
        RequestHiding(h.core_);
        ShowUpdateError(text);
      });
    } catch (...) {
    }
    // A cancelled import ends without its report; the window goes all the same.
    RequestHiding(core);
    ended->store(true);
    // Wakes a wait of the GUI thread.
    Core::Post(core, {});
  });
}

void SkinUpdateWindowHandler::WaitForImport() {
  if (!import_.joinable()) return;
  win::WindowSystem* system = core_->system;
  if (system != nullptr && system == win::WindowSystem::Current()) {
    while (!importEnded_->load()) {
      if (!system->PumpOne()) system->GetBackend().Wait(system->GetClock().Now() + kImportWaitStep, system->GetClock());
    }
  }
  // A second cancel, pressed while the first one waited, may have joined.
  if (import_.joinable()) import_.join();
}
