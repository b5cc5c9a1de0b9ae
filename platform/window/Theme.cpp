/*
 * Looks up the theme through the calling thread's window system and draws control parts with it.
 * Spin arrows fall back to the canvas's classic frame controls when there is no theme.
 */
#include "platform/window/Theme.h"

#include "platform/window/Backend.h"
#include "platform/window/Canvas.h"
#include "platform/window/WindowSystem.h"

namespace platform::window {

Theme* DesktopTheme() {
  WindowSystem* system = WindowSystem::Current();
  return system != nullptr ? system->GetBackend().DesktopTheme() : nullptr;
}

bool DrawThemed(Canvas& canvas, const Rect& r, ThemePart part, unsigned state) {
  Theme* theme = DesktopTheme();
  if (theme != nullptr) theme->Draw(canvas, r, part, state);
  return theme != nullptr;
}

void DrawSpinArrows(Canvas& canvas, const Rect& pair, int pressed) {
  // An odd height gives the spare row to the lower arrow: 15 rows split into 7 and 8.
  const int middle = pair.top + pair.Height() / 2;
  const Rect up{pair.left, pair.top, pair.right, middle};
  const Rect down{pair.left, middle, pair.right, pair.bottom};
  // The sign of `pressed` picks the arrow, so at most one is drawn pressed.
  if (Theme* theme = DesktopTheme()) {
    theme->Draw(canvas, up, ThemePart::SpinUp, pressed > 0 ? theme_state::kPressed : 0u);
    theme->Draw(canvas, down, ThemePart::SpinDown, pressed < 0 ? theme_state::kPressed : 0u);
    return;
  }
  canvas.DrawFrameControl(up, FrameControl::ScrollUp, pressed > 0 ? frame_state::kPushed : 0u);
  canvas.DrawFrameControl(down, FrameControl::ScrollDown, pressed < 0 ? frame_state::kPushed : 0u);
}

}  // namespace platform::window
