/*
 * Draws and edits one line of UTF-8 text in a child window that stands in for an input element of
 * an HTML page. A key goes from the window to the page, which routes it to the element; the
 * handler attached there applies it to the box's text and writes the result back to the element.
 * Values set on the page's side arrive through the binding and replace the text. The caret is a
 * byte offset that has to stay on a character boundary, while the scroll offset is in pixels and
 * is brought up to date by painting.
 */
#include "app/LineEdit.h"

#include <algorithm>
#include <cstdlib>

#include "app/CHTMLayoutCtrl.h"
#include "platform/html/Page.h"
#include "platform/window/Keys.h"

namespace html = platform::html;
namespace win = platform::window;

namespace {

constexpr unsigned kUtf8CodePage = 65001;
constexpr int kTextInset = 2;
const win::Colour kBoxColour = win::Colour::Rgb(255, 255, 255);
const win::Colour kTextColour = win::Colour::Rgb(0, 0, 0);
// The placeholder look, while the page marks the input as an example.
const win::Colour kExampleColour = win::Colour::Rgb(150, 150, 150);

// The lead byte carries the length and each following byte six bits: U+20AC becomes E2 82 AC. The
// caller has to keep out surrogates and values above 0x10FFFF, which are not checked here.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The bytes after a lead byte have 10 as their top two bits. The cast keeps the test independent
// of whether char is signed.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

unsigned PageModifiers(unsigned modifiers) {
  unsigned out = 0;
  if (modifiers & win::modifier::kControl) out |= html::kCtrl;
  if (modifiers & win::modifier::kShift) out |= html::kShift;
  if (modifiers & win::modifier::kAlt) out |= html::kAlt;
  return out;
}

}  // namespace

// What the page holds of the box: the control it places on the input, and
// the handler on the input that edits as a key comes back up from it.
class LineEdit::Binding : public CHTMLayoutCtrl::WindowControl, public html::ElementHandler {
 public:
  explicit Binding(LineEdit& edit) : WindowControl(&edit) {}

  // Box() is tested for null here and in the key handler, since the page shares ownership of the
  // binding and may hold it longer than the window.
  void ValueChanged(const std::string& value) override {
    if (LineEdit* edit = Box()) edit->TakeValue(value);
  }

  bool HandleElementEvent(const html::ElementPtr& element, unsigned group, html::EventParams& params) override {
    // The group is tested first because the cast to KeyParams below relies on it. Skipping the
    // sinking pass keeps one key from being applied twice.
    if (group != html::kKeyEvents || (params.cmd & html::kSinking) != 0 || params.target != element) return false;
    LineEdit* edit = Box();
    if (edit == nullptr) return false;
    const auto& key = static_cast<const html::KeyParams&>(params);
    const std::string before = edit->text_;
    if (!edit->Edit(key.cmd & 3u, key.keyCode)) return false;
    // A caret move leaves the value alone. text_ is already up to date here, so if this value is
    // reported back, TakeValue finds it equal and the caret stays where the edit put it.
    if (edit->text_ != before) element->SetValue(edit->text_);
    return true;
  }

 private:
  LineEdit* Box() const { return static_cast<LineEdit*>(GetWindow()); }
};

LineEdit::LineEdit() = default;

LineEdit::~LineEdit() { Destroy(); }

bool LineEdit::Create(win::Window& host, int id) {
  win::CreateParams p;
  p.parent = &host;
  p.style = win::style::kChild | win::style::kTabStop;
  p.id = id;
  p.background = kBoxColour;
  p.cursor = win::CursorShape::IBeam;
  return win::Window::Create(p);
}

// Starts afresh from the element's value, with the caret at its end. The element may be null: the
// box is then empty and no handler is attached.
std::shared_ptr<html::EmbeddedControl> LineEdit::Bind(const html::ElementPtr& element) {
  element_ = element;
  text_.clear();
  caret_ = 0;
  scroll_ = 0;
  if (element) TakeValue(element->Value());
  auto binding = std::make_shared<Binding>(*this);
  if (element) element->AttachHandler(binding, html::kKeyEvents);
  return binding;
}

void LineEdit::TakeValue(const std::string& value) {
  if (value == text_) return;
  text_ = value;
  caret_ = text_.size();
  if (IsCreated()) Invalidate(false);
}

// Steps back over continuation bytes to the lead byte: in 61 C3 A9, offset 3 goes to 1, then to 0.
std::size_t LineEdit::PreviousCharacter(std::size_t at) const {
  if (at == 0) return 0;
  --at;
  while (at > 0 && IsContinuation(text_[at])) --at;
  return at;
}

std::size_t LineEdit::NextCharacter(std::size_t at) const {
  if (at >= text_.size()) return text_.size();
  ++at;
  while (at < text_.size() && IsContinuation(text_[at])) ++at;
  return at;
}

