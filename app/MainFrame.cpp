#include "app/MainFrame.h"

#include <algorithm>

#include "platform/window/Region.h"
#include "platform/window/WindowSystem.h"

namespace win = platform::window;

namespace {

// The single-precision factor, widened: 1024 x 738 gives 819 x 590.
constexpr double kWorkAreaShare = static_cast<double>(0.8f);

}  // namespace

MainFrame::MainFrame() = default;

MainFrame::~MainFrame() { Destroy(); }

win::Size MainFrame::SizeFor(const win::Rect& workArea) {
  const int width = static_cast<int>(static_cast<double>(workArea.Width()) * kWorkAreaShare);
  const int height = static_cast<int>(static_cast<double>(workArea.Height()) * kWorkAreaShare);
  return {std::max(kMinWidth, width), std::max(kMinHeight, height)};
}

bool MainFrame::Create(std::uint32_t style, const win::Rect& rect, win::Window* parent, int id) {
  win::WindowSystem* system = win::WindowSystem::Current();
  if (system == nullptr) return false;
  win::Rect place = rect;
  if (place.IsEmpty()) {
    const win::Rect work = system->WorkArea();
    place = win::Rect::At(work.TopLeft(), SizeFor(work));
  }
  win::CreateParams p;
  p.owner = parent;
  p.rect = place;
  p.style = (style & ~win::style::kChild) | win::style::kSizeBox;
  p.id = id;
  p.text = kTitle;
  p.background = win::Colour::Rgb(128, 128, 128);
  p.cursor = win::CursorShape::Arrow;
  if (!win::Window::Create(p)) return false;
  SetMinimumSize({kMinWidth, kMinHeight});
  const win::Size size = Bounds().GetSize();
  Reshape();
  // The main window covers the frame from its own corner, wherever the
  // work area begins.
  return mainWindow_.Create(win::style::kChild | win::style::kVisible, win::Rect::OfSize(size), this, 0);
}

void MainFrame::OnSize(win::Size client) {
  if (mainWindow_.IsCreated()) mainWindow_.Move(win::Rect::OfSize(client));
  Reshape();
}

void MainFrame::OnMaximize(bool) { Reshape(); }

void MainFrame::Reshape() {
  if (!IsCreated()) return;
  if (IsMaximized()) {
    SetShape(std::nullopt);
  } else {
    SetShape(win::Region::RoundRect(win::Rect::OfSize(Bounds().GetSize()), {kCornerSize, kCornerSize}));
  }
}

void MainFrame::ToggleMaximize() { Maximize(!IsMaximized()); }

void MainFrame::CenterWindow() {
  win::WindowSystem* system = System();
  if (system == nullptr || IsMaximized()) return;
  const win::Rect work = system->WorkArea();
  const win::Size size = Bounds().GetSize();
  // A frame larger than the work area keeps its top-left corner on it.
  const win::Point at{std::max(work.left, work.left + (work.Width() - size.width) / 2),
                      std::max(work.top, work.top + (work.Height() - size.height) / 2)};
  Move(win::Rect::At(at, size));
}

void MainFrame::OnClose() {
  if (!closeHandler_) {
    Destroy();
    return;
  }
  // The handler may run a loop of its own (a question) and end the run.
  const std::function<void()> handler = closeHandler_;
  handler();
}

std::intptr_t MainFrame::OnMessage(win::MessageId id, std::intptr_t a, std::intptr_t b) {
  if (id == kQuitMessage) {
    Destroy();
    return 0;
  }
  return win::Window::OnMessage(id, a, b);
}

void MainFrame::OnSetFocus(win::Window*) {
  if (!mainWindow_.IsCreated()) return;
  mainWindow_.FocusCurrentPanel();
  // A tab without a panel to focus (help): the page takes the keys.
  if (HasFocus()) mainWindow_.SetFocus();
}

void MainFrame::OnEnable(bool enabled) {
  win::WindowSystem* system = System();
  if (!enabled || system == nullptr || system->ActiveWindow() != this) return;
  win::Window* focus = system->Focus();
  if (focus == nullptr || (focus != this && !focus->IsDescendantOf(this))) SetFocus();
}
