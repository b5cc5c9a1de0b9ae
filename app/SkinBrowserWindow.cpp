/*
 * Shows a skin browser whose layout is an HTML page, with the grid, pager and search box as child
 * windows laid over elements of that page. When the page asks for a control, the element's id
 * decides which child it gets. Page buttons, window-wide keys and Enter in the search box all end
 * in the same CommandSignal, so listeners need not know where a command came from. The search
 * field and the page's input pass text both ways, and an "example" attribute marks the placeholder
 * as not being a query. Create makes the children, and styles wait for the page if it has no
 * address yet.
 */
#include "app/SkinBrowserWindow.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "app/ControlValue.h"
#include "platform/html/Page.h"
#include "platform/window/Accessible.h"
#include "platform/window/Keys.h"
#include "platform/window/Region.h"
#include "platform/window/controls/EditControl.h"

namespace html = platform::html;
namespace win = platform::window;

namespace {

// These ids tie the code to the page's markup: ControlWindowOf and OnCreateControl both choose by
// them, so a renamed element loses its control.
constexpr const char* kSearchId = "search_query";
constexpr const char* kGridId = "skin_browser_grid";
constexpr const char* kPagerId = "skin_browser_pager";
constexpr const char* kMatchCountId = "match_count";

// The cells: a snapshot at least 200 x 72 (the shipped ones are up to
// 320 x 80, so their captions stay readable) with the skin's name under it.
constexpr int kCellImageWidth = 200;
constexpr int kCellImageHeight = 72;
constexpr int kCellNameHeight = 18;
constexpr int kCellMargin = 8;
constexpr int kCellPadding = 4;
constexpr int kCellBorder = 2;

// 1020 as "1,020".
std::string Grouped(int n) {
  // Commas go in from the right, so an insertion never shifts a place still to come: 1234567 gets
  // one at 4, then at 1, giving "1,234,567". Stopping at 0 keeps "123" from starting with a comma.
  // Negative counts read as "0".
  std::string digits = std::to_string(n < 0 ? 0 : n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

struct CommandId {
  SkinBrowserWindow::Command command;
  const char* id;
};
// Read in both directions, by IdOf and CommandOf. A command without a row has an empty id, and its
// button on the page does nothing.
constexpr CommandId kCommands[] = {
    {SkinBrowserWindow::Command::BrowseAll, "button_browse_all"},
    {SkinBrowserWindow::Command::Favorites, "button_favorites"},
    {SkinBrowserWindow::Command::Search, "button_search"},
    {SkinBrowserWindow::Command::Use, "button_use"},
    {SkinBrowserWindow::Command::Close, "button_close"},
};

// The file's text; empty when it cannot be read.
std::string ReadText(const std::string& path) {
  // Binary mode keeps the line ends as they are. A missing file and an empty one look the same to
  // the caller.
  std::ifstream in(path, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : std::string();
}

// The folder of a page's address, with its closing slash.
std::string FolderOf(const std::string& url) {
  // "skins/page.htm" gives "skins/". An address without a slash gives "", which LoadStyles takes
  // as no page to read beside.
  const std::size_t slash = url.find_last_of('/');
  return slash == std::string::npos ? std::string() : url.substr(0, slash + 1);
}

}  // namespace

// The search box: an edit field laid over the page's text input. Keys typed
// into it travel through the page to the input first, so that the input's
// handler hears them on their way down (Enter searches); the field edits as
// a key comes back up from the input. The input's value is the field's text
// in UTF-8, as the page keeps it.
class SkinBrowserWindow::SearchBox : public win::controls::EditControl {
 public:
  // The focus leaves through this class's handlers.
  ~SearchBox() override { Destroy(); }

  // Made without the visible style, unlike the grid and the pager. The tab stop lets the keyboard
  // focus reach it.
  bool Create(win::Window& host) {
    win::CreateParams p;
    p.parent = &host;
    p.style = win::style::kChild | win::style::kTabStop;
    return win::Window::Create(p);
  }

  // Readers hear what the field is for, and the example it shows while
  // empty is no text of the person's.
  win::AccessibleSource* Accessibility() override {
    // Made at the first request and kept, so the returned pointer stays good for as long as the
    // box lives.
    if (!reading_) reading_ = std::make_unique<Reading>(*this);
    return reading_.get();
  }

  // The answer to the input's request for a control.
  std::shared_ptr<html::EmbeddedControl> Bind(const html::ElementPtr& element) {
    // A new page brings a new input, so the field is tied to it afresh. The old text is cleared
    // first, which leaves nothing of the last page behind even when the element is null or its
    // value empty. The handler joins the element here because typing only edits the field through
    // it.
    element_ = element;
    SetText({});
    if (element) TakeValue(element->Value());
    auto binding = std::make_shared<Binding>(*this);
    if (element) element->AttachHandler(binding, html::kKeyEvents);
    return binding;
  }

 protected:
  // What the person changed goes into the input.
  void OnChange() override {
    // Should the input report this value back through ValueChanged, TakeValue finds it equal to
    // the field's text and stops, so the caret stays where the person is typing.
    if (const html::ElementPtr element = element_.lock()) element->SetValue(Text());
  }

  win::Colour TextColour() const override { return ShowsExample() ? kExampleColour : EditControl::TextColour(); }

  // Nothing is edited here. The key goes to the page, comes back up to
  // Binding::HandleElementEvent, and only then reaches the edit field through EditKey. Without a
  // bound input there is no page, and the key is left unhandled.
  bool OnKey(const win::KeyEvent& event) override {
    html::Page* page = OwnerPage();
    if (page == nullptr) return false;
    const html::ElementPtr element = element_.lock();
    // The key calls below name no element, so the page's own focus must be on the input before
    // they are made.
    if (page->Focus() != element) page->SetFocus(element);
    unsigned modifiers = 0;
    if (event.modifiers & win::modifier::kControl) modifiers |= html::kCtrl;
    if (event.modifiers & win::modifier::kShift) modifiers |= html::kShift;
    if (event.modifiers & win::modifier::kAlt) modifiers |= html::kAlt;
    switch (event.action) {
      case win::KeyAction::Down: return page->KeyDown(static_cast<unsigned>(event.vk), modifiers);
      case win::KeyAction::Up: return page->KeyUp(static_cast<unsigned>(event.vk), modifiers);
      case win::KeyAction::Char: return page->Char(event.character, modifiers);
      default: return false;
    }
  }

  void OnSetFocus(win::Window* other) override {
    if (html::Page* page = OwnerPage()) page->SetFocus(element_.lock());
    EditControl::OnSetFocus(other);
  }

  // The page's focus is cleared only while it is still on this input. If another element has
  // already taken it, clearing it would rob that element.
  void OnKillFocus(win::Window* other) override {
    const html::ElementPtr element = element_.lock();
    html::Page* page = OwnerPage();
    if (page != nullptr && page->Focus() == element) page->SetFocus(nullptr);
    EditControl::OnKillFocus(other);
  }

 private:
  // What the page holds of the field: the control it places over the input,
  // and the handler on the input that edits as a key comes back up.
  class Binding : public CHTMLayoutCtrl::WindowControl, public html::ElementHandler {
   public:
    explicit Binding(SearchBox& box) : WindowControl(&box) {}

    void ValueChanged(const std::string& value) override {
      if (SearchBox* box = Box()) box->TakeValue(value);
    }

    bool HandleElementEvent(const html::ElementPtr& element, unsigned group, html::EventParams& params) override {
      // A key passes the input on its way down and again on its way up. Acting on both would type
      // each letter twice, so the sinking pass is let through, as are events aimed at another
      // element.
      if (group != html::kKeyEvents || (params.cmd & html::kSinking) != 0 || params.target != element) return false;
      SearchBox* box = Box();
      return box != nullptr && box->EditKey(static_cast<const html::KeyParams&>(params));
    }

   private:
    // The cast holds because the constructor takes nothing but a SearchBox. Callers test for null,
    // in case the window is no longer there.
    SearchBox* Box() const { return static_cast<SearchBox*>(GetWindow()); }
  };

  class Reading : public win::AccessibleSource {
   public:
    explicit Reading(SearchBox& box) : box_(box) {}
    win::AccessibleNode AccessibleSelf() override {
      win::AccessibleNode self = Field().AccessibleSelf();
      self.name = "Search by tags";
      if (box_.ShowsExample()) self.value.clear();
      return self;
    }
    bool AccessibleSetValue(std::uintptr_t key, const std::string& value) override {
      return Field().AccessibleSetValue(key, value);
    }

   private:
    // The class name in the call matters: a plain Accessibility() would return this same Reading,
    // and AccessibleSelf would call itself without end.
    win::AccessibleSource& Field() { return *box_.EditControl::Accessibility(); }
    SearchBox& box_;
  };

  static constexpr win::Colour kExampleColour = win::Colour::Rgb(150, 150, 150);

  // Only the attribute's presence counts; it is set with an empty value.
  bool ShowsExample() const {
    const html::ElementPtr element = element_.lock();
    return element && element->HasAttribute("example");
  }

  html::Page* OwnerPage() const {
    const html::ElementPtr element = element_.lock();
    return element ? element->OwnerPage() : nullptr;
  }

  // The page set the input's value; the caret goes to its end.
  void TakeValue(const std::string& value) {
    // Equal text is left alone, since setting it again would throw the caret to the end in the
    // middle of typing.
    if (value == Text()) return;
    SetText(value);
    SetSel(static_cast<int>(Text().size()), static_cast<int>(Text().size()));
  }

  // A key that came back up from the input, as the field takes it.
  bool EditKey(const html::KeyParams& key) {
    win::KeyEvent event;
    // Only the low two bits tell the kind of key event, so flags above them do not disturb the
    // match. Whatever is neither down nor up counts as a character.
    switch (key.cmd & 3u) {
      case html::kKeyDown: event.action = win::KeyAction::Down; break;
      case html::kKeyUp: event.action = win::KeyAction::Up; break;
      default: event.action = win::KeyAction::Char; break;
    }
    // The page uses one keyCode field for two things: a character for typed text, a virtual key
    // otherwise.
    if (event.action == win::KeyAction::Char) {
      event.character = static_cast<char32_t>(key.keyCode);
    } else {
      event.vk = static_cast<int>(key.keyCode);
    }
    if (key.modifiers & html::kCtrl) event.modifiers |= win::modifier::kControl;
    if (key.modifiers & html::kShift) event.modifiers |= win::modifier::kShift;
    if (key.modifiers & html::kAlt) event.modifiers |= win::modifier::kAlt;
    // Calls the base class by name. The virtual OnKey would send the key to the page again, and it
    // would go round for ever.
    return EditControl::OnKey(event);
  }

  // Weak, so that the field does not keep an element of a replaced page alive; each use locks it
  // and copes with null.
  std::weak_ptr<html::Element> element_;
  std::unique_ptr<Reading> reading_;
};

// The handler is shared because the page's input holds it too. Its slots capture this window,
// which is why the destructor must disconnect them.
SkinBrowserWindow::SkinBrowserWindow()
    : searchBox_(std::make_unique<SearchBox>()), searchHandler_(std::make_shared<EditBoxHandler>()) {
  BindKeys();
  searchHandler_->Key.connect([this](int key, EditBoxHandler::KeyState kind, int modifiers) {
    return OnSearchKey(key, kind, modifiers);
  });
  searchHandler_->Focus.connect([this](EditBoxHandler::FocusState state) { return OnSearchFocus(state); });
}

SkinBrowserWindow::~SkinBrowserWindow() {
  // Done here, while the children and this class's overrides still exist; from a base destructor,
  // virtual calls would no longer reach them.
  Destroy();
  // The page's search box may hold the handler longer than this window.
  searchHandler_->Key.disconnect_all_slots();
  searchHandler_->Focus.disconnect_all_slots();
}

// Fails if the window or one of its children cannot be made; the children after a failed one are
// not attempted.
bool SkinBrowserWindow::Create(std::uint32_t style, const win::Rect& rect, win::Window* parent, int id) {
  if ((style & win::style::kChild) == 0) style |= win::style::kSizeBox;
  if (!CHTMLayoutCtrl::Create(style, rect, parent, id)) return false;
  if (IsTopLevel()) SetMinimumSize({kMinWidth, kMinHeight});
  Reshape();
  grid_.SetImageSize(kCellImageWidth, kCellImageHeight);
  grid_.SetCellMargin(kCellMargin);
  grid_.SetCellPadding(kCellPadding);
  grid_.SetCellBorderWidth(kCellBorder);
  grid_.SetNameHeight(kCellNameHeight);
  grid_.SetFillWidth(true);
  grid_.SetPreviewPopups(true);
  grid_.SetPopupCaptions(true);
  grid_.SetFavoriteIcons(true);
  // The children start with an empty rectangle, because the page's layout gives them their places.
  return grid_.Create(win::style::kChild | win::style::kVisible | win::style::kClipSiblings, {}, this, 0) &&
         pager_.Create(win::style::kChild | win::style::kVisible | win::style::kClipChildren, {}, this, 0) &&
         searchBox_->Create(*this);
}

win::controls::EditControl& SkinBrowserWindow::GetSearchBox() { return *searchBox_; }

// A shape fits one size only, so it is made anew after creation, each resize and each change of
// maximizing. A child window gets none, and a maximized one drops its shape so that its corners
// fill the screen.
void SkinBrowserWindow::Reshape() {
  if (!IsTopLevel()) return;
  if (IsMaximized()) {
    SetShape(std::nullopt);
    return;
  }
  const win::Size size = WindowRect().GetSize();
  SetShape(win::Region::RoundRect(win::Rect::OfSize(size), {kCornerSize, kCornerSize}));
}

void SkinBrowserWindow::OnSize(win::Size client) {
  CHTMLayoutCtrl::OnSize(client);
  Reshape();
}

void SkinBrowserWindow::OnMaximize(bool) { Reshape(); }

bool SkinBrowserWindow::OnMouse(const win::MouseEvent& e) {
  if (dragging_) {
    if (e.action == win::MouseAction::Move) {
      // Works in screen coordinates, as points relative to the window would shift while it moves.
      // A window at (280, 200) gripped at (300, 210) has a grab of (20, 10); with the pointer at
      // (350, 260) it goes to (330, 250).
      Move(win::Rect::At(e.screen - grab_, Bounds().GetSize()));
    } else if (e.action == win::MouseAction::Up && e.button == win::MouseButton::Left) {
      dragging_ = false;
      ReleaseCapture();
    }
    return true;
  }
  // The caption, but for what the page puts on it.
  const bool onCaption = IsTopLevel() && e.point.y < kDragStripHeight && e.button == win::MouseButton::Left;
  if (onCaption && e.action == win::MouseAction::DoubleClick) {
    GetPage().ReleaseCapture();
    Maximize(!IsMaximized());
    return true;
  }
  if (onCaption && e.action == win::MouseAction::Down && !IsMaximized()) {
    GetPage().ReleaseCapture();
    grab_ = e.screen - Bounds().TopLeft();
    // Set before the capture is taken: OnCaptureChanged keeps the flag when this window is the one
    // gaining it.
    dragging_ = true;
    win::Window::SetCapture();
    return true;
  }
  return CHTMLayoutCtrl::OnMouse(e);
}

void SkinBrowserWindow::OnCaptureChanged(win::Window* gaining) {
  // Losing the capture to another window ends the drag, as the button's release may then never
  // arrive here.
  if (gaining != this) dragging_ = false;
  CHTMLayoutCtrl::OnCaptureChanged(gaining);
}

void SkinBrowserWindow::SetBusy(bool busy) {
  const ElementPtr wait = GetElementById("wait");
  SetStyleAttribute(wait, "display", busy ? "block" : "none");
  if (wait) wait->Update(true);
  // Painted at once rather than with the next messages, so the notice is visible before the caller
  // goes on with its work.
  if (IsCreated()) Redraw(nullptr, win::redraw::kInvalidate | win::redraw::kUpdateNow | win::redraw::kAllChildren);
}

void SkinBrowserWindow::LoadStyles() {
  const std::string folder = FolderOf(GetPage().Url());
  // Noted before the address is checked. If no page is there yet, OnDocumentComplete sees the flag
  // and calls this again, as it does for each later page.
  stylesWanted_ = true;
  if (folder.empty()) return;
  grid_.SetStyle(ReadText(folder + "grid.css"));
  grid_.SetBaseFolder(folder + "base/");
  pager_.SetStyle(ReadText(folder + "pager.css"));
  pager_.SetBaseFolder(folder + "base/");
  grid_.Refresh();
  pager_.Refresh();
}

std::string SkinBrowserWindow::GetSearchText() const {
  const ElementPtr box = GetElementById(kSearchId);
  const std::string text = ControlValue::Get(box).ToString();
  // The placeholder is dropped only when the mark and the text agree, so the same words typed by a
  // person, without the mark, still count as a search.
  if (!box || (box->HasAttribute("example") && text == kPlaceholder)) return {};
  return text;
}

void SkinBrowserWindow::ClearSearch() {
  const ElementPtr box = GetElementById(kSearchId);
  if (!box) return;
  // A focused box must be left truly empty. The placeholder is otherwise removed when focus
  // arrives, which has already happened, so typing would be added to it.
  const bool focused = GetPage().Focus() == box;
  ControlValue::Set(box, ControlValue(focused ? "" : kPlaceholder));
  if (focused) {
    RemoveAttribute(box, "example");
  } else {
    SetAttribute(box, "example", "");
  }
}

std::string SkinBrowserWindow::MatchText(int count, bool searched) {
  // Zero and below read the same with or without a search. Otherwise 1020 gives "1,020 skins
  // match" after a search and "1,020 skins" when browsing.
  if (count <= 0) return "No skins match";
  if (count == 1) return searched ? "1 skin matches" : "1 skin";
  return Grouped(count) + (searched ? " skins match" : " skins");
}

void SkinBrowserWindow::SetMatchCount(int count, bool searched) {
  const ElementPtr e = GetElementById(kMatchCountId);
  if (!e) return;
  e->SetInnerText(MatchText(count, searched));
  e->Update();
}

std::string SkinBrowserWindow::GetMatchText() const {
  const ElementPtr e = GetElementById(kMatchCountId);
  return e ? e->InnerText() : std::string();
}

// Keeps to the same ids and the same test for a created search box as OnCreateControl; change the
// two together.
win::Window* SkinBrowserWindow::ControlWindowOf(const ElementPtr& element) {
  if (!element) return nullptr;
  const std::string id = element->GetAttribute("id");
  if (id == kGridId) return &grid_;
  if (id == kPagerId) return &pager_;
  if (id == kSearchId && searchBox_->IsCreated()) return searchBox_.get();
  return nullptr;
}

void SkinBrowserWindow::BindKeys() {
  commands_.Bind(DesignerCommand::NextControl, [this] { return MoveFocus(true); });
  commands_.Bind(DesignerCommand::PreviousControl, [this] { return MoveFocus(false); });
  commands_.Bind(DesignerCommand::Press, [this] { return PressFocused(); });
  commands_.Bind(DesignerCommand::ActivateDefault, [this] { return ActivateDefault(); });
  commands_.Bind(DesignerCommand::Dismiss, [this] {
    // Only announces the wish to close; the window is not taken down here, that is left to whoever
    // listens.
    CommandSignal(Command::Close);
    return true;
  });
}

bool SkinBrowserWindow::ActivateDefault() {
  // In the search box Enter searches: the key goes on to the box.
  if (searchBox_->IsCreated() && searchBox_->HasFocus()) return false;
  // A focused element that can be pressed comes before the default, so Enter on the Close button
  // closes. Only when nothing was pressed does Enter mean Use.
  if (PressFocused()) return true;
  CommandSignal(Command::Use);
  return true;
}

bool SkinBrowserWindow::PreTranslate(win::InputMessage& message) {
  if (message.kind != win::InputMessage::Kind::Key) return false;
  return commands_.HandleKey(message.key);
}

std::string SkinBrowserWindow::IdOf(Command command) {
  for (const CommandId& c : kCommands) {
    if (c.command == command) return c.id;
  }
  return {};
}

std::optional<SkinBrowserWindow::Command> SkinBrowserWindow::CommandOf(const std::string& id) {
  for (const CommandId& c : kCommands) {
    if (id == c.id) return c.command;
  }
  return std::nullopt;
}

// The record's text is the element's id. An unknown id returns false and sends no signal.
bool SkinBrowserWindow::OnCommandElement(const HostNotification& record) {
  const std::optional<Command> command = CommandOf(record.text);
  if (!command) return false;
  CommandSignal(*command);
  return true;
}

long SkinBrowserWindow::OnCreateControl(Notification& n) {
  const std::string id = GetAttribute(n.element, "id");
  if (id == kGridId) {
    n.control = std::make_shared<WindowControl>(&grid_);
  } else if (id == kPagerId) {
    n.control = std::make_shared<WindowControl>(&pager_);
  } else if (id == kSearchId && searchBox_->IsCreated()) {
    // Unlike the plain wrappers above, Bind also copies the input's value into the field and
    // attaches the key handler that makes typing work.
    n.control = searchBox_->Bind(n.element);
  }
  return 0;
}

long SkinBrowserWindow::OnDocumentComplete(Notification&) {
  if (const ElementPtr box = GetElementById(kSearchId)) {
    // Each page has its own input, so the handler is attached and the placeholder put in again for
    // every completed page.
    EventHandler::Attach(searchHandler_, box);
    ControlValue::Set(box, ControlValue(kPlaceholder));
    SetAttribute(box, "example", "");
  }
  if (stylesWanted_) LoadStyles();
  return 0;
}

bool SkinBrowserWindow::OnSearchKey(int keyCode, EditBoxHandler::KeyState kind, int) {
  // One press of Enter gives a down, a character and an up event. Answering the character alone
  // starts one search instead of three.
  if (keyCode != 13 || kind != EditBoxHandler::KeyState::Character) return false;
  CommandSignal(Command::Search);
  return true;
}

bool SkinBrowserWindow::OnSearchFocus(EditBoxHandler::FocusState state) {
  const ElementPtr box = GetElementById(kSearchId);
  if (!box) return false;
  const std::string text = ControlValue::Get(box).ToString();
  // Gaining focus empties the box only if it holds the placeholder; losing it brings the
  // placeholder back only if the box is empty, so typed text survives both. The result is false in
  // every case, as the focus change is watched and not used up.
  if (state == EditBoxHandler::FocusState::Got) {
    if (text == kPlaceholder) {
      ControlValue::Set(box, ControlValue(""));
      RemoveAttribute(box, "example");
    }
  } else if (text.empty()) {
    ControlValue::Set(box, ControlValue(kPlaceholder));
    SetAttribute(box, "example", "");
  }
  return false;
}
