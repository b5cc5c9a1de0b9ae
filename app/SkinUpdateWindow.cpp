/*
 * Shows a question or an import's progress in an HTML page and turns its buttons into commands.
 * `SetImporting` writes the buttons of the moment, and a click on one arrives in
 * `OnCommandElement`, which sends `CommandSignal`; the listeners do the work. Keys are caught in
 * `PreTranslate` and go through `commands_` to the same page elements. The page must be loaded
 * before buttons or message can be set, so `OnDocumentComplete` sets up the question.
 */
#include "app/SkinUpdateWindow.h"

#include "platform/window/Region.h"

namespace win = platform::window;

namespace {

struct UpdateCommandId {
  SkinUpdateWindow::Command command;
  const char* id;
};
// Read in both directions, by `IdOf` and `CommandOf`. The ids must match those that `SetImporting`
// writes.
constexpr UpdateCommandId kUpdateCommands[] = {
    {SkinUpdateWindow::Command::Yes, "button_yes"},
    {SkinUpdateWindow::Command::Later, "button_later"},
    {SkinUpdateWindow::Command::Cancel, "button_cancel"},
};

}  // namespace

SkinUpdateWindow::SkinUpdateWindow() {
  commands_.Bind(DesignerCommand::NextControl, [this] { return MoveFocus(true); });
  commands_.Bind(DesignerCommand::PreviousControl, [this] { return MoveFocus(false); });
  commands_.Bind(DesignerCommand::Press, [this] { return PressFocused(); });
  commands_.Bind(DesignerCommand::ActivateDefault, [this] { return PressFocused() || Activate(Command::Yes); });
  // The two buttons are never on the page together: during an import Cancel is found, otherwise
  // the call falls through to Later.
  commands_.Bind(DesignerCommand::Dismiss, [this] { return Activate(Command::Cancel) || Activate(Command::Later); });
}

// Destroyed here, while the overrides, signals and key bindings of this class still exist.
SkinUpdateWindow::~SkinUpdateWindow() { Destroy(); }

bool SkinUpdateWindow::Create(std::uint32_t style, const win::Rect& rect, win::Window* parent, int id) {
  if (!CHTMLayoutCtrl::Create(style, rect, parent, id)) return false;
  Reshape();
  return true;
}

void SkinUpdateWindow::Reshape() {
  if (!IsTopLevel()) return;
  // The shape covers the whole window from its own origin, not just the client area, so it is made
  // again after each change of size.
  const win::Size size = WindowRect().GetSize();
  SetShape(win::Region::RoundRect(win::Rect::OfSize(size), {kCornerSize, kCornerSize}));
}

void SkinUpdateWindow::OnSize(win::Size client) {
  CHTMLayoutCtrl::OnSize(client);
  Reshape();
}

void SkinUpdateWindow::SetImporting(bool importing) {
  if (const ElementPtr buttons = GetElementById("buttons")) {
    buttons->SetInnerHtml(importing ? "<div id=\"button_cancel\"></div>"
                                    : "<div id=\"button_yes\"></div><div id=\"button_later\"></div>");
  }
  // This replaces the message, so a caller with its own text sets it after `SetImporting`.
  SetContent("Initializing...<br /><br /><input id=\"progress\" type=\"progress\" value=\"0\" maxvalue=\"0\" />");
  if (const ElementPtr root = GetRootElement()) root->Update();
  // The buttons were made anew: the keyboard stays on the window's first.
  FocusFirstButton(false);
}

void SkinUpdateWindow::FocusFirstButton(bool take) {
  // Without `take` the focus only moves inside a window that already has it, so starting an import
  // does not pull the keyboard from another window.
  if (!IsCreated() || !IsVisible() || !(take || HasFocus())) return;
  const std::vector<ElementPtr> stops = FocusStops();
  if (!stops.empty()) FocusStop(stops.front());
}

bool SkinUpdateWindow::Activate(Command command) { return ActivateElement(GetElementById(IdOf(command))); }

bool SkinUpdateWindow::PreTranslate(win::InputMessage& message) {
  return message.kind == win::InputMessage::Kind::Key && commands_.HandleKey(message.key);
}

void SkinUpdateWindow::SetContent(const std::string& html) {
  const ElementPtr content = GetElementById("content");
  // Before the page is loaded the text is dropped, not kept for later.
  if (!content) return;
  if (html.empty()) {
    content->SetInnerText("");
  } else {
    content->SetInnerHtml(html);
  }
  content->Update();
}

std::string SkinUpdateWindow::IdOf(Command command) {
  for (const UpdateCommandId& c : kUpdateCommands) {
    if (c.command == command) return c.id;
  }
  return {};
}

std::optional<SkinUpdateWindow::Command> SkinUpdateWindow::CommandOf(const std::string& id) {
  for (const UpdateCommandId& c : kUpdateCommands) {
    if (id == c.id) return c.command;
  }
  return std::nullopt;
}

bool SkinUpdateWindow::OnCommandElement(const HostNotification& record) {
  const std::optional<Command> command = CommandOf(record.text);
  // Other elements' commands are left unhandled.
  if (!command) return false;
  CommandSignal(*command);
  return true;
}

long SkinUpdateWindow::OnDocumentComplete(Notification&) {
  SetImporting(false);
  return 0;
}

void SkinUpdateWindow::OnShowWindow(bool shown) {
  // Listeners hear of it first, so they can disable the main window before the focus is taken.
  VisibilityChanged(shown);
  // The frame under it is disabled meanwhile: the keys are this window's.
  if (shown) FocusFirstButton(true);
}

std::intptr_t SkinUpdateWindow::OnMessage(win::MessageId id, std::intptr_t a, std::intptr_t b) {
  if (id == kHideMessage) {
    Show(win::ShowCommand::Hide);
    return 0;
  }
  return CHTMLayoutCtrl::OnMessage(id, a, b);
}
