// The skin update window: the page "skin_update_window.html", which tells
// that the older installation holds new or changed skins, offers to import
// them and shows the import's progress. Its "content" element holds the
// message and its "buttons" element the buttons of the moment.
#pragma once

#include <boost/signals2/signal.hpp>
#include <optional>
#include <string>

#include "app/CHTMLayoutCtrl.h"
#include "app/Commands.h"
#include "platform/window/Message.h"

class SkinUpdateWindow : public CHTMLayoutCtrl {
 public:
  enum class Command { Yes = 1, Later = 2, Cancel = 3 };

  // Hides the window; posted, so that the window hides on its own thread.
  static constexpr platform::window::MessageId kHideMessage = platform::window::message::kUser + 1;
  static constexpr int kCornerSize = 24;

  boost::signals2::signal<void(const Command&)> CommandSignal;
  // True as the window is shown, false as it is hidden.
  boost::signals2::signal<void(bool)> VisibilityChanged;

  SkinUpdateWindow();
  ~SkinUpdateWindow() override;

  // Makes the window with rounded corners.
  bool Create(std::uint32_t style, const platform::window::Rect& rect, platform::window::Window* parent,
              int id) override;

  // While importing only "button_cancel" shows, otherwise "button_yes" and
  // "button_later"; the message becomes "Initializing..." with an empty
  // progress bar.
  void SetImporting(bool importing);
  // The message, as HTML; empty text clears it.
  void SetContent(const std::string& html);

  static std::string IdOf(Command command);
  static std::optional<Command> CommandOf(const std::string& id);

  bool OnCommandElement(const HostNotification& record) override;
  long OnDocumentComplete(Notification& notification) override;

  // The keys of a dialog: Tab between the buttons, Enter for the one with
  // the focus or else Import, Space for the one with the focus, Escape
  // for Later (Cancel while importing).
  CommandScope& Commands() { return commands_; }

 protected:
  // Shown, the window takes the keyboard on its first button.
  void OnShowWindow(bool shown) override;
  bool PreTranslate(platform::window::InputMessage& message) override;
  void OnSize(platform::window::Size client) override;
  std::intptr_t OnMessage(platform::window::MessageId id, std::intptr_t a, std::intptr_t b) override;

 private:
  void Reshape();
  // The first button takes the focus, when the window has the keyboard.
  void FocusFirstButton(bool take);
  bool Activate(Command command);

  CommandScope commands_;
};
