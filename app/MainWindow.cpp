/*
 * Joins the HTML page, its four child views and the keyboard into one window. The page asks for
 * controls by element id and gets the slots, which receive the views once their windows exist;
 * clicks on elements come back as ids and leave as TabSignal or CommandSignal for handlers to act
 * on. The selected tab is kept in the page's attributes, not in a field, and the moves of focus
 * and tab read it from there. Mouse events pass the drag strip before the page; keys pass the
 * access keys and then the command table.
 */
#include "app/MainWindow.h"

#include "app/MenuPreviewView.h"
#include "platform/window/Keys.h"
#include "platform/window/WindowSystem.h"

namespace html = platform::html;
namespace win = platform::window;

namespace {

// Index i stands for the enum value i + 1, so the order must follow MainWindow::Tab; IdOf and
// TabOf both rely on it.
const char* const kTabIds[] = {"tab_structure", "tab_appearance", "tab_help"};

// In the order of MainWindow::Command, which starts at 1: Insert is 7 and sits at index 6. A
// command added to one needs the same place in the other.
const char* const kCommandIds[] = {
    "button_close",  "button_done",       "button_cancel", "button_import",      "button_export",
    "button_rotate", "button_insert",     "button_remove", "button_remove_all",  "button_sample",
    "button_choose_skin", "button_back",  "button_forward",
};

// In the order of the Slot enum, whose values index slots_ directly, without the offset of one.
const char* const kSlotIds[] = {"menu_editor", "item_properties", "menu_preview", "menu_options"};

constexpr int kTabCount = sizeof(kTabIds) / sizeof(kTabIds[0]);
constexpr int kCommandCount = sizeof(kCommandIds) / sizeof(kCommandIds[0]);

}  // namespace

// The slots are filled before any window exists, so OnCreateControl has a control to hand out even
// while its view is not made yet.
MainWindow::MainWindow() : menuPreview_(std::make_unique<MenuPreviewView>()) {
  for (auto& slot : slots_) slot = std::make_shared<WindowControl>();
  BindKeys();
  editorView_.SetCommands(&commands_);
}

// Takes the windows down while the views, members of this object and children of its window, are
// still alive.
MainWindow::~MainWindow() { Destroy(); }

bool MainWindow::Create(std::uint32_t style, const win::Rect& rect, win::Window* parent, int id) {
  if (!CHTMLayoutCtrl::Create(style | win::style::kClipChildren, rect, parent, id)) return false;
  // Each view waits for its element, which places and shows it.
  const std::uint32_t viewStyle = win::style::kChild | win::style::kVisible | win::style::kClipSiblings;
  win::CreateParams p;
  p.parent = this;
  p.style = viewStyle;
  // A view that cannot be made leaves its slot without a window, and Create still returns true.
  if (editorView_.Create(p)) SetSlotWindow(kEditorSlot, &editorView_);
  if (itemView_.Create(viewStyle, win::Rect{}, this, 0)) SetSlotWindow(kItemSlot, &itemView_);
  if (menuPreview_->Create(viewStyle, win::Rect{}, this, 0)) SetPreviewView(menuPreview_.get());
  if (optionsView_.Create(viewStyle, win::Rect{}, this, 0)) SetSlotWindow(kOptionsSlot, &optionsView_);
  // Not drawn: what a screen reader says as the keyboard enters a grid.
  itemView_.SetText("Item properties");
  optionsView_.SetText("Menu options");
  menuPreview_->GetWindow().SetText("Menu preview");
  return true;
}

// Tab::Help is 3 and gives index 2, "tab_help"; 0 or 4 falls outside the table and gives an empty
// id.
std::string MainWindow::IdOf(Tab tab) {
  const int i = static_cast<int>(tab) - 1;
  return i >= 0 && i < kTabCount ? kTabIds[i] : "";
}

std::string MainWindow::IdOf(Command command) {
  const int i = static_cast<int>(command) - 1;
  return i >= 0 && i < kCommandCount ? kCommandIds[i] : "";
}

