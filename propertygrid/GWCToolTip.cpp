/*
 * Shows a row's whole name in a small popup that stays only while the pointer is over it. Make has
 * to succeed first; TrackPosition then stores the corner that the next TrackActivate uses to place
 * and show the window without activating it. From there the mouse drives it: the first move asks
 * for a leave notice, the leave hides the tip, and a press hides it and, for the left button, goes
 * on to the owner.
 */
#include "propertygrid/GWCToolTip.h"

#include "platform/window/Canvas.h"
#include "platform/window/SystemMetrics.h"
#include "platform/window/WindowSystem.h"
#include "propertygrid/GWCPropertyList.h"

namespace pw = platform::window;

namespace {
constexpr int kPadding = 2;
}

bool GWCToolTip::Make(pw::Window* topLevel, const pw::Font& font) {
  // The font is taken before the early return, so a repeated call changes the font of an existing
  // tip but not its owner window.
  font_ = font;
  if (IsCreated()) return true;
  pw::CreateParams p;
  p.owner = topLevel;
  p.style =
      pw::style::kPopup | pw::style::kBorder | pw::style::kTopmost | pw::style::kToolWindow | pw::style::kNoActivate;
  p.background = pw::SysColour(pw::SystemColour::InfoBackground);
  return Create(p);
}

pw::Size GWCToolTip::BubbleSize(const std::string& text) const {
  // A one-pixel canvas is enough, as it only measures. A text of 50 by 13 with a border of 1 gives
  // 50 + 4 + 2 = 56 by 15.
  pw::Canvas measure(pw::Size{1, 1});
  measure.SetFont(font_);
  const pw::Size extent = measure.TextExtent(text);
  const int border = 2 * pw::Metric(pw::SystemMetric::BorderWidth);
  return {extent.width + 2 * kPadding + border, extent.height + border};
}

void GWCToolTip::TrackPosition(pw::Point screen) { position_ = screen; }

void GWCToolTip::TrackActivate(bool active, const std::string& text) {
  if (!IsCreated()) return;
  if (!active) {
    Hide();
    return;
  }
  SetText(text);
  const pw::Rect bubble = pw::Rect::At(position_, BubbleSize(text));
  // A tip away from the pointer would never get the pointer's leaving.
  if (!System() || !bubble.Contains(System()->CursorPosition())) {
    Hide();
    return;
  }
  SetPosition(bubble, pw::position::kNoActivate);
  Show(pw::ShowCommand::ShowNoActivate);
  Invalidate();
}

void GWCToolTip::Hide() {
  // Cleared so that the first move over the tip when it is next shown asks for the leave notice
  // again.
  tracking_ = false;
  if (IsCreated() && IsVisible()) Show(pw::ShowCommand::Hide);
}

void GWCToolTip::OnPaint(pw::Canvas& canvas, const pw::Rect&) {
  canvas.FillSolidRect(ClientRect(), pw::SysColour(pw::SystemColour::InfoBackground));
  canvas.SetFont(font_);
  canvas.SetTextColour(pw::SysColour(pw::SystemColour::InfoText));
  canvas.SetBackgroundMode(pw::BackgroundMode::Transparent);
  canvas.TextOut({kPadding, 0}, Text());
}

bool GWCToolTip::OnMouse(const pw::MouseEvent& event) {
  switch (event.action) {
    case pw::MouseAction::Move:
      if (!tracking_) {
        TrackMouseLeave();
        tracking_ = true;
      }
      return true;
    case pw::MouseAction::Down:
    case pw::MouseAction::DoubleClick: {
      const pw::Point screen = event.screen;
      const pw::MouseButton button = event.button;
      Hide();
      if (button == pw::MouseButton::Left && owner_) {
        pw::MouseEvent click = event;
        // A double click goes on as a plain press, with its point turned from the tip's
        // coordinates into the owner's.
        click.action = pw::MouseAction::Down;
        click.point = owner_->ScreenToClient(screen);
        owner_->ClickFromTip(click);
      }
      return true;
    }
    case pw::MouseAction::Leave:
      Hide();
      return true;
    default:
      return false;
  }
}
