#include "platform/window/gtk/GtkInput.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "platform/text/Utf8.h"
#include "platform/window/Keys.h"
#include "platform/window/gtk/DesktopZoom.h"

namespace platform::window {

struct GtkInput::Impl {
  Queue queue;
  NativeOf nativeOf;
  GtkIMContext* context = nullptr;
  GtkWidget* client = nullptr;  // the GtkWindow the context works in
  GdkWindow* clientWindow = nullptr;  // its GDK window, once it has one
  GtkWidget* keyboard = nullptr;      // our GtkWindow that has the keyboard
  WindowHandle focus;           // the layer's focus, when it takes text
  bool focused = false;         // the context was told focus in
  bool filtering = false;       // inside FilterKey: commits are collected
  std::string committed;
  // Hardware key codes whose press the context took and that were queued
  // as keys: their release is queued too.
  std::set<unsigned> pressed;

  // The text's characters as keys of their own, as typed text arrives from
  // an input method.
  void QueueText(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
      const char32_t c = text::NextCodePoint(text, at);
      if (c < 0x20 || c == 0x7F) continue;
      InputEvent down;
      down.type = InputEvent::Type::KeyDown;
      down.vk = vk::kPacket;
      down.character = c;
      queue(down);
      InputEvent up;
      up.type = InputEvent::Type::KeyUp;
      up.vk = vk::kPacket;
      queue(up);
    }
  }

  Window* Focus() const { return focus.Get(); }

  // The context works in the window that holds the focus window.
  void FollowClient(GtkWidget* window) {
    if (window == client) return;
    if (focused) gtk_im_context_focus_out(context);
    focused = false;
    client = window;
    clientWindow = nullptr;
    gtk_im_context_set_client_window(context, nullptr);
    SetClientWindow();
  }

  // A window is given the focus before it is shown, and has its GDK window
  // only then.
  void SetClientWindow() {
    GdkWindow* gdk = client != nullptr ? gtk_widget_get_window(client) : nullptr;
    if (gdk == clientWindow) return;
    clientWindow = gdk;
    gtk_im_context_set_client_window(context, gdk);
  }

  void PlaceCandidates() {
    Window* w = Focus();
    if (w == nullptr || client == nullptr || !w->IsCreated()) return;
    const std::optional<Rect> caret = w->TextCaret();
    if (!caret) return;
    Window* top = w->TopLevel();
    const Point origin = w->ClientToScreen(caret->TopLeft()) - top->WindowRect().TopLeft();
    const Rect at = desktop_zoom::ToDesktop(Rect::At(origin, {std::max(1, caret->Width()), std::max(1, caret->Height())}),
                                            desktop_zoom::Current());
    GdkRectangle r{at.left, at.top, at.Width(), at.Height()};
    gtk_im_context_set_cursor_location(context, &r);
  }

  void FocusIn() {
    SetClientWindow();
    if (client == nullptr || clientWindow == nullptr || focused || keyboard != client) return;
    gtk_im_context_focus_in(context);
    focused = true;
    PlaceCandidates();
  }

  void FocusOut() {
    if (!focused) return;
    gtk_im_context_reset(context);
    gtk_im_context_focus_out(context);
    focused = false;
  }
};