std::optional<MainWindow::Tab> MainWindow::TabOf(const std::string& id) {
  for (int i = 0; i < kTabCount; ++i) {
    if (id == kTabIds[i]) return static_cast<Tab>(i + 1);
  }
  return std::nullopt;
}

std::optional<MainWindow::Command> MainWindow::CommandOf(const std::string& id) {
  for (int i = 0; i < kCommandCount; ++i) {
    if (id == kCommandIds[i]) return static_cast<Command>(i + 1);
  }
  return std::nullopt;
}

void MainWindow::SetSlotWindow(Slot slot, win::Window* window) { slots_[slot]->SetWindow(window); }

// Does not refresh the Back and Forward buttons; they follow at the next UpdateCommandStates.
void MainWindow::SetPreviewView(PreviewView* view) {
  preview_ = view;
  SetSlotWindow(kPreviewSlot, view != nullptr ? &view->GetWindow() : nullptr);
}

// An element with another id keeps whatever control the notification came with.
long MainWindow::OnCreateControl(Notification& n) {
  const std::string id = GetAttribute(n.element, "id");
  for (int i = 0; i < kSlotCount; ++i) {
    if (id == kSlotIds[i]) n.control = slots_[static_cast<std::size_t>(i)];
  }
  return 0;
}

bool MainWindow::OnCommandElement(const HostNotification& record) {
  if (const std::optional<Tab> tab = TabOf(record.text)) {
    TabSignal(*tab);
  } else if (const std::optional<Command> command = CommandOf(record.text)) {
    CommandSignal(*command);
  }
  return false;
}

long MainWindow::OnHyperlinkClick(const HostNotification&) { return 0; }

// The old selection is cleared before the new tab is looked up, so an unknown tab leaves nothing
// selected and fires no signal. The tab's "panel" attribute holds the "name" of the panel it
// shows.
void MainWindow::SelectTab(Tab tab) {
  const ElementPtr root = GetRootElement();
  if (!root) return;
  RemoveAttribute(SelectFirst(root, "[panel][selected]"), "selected");
  RemoveAttribute(SelectFirst(root, "[name][selected]"), "selected");
  const std::string id = IdOf(tab);
  if (id.empty()) return;
  const ElementPtr tabElement = GetElementById(id);
  if (!tabElement) return;
  const ElementPtr panel = SelectFirst(root, "[name=\"" + GetAttribute(tabElement, "panel") + "\"]");
  SetAttribute(panel, "selected", "");
  SetAttribute(tabElement, "selected", "");
  root->Update();
  // Fired last, because a listener may call FocusCurrentPanel, which reads the selection just
  // written.
  TabSignal(tab);
}

// The wanted state is already there when having "disabled" and `enabled` differ: enabling a button
// without the attribute returns early.
void MainWindow::SetCommandEnabled(Command command, bool enabled) {
  const ElementPtr element = GetElementById(IdOf(command));
  // Every edit asks again; a state that stays costs no new layout of the page.
  if (!element || element->HasAttribute("disabled") != enabled) return;
  if (enabled) {
    RemoveAttribute(element, "disabled");
  } else {
    SetAttribute(element, "disabled", "");
  }
  element->Update();
}

void MainWindow::UpdateCommandStates() {
  SetCommandEnabled(Command::Insert, editorView_.CanInsert());
  SetCommandEnabled(Command::Remove, editorView_.CanRemove());
  SetCommandEnabled(Command::RemoveAll, editorView_.HasItems());
  SetCommandEnabled(Command::Back, preview_ != nullptr && preview_->CanGoBack());
  SetCommandEnabled(Command::Forward, preview_ != nullptr && preview_->CanGoForward());
}

void MainWindow::FocusCurrentPanel() {
  const std::string id = GetAttribute(SelectFirst(GetRootElement(), "[panel][selected]"), "id");
  win::Window* target = nullptr;
  if (id == IdOf(Tab::Structure)) {
    target = &editorView_;
  } else if (id == IdOf(Tab::Appearance)) {
    target = &optionsView_;
  }
  if (target != nullptr && target->IsCreated()) {
    target->SetFocus();
    return;
  }
  // A tab without a pane (help) keeps the keyboard on its tab, where the
  // focus shows, rather than on the page where nothing would.
  if (const ElementPtr tab = GetElementById(id)) {
    SetFocus();
    FocusStop(tab);
  }
}

