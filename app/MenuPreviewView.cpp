#include "app/MenuPreviewView.h"

#include <exception>
#include <iostream>

#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/gtk/GtkBackend.h"
#include "platform/window/gtk/NativeChild.h"

namespace win = platform::window;

// The pane the browser covers; it tells the view when it gets its size.
class MenuPreviewView::Pane : public win::Window {
 public:
  explicit Pane(MenuPreviewView& view) : view_(view) {}
  ~Pane() override { Destroy(); }

 protected:
  void OnSize(win::Size) override { view_.PaneSized(); }

 private:
  MenuPreviewView& view_;
};

MenuPreviewView::MenuPreviewView() : pane_(std::make_unique<Pane>(*this)) {}

MenuPreviewView::~MenuPreviewView() { Destroy(); }

bool MenuPreviewView::Create(std::uint32_t style, const win::Rect& rect, win::Window* parent, int id) {
  win::CreateParams p;
  p.parent = parent;
  p.style = style;
  p.rect = rect;
  p.id = id;
  // What an empty browser shows.
  p.background = win::Colour::Rgb(255, 255, 255);
  return pane_->Create(p);
}

void MenuPreviewView::Destroy() {
  // The browser's widget goes back to the browser before the browser goes.
  overPane_.reset();
  WebBrowserHost::Destroy();
}

win::Window& MenuPreviewView::GetWindow() { return *pane_; }

bool MenuPreviewView::IsShown() const { return IsCreated() && PaneVisible(); }

bool MenuPreviewView::PaneVisible() const { return pane_->IsVisible(); }

void MenuPreviewView::ShowPage(const std::string& path) { Navigate(path); }

void MenuPreviewView::PaneSized() {
  if (IsCreated() || !pane_->IsCreated()) return;
  const win::Size size = pane_->ClientRect().GetSize();
  if (size.width <= 0 || size.height <= 0) return;
  auto* screen = dynamic_cast<win::GtkBackend*>(&pane_->System()->GetBackend());
  if (screen == nullptr) return;
  // Called while the layer lays out its windows: a browser that cannot be
  // made leaves the pane empty, and the designer goes on.
  try {
    WebBrowserHost::Create(size.width, size.height);
    overPane_ = std::make_unique<win::NativeChild>(*screen, *pane_, GetWidget());
  } catch (const std::exception& e) {
    std::cerr << "The preview cannot be shown: " << e.what() << std::endl;
    overPane_.reset();
    WebBrowserHost::Destroy();
  }
}

void MenuPreviewView::OnCommandStateChange(int command, int enable) {
  if (command == kAllCommands) return;
  const bool enabled = enable == kEnabled;
  if (command == kNavigateForward) {
    forward_ = enabled;
  } else if (command == kNavigateBack) {
    back_ = enabled;
  }
  StateChanged();
}