// Returns true for a key the box takes, even when nothing changes, such as Backspace at the start;
// false leaves the key to others.
bool LineEdit::Edit(unsigned command, unsigned code) {
  const std::size_t before = caret_;
  const std::size_t length = text_.size();
  if (command == html::kKeyChar) {
    // Control characters (Backspace and Enter come this way too) and what
    // is no character at all are not text.
    if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    std::string bytes;
    AppendUtf8(static_cast<char32_t>(code), bytes);
    text_.insert(caret_, bytes);
    caret_ += bytes.size();
  } else if (command == html::kKeyDown) {
    switch (code) {
      case html::kVkBack: {
        const std::size_t from = PreviousCharacter(caret_);
        text_.erase(from, caret_ - from);
        caret_ = from;
        break;
      }
      // At the end of the text NextCharacter returns the size, so nothing is erased.
      case html::kVkDelete: text_.erase(caret_, NextCharacter(caret_) - caret_); break;
      case html::kVkLeft: caret_ = PreviousCharacter(caret_); break;
      case html::kVkRight: caret_ = NextCharacter(caret_); break;
      case html::kVkHome: caret_ = 0; break;
      case html::kVkEnd: caret_ = text_.size(); break;
      default: return false;
    }
  } else {
    return false;
  }
  // Both are compared because Delete shortens the text without moving the caret.
  if (IsCreated() && (caret_ != before || text_.size() != length)) Invalidate(false);
  return true;
}

// The offset has to be a character boundary, or a cut sequence would be measured. The small canvas
// of its own lets OnMouse measure outside a paint.
int LineEdit::TextWidth(std::size_t bytes) const {
  win::Canvas measure(win::Size{1, 1});
  measure.SetCodePage(kUtf8CodePage);
  return measure.TextExtent(std::string_view(text_).substr(0, bytes)).width;
}

void LineEdit::OnPaint(win::Canvas& canvas, const win::Rect&) {
  const win::Rect client = ClientRect();
  canvas.FillSolidRect(client, kBoxColour);
  canvas.SetCodePage(kUtf8CodePage);
  const html::ElementPtr element = element_.lock();
  const bool example = element && element->HasAttribute("example");
  // Keep the caret in sight.
  const int caretX = TextWidth(caret_);
  const int room = std::max(1, client.Width() - 2 * kTextInset);
  // Scrolls just far enough: with room for 100 pixels and the caret at 130, scroll_ becomes 30;
  // moving the caret back to 10 then makes it 10.
  if (caretX - scroll_ > room) scroll_ = caretX - room;
  if (caretX < scroll_) scroll_ = caretX;
  const int height = canvas.TextMetrics().height;
  const int top = (client.Height() - height) / 2;
  canvas.SetBackgroundMode(win::BackgroundMode::Transparent);
  canvas.SetTextColour(example ? kExampleColour : kTextColour);
  canvas.TextOut({kTextInset - scroll_, top}, text_);
  if (HasFocus()) {
    const int x = kTextInset + caretX - scroll_;
    canvas.FillSolidRect({x, top, x + 1, top + height}, kTextColour);
  }
}

bool LineEdit::OnMouse(const win::MouseEvent& event) {
  if (event.action != win::MouseAction::Down || event.button != win::MouseButton::Left) return false;
  if (!HasFocus()) SetFocus();
  // The caret goes to the character boundary nearest to the press.
  const int x = event.point.x - kTextInset + scroll_;
  std::size_t best = 0;
  int bestDistance = std::abs(x);
  // With boundaries at 0, 8 and 16 pixels, a press at 11 picks the one at 8. On a tie the earlier
  // one stays.
  for (std::size_t at = NextCharacter(0); at <= text_.size(); at = NextCharacter(at)) {
    const int distance = std::abs(TextWidth(at) - x);
    if (distance < bestDistance) {
      best = at;
      bestDistance = distance;
    }
    // NextCharacter stays at the size once there, so the loop condition alone would never end it.
    // This also covers empty text.
    if (at == text_.size()) break;
  }
  caret_ = best;
  Invalidate(false);
  return true;
}

bool LineEdit::OnKey(const win::KeyEvent& event) {
  const html::ElementPtr element = element_.lock();
  html::Page* page = element ? element->OwnerPage() : nullptr;
  if (page == nullptr) return false;
  // The page's focus has to be on the element first, as the handler ignores keys aimed at another
  // target.
  if (page->Focus() != element) page->SetFocus(element);
  const unsigned modifiers = PageModifiers(event.modifiers);
  switch (event.action) {
    case win::KeyAction::Down: return page->KeyDown(static_cast<unsigned>(event.vk), modifiers);
    case win::KeyAction::Up: return page->KeyUp(static_cast<unsigned>(event.vk), modifiers);
    case win::KeyAction::Char: return page->Char(event.character, modifiers);
    default: return false;
  }
}

void LineEdit::OnSetFocus(win::Window*) {
  const html::ElementPtr element = element_.lock();
  if (html::Page* page = element ? element->OwnerPage() : nullptr) page->SetFocus(element);
  Invalidate(false);
}

void LineEdit::OnKillFocus(win::Window*) {
  const html::ElementPtr element = element_.lock();
  html::Page* page = element ? element->OwnerPage() : nullptr;
  // Clears the page's focus only while it is still on this element, so a focus already moved to
  // another one is kept.
  if (page != nullptr && page->Focus() == element) page->SetFocus(nullptr);
  if (IsCreated()) Invalidate(false);
}