bool MainWindow::OnMouse(const win::MouseEvent& e) {
  // During a drag the page sees no mouse events; the release of the left button ends it, other
  // buttons do not.
  if (dragging_) {
    if (e.action == win::MouseAction::Move) {
      if (win::Window* frame = Parent()) frame->Move(win::Rect::At(e.screen - grab_, frame->Bounds().GetSize()));
    } else if (e.action == win::MouseAction::Up && e.button == win::MouseButton::Left) {
      dragging_ = false;
      ReleaseCapture();
    }
    return true;
  }
  win::Window* frame = Parent();
  // In a window 819 wide the strip covers x below 783 and y below 36. Without a top-level frame as
  // parent there is nothing to drag.
  const bool onStrip = e.point.y < kDragStripHeight && e.point.x < ClientRect().Width() - kDragStripEndWidth &&
                       frame != nullptr && frame->IsTopLevel();
  // The frame has no caption: this strip stands for it. A double click
  // maximises the frame or gives it its place back; a maximised frame
  // stays where it is.
  if (onStrip && e.action == win::MouseAction::DoubleClick && e.button == win::MouseButton::Left) {
    // On a maximised frame the first press went through to the page, which may hold the capture by
    // now.
    GetPage().ReleaseCapture();
    frame->Maximize(!frame->IsMaximized());
    return true;
  }
  if (onStrip && e.action == win::MouseAction::Down && e.button == win::MouseButton::Left && !frame->IsMaximized()) {
    GetPage().ReleaseCapture();
    // Kept in screen coordinates, since client ones shift as the frame moves. With the frame at
    // (102, 104), a press at (300, 110) gives (198, 6); a move to (310, 120) then puts the frame
    // at (112, 114).
    grab_ = e.screen - Parent()->Bounds().TopLeft();
    dragging_ = true;
    win::Window::SetCapture();
    return true;
  }
  const bool handled = CHTMLayoutCtrl::OnMouse(e);
  // After the page has handled the release, so that a click which changed the tab focuses the new
  // tab's view.
  if (e.action == win::MouseAction::Up && e.button == win::MouseButton::Left) FocusCurrentPanel();
  return handled;
}

// ---- The keyboard ---------------------------------------------------------------

void MainWindow::BindKeys() {
  // Each handler returns whether it took the key; false leaves it to the view that has the focus.
  commands_.Bind(DesignerCommand::NextControl, [this] { return MoveFocusOn(true); });
  commands_.Bind(DesignerCommand::PreviousControl, [this] { return MoveFocusOn(false); });
  commands_.Bind(DesignerCommand::NextPane, [this] { return MoveToPane(true); });
  commands_.Bind(DesignerCommand::PreviousPane, [this] { return MoveToPane(false); });
  commands_.Bind(DesignerCommand::NextTab, [this] { return MoveToTab(true); });
  commands_.Bind(DesignerCommand::PreviousTab, [this] { return MoveToTab(false); });
  commands_.Bind(DesignerCommand::ActivateDefault, [this] { return ActivateDefault(); });
  commands_.Bind(DesignerCommand::Press, [this] { return PressFocused(); });
}

win::Window* MainWindow::ControlWindowOf(const ElementPtr& element) {
  if (!element) return nullptr;
  const std::string id = element->GetAttribute("id");
  for (int i = 0; i < kSlotCount; ++i) {
    if (id == kSlotIds[i]) return slots_[static_cast<std::size_t>(i)]->GetWindow();
  }
  return nullptr;
}

// Follows the page's focus order and skips stops that hold no view, such as buttons.
std::vector<win::Window*> MainWindow::Panes() {
  std::vector<win::Window*> panes;
  for (const ElementPtr& stop : FocusStops()) {
    if (win::Window* w = ControlWindowOf(stop)) panes.push_back(w);
  }
  return panes;
}

