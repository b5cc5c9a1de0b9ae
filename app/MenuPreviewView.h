// The preview pane in the main window's "menu_preview" element: a browser
// that shows the generated preview page and keeps track of whether its
// history can go back or forward. On the screen the browser is made once
// the pane has its size and is shown over the pane, following it. Without a
// screen the pane has no browser and never counts as shown, so nothing is
// generated for it.
#pragma once

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "app/MainWindow.h"
#include "platform/browser/WebBrowserHost.h"

namespace platform::window {
class NativeChild;
}

class MenuPreviewView : public platform::browser::WebBrowserHost, public MainWindow::PreviewView {
 public:
  // The history's commands, as the browser reports them; -1 stands for all.
  static constexpr int kAllCommands = -1;

  MenuPreviewView();
  ~MenuPreviewView() override;

  // Fired after every report of the back or forward state.
  boost::signals2::signal<void()> StateChanged;

  // Makes the pane, a child of `parent`; false when it was not made.
  bool Create(std::uint32_t style, const platform::window::Rect& rect, platform::window::Window* parent, int id);
  // Releases the browser; the pane stays until the view goes.
  void Destroy() override;

  platform::window::Window& GetWindow() override;
  bool CanGoBack() const override { return back_; }
  bool CanGoForward() const override { return forward_; }

  // Whether the preview can be seen now: the pane is shown and has its
  // browser.
  virtual bool IsShown() const;
  // Loads the page with a history entry of its own, without waiting for it.
  virtual void ShowPage(const std::string& path);

  // The browser's report on a history command: 1 forward, 2 back, enabled
  // only by the value kEnabled; all commands at once are not looked at.
  void OnCommandStateChange(int command, int enable) override;

 protected:
  bool PaneVisible() const;

 private:
  class Pane;
  using WebBrowserHost::Create;

  void PaneSized();

  std::unique_ptr<Pane> pane_;
  std::unique_ptr<platform::window::NativeChild> overPane_;
  bool back_ = false;
  bool forward_ = false;
};
