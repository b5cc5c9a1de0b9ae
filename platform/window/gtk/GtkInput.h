// Keys through the desktop's input method (GTK's multi-context: IBus,
// Fcitx, XIM, or GTK's own compose and dead keys), for the one window of
// the layer that has the focus and takes text (Window::TextCaret). The
// context follows the layer's focus: in while a text window has it, out
// otherwise, reset when the focus or the caret moves elsewhere; its
// candidates appear at the caret. What it commits reaches the layer as
// characters, in order with the other keys; what it composes reaches the
// focus window as a composition, styled as the method styles it. The
// method may read the text around the caret of the focus window
// (Window::TextAtCaret) and delete in it; a deletion is queued in order
// with the keys. Keys it leaves alone go on as plain keys.
#pragma once

#include <functional>
#include <memory>

#include "platform/window/Events.h"
#include "platform/window/Window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkEventKey GdkEventKey;
typedef struct _GtkIMContext GtkIMContext;
typedef struct _PangoAttrList PangoAttrList;

namespace platform::window {

class GtkInput {
 public:
  using Queue = std::function<void(InputEvent)>;
  // The GtkWindow that shows a top-level window of the layer; null if none.
  using NativeOf = std::function<GtkWidget*(const Window& topLevel)>;

  GtkInput(Queue queue, NativeOf nativeOf);
  ~GtkInput();
  GtkInput(const GtkInput&) = delete;
  GtkInput& operator=(const GtkInput&) = delete;

  // A key event of `window` (one of our GtkWindows), `vk` its virtual key
  // (0: none). True when the input method took it; whatever it gave is
  // queued. False: the caller queues the key as it is.
  bool FilterKey(GtkWidget* window, GdkEventKey* event, int vk);

  // The layer's focus moved (null: nowhere).
  void FocusChanged(Window* focus);
  // The focus window's caret moved.
  void CaretChanged(Window& window, Window::CaretChange change);
  // The layer is shown at another zoom: the candidates move with the caret.
  void ZoomChanged();
  // A GtkWindow of ours got or lost the keyboard, or goes away.
  void WindowFocus(GtkWidget* window, bool in);
  void WindowDestroyed(GtkWidget* window);

  // The context the layer's text windows share.
  GtkIMContext* Context() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// A preedit as the context gives it (bytes from the method's server, its
// styles, the cursor in characters), as the layer's composition.
Composition CompositionOfPreedit(const char* text, PangoAttrList* attributes, int cursor);

}  // namespace platform::window