bool MainWindow::MoveFocusOn(bool forward) {
  // Tab on the tree moves on to the item grid, which the tree's own Tab
  // does (selecting the grid's first row when none is).
  win::Window* focus = System() != nullptr ? System()->Focus() : nullptr;
  if (forward && focus != nullptr && (focus == &editorView_ || focus->IsDescendantOf(&editorView_))) return false;
  return MoveFocus(forward);
}

bool MainWindow::MoveToPane(bool forward) {
  const std::vector<win::Window*> panes = Panes();
  if (panes.empty()) return false;
  win::Window* focus = System() != nullptr ? System()->Focus() : nullptr;
  // One past the end means that no pane has the focus: forward then starts at the first pane,
  // backward at the last.
  std::size_t at = panes.size();
  for (std::size_t i = 0; i < panes.size(); ++i) {
    // The focus may sit in a child of the view, such as an open text field.
    if (focus != nullptr && (focus == panes[i] || focus->IsDescendantOf(panes[i]))) at = i;
  }
  std::size_t next = forward ? 0 : panes.size() - 1;
  // Wraps round both ways. Adding the size before taking one away keeps the unsigned index from
  // running below zero: with two panes, back from 0 gives (0 + 2 - 1) % 2 = 1.
  if (at < panes.size()) next = forward ? (at + 1) % panes.size() : (at + panes.size() - 1) % panes.size();
  panes[next]->SetFocus();
  return true;
}

bool MainWindow::MoveToTab(bool forward) {
  const std::optional<Tab> current =
      TabOf(GetAttribute(SelectFirst(GetRootElement(), "[panel][selected]"), "id"));
  if (!current) return false;
  const int next = static_cast<int>(*current) + (forward ? 1 : -1);
  // The strip does not wrap round: past the last tab nothing changes.
  if (next >= static_cast<int>(Tab::Structure) && next <= static_cast<int>(Tab::Help)) SelectTab(static_cast<Tab>(next));
  // The key counts as taken at either end of the strip too.
  return true;
}

bool MainWindow::ActivateDefault() {
  // Enter in a view is the view's own (a caption to edit, a value to take).
  if (!HasFocus()) return false;
  // A focused element goes before the page's default button, which is pressed when nothing focused
  // took the key.
  if (PressFocused()) return true;
  return ActivateElement(SelectFirstEnabledVisible(GetRootElement(), ".default"));
}

bool MainWindow::PreTranslate(win::InputMessage& message) {
  if (message.kind != win::InputMessage::Kind::Key) return false;
  const win::KeyEvent& key = message.key;
  // Alt with a letter or a digit; a character that is not the key's own
  // (AltGr typing a sign) is typing, not an access key.
  const bool alt = (key.modifiers & win::modifier::kAlt) != 0 && (key.modifiers & win::modifier::kControl) == 0;
  const bool letter = (key.vk >= 'A' && key.vk <= 'Z') || (key.vk >= '0' && key.vk <= '9');
  // For Alt+E this is 'e'. A key event carrying no character, 'e' or 'E' passes the test below;
  // one carrying another sign does not.
  const char32_t own = key.vk >= 'A' && key.vk <= 'Z' ? static_cast<char32_t>(key.vk - 'A' + 'a') : key.vk;
  if (key.action == win::KeyAction::SysDown && alt && letter &&
      (key.character == 0 || key.character == own || key.character == static_cast<char32_t>(key.vk))) {
    // A letter that no element claims goes on to the commands.
    if (ActivateAccessKey(static_cast<char>(key.vk))) return true;
  }
  return commands_.HandleKey(key);
}

void MainWindow::OnCaptureChanged(win::Window* gaining) {
  // Losing the capture to another window ends the drag. OnMouse sets dragging_ before it takes the
  // capture, so gaining it here must not clear the flag.
  if (gaining != this) dragging_ = false;
  CHTMLayoutCtrl::OnCaptureChanged(gaining);
}