namespace {

void Report(const char* what) { std::fprintf(stderr, "window layer: input method: %s\n", what); }

template <class F>
void Guarded(F&& body) {
  try {
    body();
  } catch (const std::exception& e) {
    Report(e.what());
  } catch (...) {
    Report("unknown failure");
  }
}

void OnCommit(GtkIMContext*, const gchar* text, gpointer data) {
  Guarded([&] {
    auto* impl = static_cast<GtkInput::Impl*>(data);
    if (text == nullptr) return;
    // The bytes come from another program (the input method's server).
    const std::string utf8 = text::RepairUtf8(text);
    if (impl->filtering) {
      impl->committed += utf8;
    } else {
      impl->QueueText(utf8);
    }
  });
}

void OnPreeditChanged(GtkIMContext* context, gpointer data) {
  Guarded([&] {
    auto* impl = static_cast<GtkInput::Impl*>(data);
    gchar* text = nullptr;
    PangoAttrList* attributes = nullptr;
    gint cursor = 0;
    gtk_im_context_get_preedit_string(context, &text, &attributes, &cursor);
    const std::unique_ptr<gchar, decltype(&g_free)> ownText(text, &g_free);
    const std::unique_ptr<PangoAttrList, decltype(&pango_attr_list_unref)> ownAttributes(attributes,
                                                                                        &pango_attr_list_unref);
    Composition c = CompositionOfPreedit(text, attributes, cursor);
    InputEvent ev;
    ev.type = InputEvent::Type::Composition;
    ev.text = std::move(c.text);
    ev.cursor = c.cursor;
    ev.runs = std::move(c.runs);
    impl->queue(std::move(ev));
  });
}

// The method asks for the text around the caret: the focus window's, as
// it stands now.
gboolean OnRetrieveSurrounding(GtkIMContext* context, gpointer data) {
  gboolean answered = FALSE;
  Guarded([&] {
    auto* impl = static_cast<GtkInput::Impl*>(data);
    Window* w = impl->Focus();
    if (w == nullptr || !w->IsCreated()) return;
    const std::optional<CaretText> t = w->TextAtCaret();
    if (!t) return;
    const SurroundingText s = SurroundingOf(t->text, t->caret);
    gtk_im_context_set_surrounding(context, s.text.c_str(), static_cast<gint>(s.text.size()), s.caret);
    answered = TRUE;
  });
  return answered;
}

// The method deletes around the caret (before it commits what replaces the
// letters): queued behind the keys and text already on their way, so that
// it counts in the text they made.
gboolean OnDeleteSurrounding(GtkIMContext*, gint offset, gint count, gpointer data) {
  gboolean taken = FALSE;
  Guarded([&] {
    auto* impl = static_cast<GtkInput::Impl*>(data);
    Window* w = impl->Focus();
    if (w == nullptr || !w->IsCreated() || count < 0 || !w->TextAtCaret()) return;
    if (impl->filtering && !impl->committed.empty()) {
      // Text committed before the deletion within the same key goes first.
      impl->QueueText(impl->committed);
      impl->committed.clear();
    }
    InputEvent ev;
    ev.type = InputEvent::Type::DeleteSurrounding;
    ev.window = w->Handle();
    ev.offset = offset;
    ev.count = count;
    impl->queue(std::move(ev));
    taken = TRUE;
  });
  return taken;
}

CompositionUnderline UnderlineOf(int pango) {
  switch (pango) {
    case PANGO_UNDERLINE_NONE:
      return CompositionUnderline::None;
    case PANGO_UNDERLINE_DOUBLE:
    case PANGO_UNDERLINE_DOUBLE_LINE:
      return CompositionUnderline::Double;
    case PANGO_UNDERLINE_LOW:
      return CompositionUnderline::Low;
    case PANGO_UNDERLINE_ERROR:
    case PANGO_UNDERLINE_ERROR_LINE:
      return CompositionUnderline::Error;
    default:
      return CompositionUnderline::Single;
  }
}

Colour ColourOf(const PangoAttribute* a) {
  const PangoColor& c = reinterpret_cast<const PangoAttrColor*>(a)->color;
  return Colour::Rgb(c.red >> 8, c.green >> 8, c.blue >> 8);
}

bool IsModifier(int key) {
  return key == vk::kShift || key == vk::kControl || key == vk::kAlt || key == vk::kLeftShift ||
         key == vk::kRightShift || key == vk::kLeftControl || key == vk::kRightControl || key == vk::kLeftAlt ||
         key == vk::kRightAlt || key == vk::kCapsLock;
}

}  // namespace

GtkInput::GtkInput(Queue queue, NativeOf nativeOf) : impl_(std::make_unique<Impl>()) {
  impl_->queue = std::move(queue);
  impl_->nativeOf = std::move(nativeOf);
  impl_->context = gtk_im_multicontext_new();
  g_signal_connect(impl_->context, "commit", G_CALLBACK(OnCommit), impl_.get());
  g_signal_connect(impl_->context, "preedit-changed", G_CALLBACK(OnPreeditChanged), impl_.get());
  g_signal_connect(impl_->context, "retrieve-surrounding", G_CALLBACK(OnRetrieveSurrounding), impl_.get());
  g_signal_connect(impl_->context, "delete-surrounding", G_CALLBACK(OnDeleteSurrounding), impl_.get());
}

GtkIMContext* GtkInput::Context() const { return impl_->context; }

