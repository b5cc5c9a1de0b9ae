// The program's top-level window: a frameless pop-up with round corners,
// sized from the work area, that holds the main window as its only child.
// Its edges resize it (not below kMinWidth x kMinHeight) and it can be
// maximised, square then.
#pragma once

#include <cstdint>
#include <functional>

#include "app/MainWindow.h"
#include "platform/window/Window.h"

class MainFrame : public platform::window::Window {
 public:
  static constexpr const char* kTitle = "Tarnwick";
  static constexpr int kMinWidth = 768;
  static constexpr int kMinHeight = 576;
  static constexpr int kCornerSize = 24;

  MainFrame();
  ~MainFrame() override;

  using platform::window::Window::Create;
  // With an empty rectangle the frame takes its size from the work area at
  // the work area's corner. Makes the main window too; false when either
  // window was not made.
  bool Create(std::uint32_t style, const platform::window::Rect& rect, platform::window::Window* parent, int id);

  MainWindow& GetMainWindow() { return mainWindow_; }

  // Four fifths of the work area (the factor as a single-precision number,
  // truncated), at least kMinWidth by kMinHeight.
  static platform::window::Size SizeFor(const platform::window::Rect& workArea);
  // Puts the frame in the middle of the work area.
  void CenterWindow();
  // Maximised, or back to its former place.
  void ToggleMaximize();

  // The program's own request to end the run: the frame goes without
  // asking anything (the asking was done before).
  static constexpr platform::window::MessageId kQuitMessage = platform::window::message::kApp + 1;
  // What a request to close from outside (the window manager, Alt+F4)
  // does; without it the frame closes at once.
  void SetCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }

 protected:
  // The main window covers the whole client area.
  bool OnEraseBackground(platform::window::Canvas&) override { return true; }
  void OnSize(platform::window::Size client) override;
  void OnMaximize(bool maximized) override;
  void OnClose() override;
  // The keyboard goes on to the main window's panel: the frame itself
  // takes no keys. So it does when a window that disabled the frame goes.
  void OnSetFocus(platform::window::Window* other) override;
  void OnEnable(bool enabled) override;
  std::intptr_t OnMessage(platform::window::MessageId id, std::intptr_t a, std::intptr_t b) override;

 private:
  // Round corners, but for a maximised frame, which meets the screen's.
  void Reshape();

  MainWindow mainWindow_;
  std::function<void()> closeHandler_;
};
