#include "app/MenuPreviewHandler.h"

#include <utility>

#include "app/MainWindow.h"
#include "app/MenuPreviewView.h"

namespace {

// The user's navigation sound comes back however the refresh ends.
class SoundMuted {
 public:
  SoundMuted() { MenuPreviewView::MuteNavigationSound(); }
  ~SoundMuted() { MenuPreviewView::RestoreNavigationSound(); }
  SoundMuted(const SoundMuted&) = delete;
  SoundMuted& operator=(const SoundMuted&) = delete;
};

}  // namespace

MenuPreviewHandler::MenuPreviewHandler(MenuPreviewView& view, MainWindow& window, Generator generate)
    : view_(view),
      generate_(std::move(generate)),
      stateChanged_(view.StateChanged.connect([&window] { window.UpdateCommandStates(); })) {}

void MenuPreviewHandler::Refresh() {
  // The preview is made only while its pane can be seen.
  if (!view_.IsShown()) return;
  const SoundMuted muted;
  const std::string page = generate_();
  view_.ShowPage(page);
}

void MenuPreviewHandler::GoBack() { view_.GoBack(); }

void MenuPreviewHandler::GoForward() { view_.GoForward(); }
