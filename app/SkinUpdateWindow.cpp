#include "app/SkinUpdateWindow.h"

#include "platform/window/Region.h"

namespace win = platform::window;

namespace {

struct CommandId {
  SkinUpdateWindow::Command command;
  const char* id;
};
constexpr CommandId kCommands[] = {
    {SkinUpdateWindow::Command::Yes, "button_yes"},
    {SkinUpdateWindow::Command::Later, "button_later"},
    {SkinUpdateWindow::Command::Cancel, "button_cancel"},
};

}  // namespace

SkinUpdateWindow::SkinUpdateWindow() = default;

SkinUpdateWindow::~SkinUpdateWindow() { Destroy(); }

bool SkinUpdateWindow::Create(std::uint32_t style, const win::Rect& rect, win::Window* parent, int id) {
  if (!CHTMLayoutCtrl::Create(style, rect, parent, id)) return false;
  Reshape();
  return true;
}

void SkinUpdateWindow::Reshape() {
  if (!IsTopLevel()) return;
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
  SetContent("Initializing...<br /><br /><input id=\"progress\" type=\"progress\" value=\"0\" maxvalue=\"0\" />");
  if (const ElementPtr root = GetRootElement()) root->Update();
}

void SkinUpdateWindow::SetContent(const std::string& html) {
  const ElementPtr content = GetElementById("content");
  if (!content) return;
  if (html.empty()) {
    content->SetInnerText("");
  } else {
    content->SetInnerHtml(html);
  }
  content->Update();
}

std::string SkinUpdateWindow::IdOf(Command command) {
  for (const CommandId& c : kCommands) {
    if (c.command == command) return c.id;
  }
  return {};
}

std::optional<SkinUpdateWindow::Command> SkinUpdateWindow::CommandOf(const std::string& id) {
  for (const CommandId& c : kCommands) {
    if (id == c.id) return c.command;
  }
  return std::nullopt;
}

bool SkinUpdateWindow::OnCommandElement(const HostNotification& record) {
  const std::optional<Command> command = CommandOf(record.text);
  if (!command) return false;
  CommandSignal(*command);
  return true;
}

long SkinUpdateWindow::OnDocumentComplete(Notification&) {
  SetImporting(false);
  return 0;
}

void SkinUpdateWindow::OnShowWindow(bool shown) { VisibilityChanged(shown); }

std::intptr_t SkinUpdateWindow::OnMessage(win::MessageId id, std::intptr_t a, std::intptr_t b) {
  if (id == kHideMessage) {
    Show(win::ShowCommand::Hide);
    return 0;
  }
  return CHTMLayoutCtrl::OnMessage(id, a, b);
}