Composition CompositionOfPreedit(const char* text, PangoAttrList* attributes, int cursor) {
  Composition c;
  const std::string_view given = text != nullptr ? text : "";
  c.text = text::RepairUtf8(given);
  // The cursor comes in characters; the layer counts bytes.
  std::size_t at = 0;
  for (int i = 0; i < cursor && at < c.text.size(); ++i) text::NextCodePoint(c.text, at);
  c.cursor = static_cast<int>(at);
  // Styles given for other bytes than the repaired ones fit none of them.
  if (attributes == nullptr || c.text.size() != given.size()) return Checked(std::move(c));
  const int n = static_cast<int>(c.text.size());
  const std::unique_ptr<PangoAttrIterator, decltype(&pango_attr_iterator_destroy)> own(
      pango_attr_list_get_iterator(attributes), &pango_attr_iterator_destroy);
  PangoAttrIterator* it = own.get();
  do {
    gint start = 0, end = 0;
    pango_attr_iterator_range(it, &start, &end);
    if (start >= n) break;
    CompositionRun r;
    r.start = start;
    r.end = std::min(end, n);
    if (const PangoAttribute* a = pango_attr_iterator_get(it, PANGO_ATTR_UNDERLINE)) {
      r.underline = UnderlineOf(reinterpret_cast<const PangoAttrInt*>(a)->value);
    }
    if (const PangoAttribute* a = pango_attr_iterator_get(it, PANGO_ATTR_UNDERLINE_COLOR)) r.underlineColour = ColourOf(a);
    if (const PangoAttribute* a = pango_attr_iterator_get(it, PANGO_ATTR_FOREGROUND)) r.foreground = ColourOf(a);
    if (const PangoAttribute* a = pango_attr_iterator_get(it, PANGO_ATTR_BACKGROUND)) r.background = ColourOf(a);
    c.runs.push_back(r);
  } while (pango_attr_iterator_next(it));
  return Checked(std::move(c));
}

GtkInput::~GtkInput() {
  g_signal_handlers_disconnect_by_data(impl_->context, impl_.get());
  gtk_im_context_set_client_window(impl_->context, nullptr);
  g_object_unref(impl_->context);
}

bool GtkInput::FilterKey(GtkWidget* window, GdkEventKey* event, int vk) {
  Impl& m = *impl_;
  Window* focus = m.Focus();
  if (focus == nullptr || !focus->IsCreated()) return false;
  if (m.client != window) return false;
  m.keyboard = window;
  m.FocusIn();
  if (!m.focused) return false;
  const bool press = event->type == GDK_KEY_PRESS;
  m.filtering = true;
  m.committed.clear();
  const bool taken = gtk_im_context_filter_keypress(m.context, event);
  m.filtering = false;
  std::string committed;
  committed.swap(m.committed);
  // The layer keeps track of the modifiers whoever takes them.
  if (IsModifier(vk)) {
    m.QueueText(committed);
    return false;
  }
  if (!press) {
    const bool queued = m.pressed.erase(event->hardware_keycode) > 0;
    if (!taken) return false;
    if (queued) {
      InputEvent up;
      up.type = InputEvent::Type::KeyUp;
      up.vk = vk;
      m.queue(up);
    }
    return true;
  }
  if (!taken) {
    m.QueueText(committed);
    return false;
  }
  // One character for one key (a letter, a composed or dead-key letter) is
  // that key typed, so that the keys' own meaning stays; anything longer
  // is text.
  std::size_t at = 0;
  const char32_t first = committed.empty() ? 0 : text::NextCodePoint(committed, at);
  if (vk != 0 && first >= 0x20 && first != 0x7F && at == committed.size()) {
    InputEvent down;
    down.type = InputEvent::Type::KeyDown;
    down.vk = vk;
    down.character = first;
    down.capsLock = (event->state & GDK_LOCK_MASK) != 0;
    m.queue(down);
    m.pressed.insert(event->hardware_keycode);
  } else {
    m.QueueText(committed);
  }
  return true;
}

void GtkInput::FocusChanged(Window* focus) {
  Impl& m = *impl_;
  const bool text = focus != nullptr && focus->IsCreated() && focus->TextCaret().has_value();
  Window* old = m.Focus();
  if (old != nullptr && old == focus && text) {
    m.PlaceCandidates();
    return;
  }
  // A composition never follows the focus into another window.
  m.FocusOut();
  m.focus = text ? focus->Handle() : WindowHandle();
  if (!text) return;
  m.FollowClient(m.nativeOf(*focus->TopLevel()));
  m.FocusIn();
}

void GtkInput::CaretChanged(Window& window, Window::CaretChange change) {
  Impl& m = *impl_;
  if (m.Focus() != &window) {
    // A window that only now says it takes text.
    FocusChanged(&window);
    return;
  }
  if (change == Window::CaretChange::Reset && m.focused) gtk_im_context_reset(m.context);
  m.PlaceCandidates();
}

void GtkInput::ZoomChanged() { impl_->PlaceCandidates(); }

void GtkInput::WindowFocus(GtkWidget* window, bool in) {
  Impl& m = *impl_;
  if (in) {
    m.keyboard = window;
  } else if (m.keyboard == window) {
    m.keyboard = nullptr;
  }
  if (window != m.client) return;
  if (in) {
    m.FocusIn();
  } else {
    m.FocusOut();
  }
}

void GtkInput::WindowDestroyed(GtkWidget* window) {
  if (window == impl_->keyboard) impl_->keyboard = nullptr;
  if (window == impl_->client) impl_->FollowClient(nullptr);
}

}  // namespace platform::window
