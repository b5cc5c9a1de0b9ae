#include "platform/window/gtk/NativeChild.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/window/Accessible.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/gtk/GtkBackend.h"

namespace platform::window {

NativeChild::NativeChild(GtkBackend& backend, Window& host, GtkWidget* widget)
    : backend_(backend), host_(host.Handle()), widget_(widget) {
  g_object_ref_sink(widget_);
  if (GtkWidget* parent = gtk_widget_get_parent(widget_)) {
    home_ = GTK_WIDGET(g_object_ref(parent));
    g_signal_connect(home_, "destroy", G_CALLBACK(OnHomeDestroyed), this);
    gtk_container_remove(GTK_CONTAINER(parent), widget_);
    // A window off screen left empty would still be shown to screen
    // readers, as a frame of the program without a name.
    if (GTK_IS_WINDOW(home_) && gtk_widget_get_visible(home_)) {
      gtk_widget_hide(home_);
      homeHidden_ = true;
    }
  }
  backend_.AddNativeChild(this);
  // A click into the widget gives it GTK's focus: the layer's follows.
  g_signal_connect(widget_, "focus-in-event", G_CALLBACK(OnWidgetFocusIn), this);
  Sync();
}

int NativeChild::OnWidgetFocusIn(GtkWidget*, void*, void* self) {
  const WindowHandle host = static_cast<NativeChild*>(self)->host_;
  Window* w = host.Get();
  if (w == nullptr || w->System() == nullptr) return FALSE;
  w->System()->PostTask([host] {
    Window* h = host.Get();
    if (h != nullptr && h->IsVisible() && !h->HasFocus()) h->SetFocus();
  });
  return FALSE;
}

NativeChild::~NativeChild() {
  g_signal_handlers_disconnect_by_data(widget_, this);
  backend_.RemoveNativeChild(this);
  Detach();
  if (home_) {
    g_signal_handlers_disconnect_by_data(home_, this);
    // A container already destroyed takes nothing back; the widget then
    // goes with the last reference.
    if (!homeDestroyed_ && gtk_widget_get_parent(widget_) == nullptr) gtk_container_add(GTK_CONTAINER(home_), widget_);
    if (!homeDestroyed_ && homeHidden_) gtk_widget_show(home_);
    g_object_unref(home_);
  }
  g_object_unref(widget_);
}

void NativeChild::OnHomeDestroyed(GtkWidget*, void* self) { static_cast<NativeChild*>(self)->homeDestroyed_ = true; }

void NativeChild::Detach() {
  if (overlay_) gtk_container_remove(GTK_CONTAINER(overlay_), widget_);
  overlay_ = nullptr;
  shown_ = false;
  placed_ = {};
}

void NativeChild::Sync() {
  Window* host = host_.Get();
  Window* top = host ? host->TopLevel() : nullptr;
  GtkWidget* window = top ? backend_.NativeWindow(*top) : nullptr;
  GtkWidget* overlay = window ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
  if (overlay != overlay_) {
    Detach();
    if (overlay == nullptr) return;
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), widget_);
    overlay_ = overlay;
    gtk_widget_set_visible(widget_, FALSE);
  }
  if (overlay_ == nullptr) return;
  const Point origin = host->ClientToScreen(Point{}) - top->WindowRect().TopLeft();
  const Rect r = Rect::At(origin, host->ClientRect().GetSize());
  const bool show = host->IsVisible() && !r.IsEmpty();
  if (r != placed_) {
    placed_ = r;
    gtk_widget_queue_resize(widget_);
  }
  if (show != shown_) {
    shown_ = show;
    gtk_widget_set_visible(widget_, show);
    if (show) NameForReaders(*host);
  }
}

void NativeChild::NameForReaders(Window& host) {
  // The widget stands where the host is: a reader that reaches it by the
  // keyboard says what the host is called, unless the widget has a name
  // of its own.
  const std::string name = AccessibleNameOf(host);
  AtkObject* accessible = gtk_widget_get_accessible(widget_);
  if (name.empty() || accessible == nullptr) return;
  const gchar* own = atk_object_get_name(accessible);
  if (own == nullptr || *own == '\0') atk_object_set_name(accessible, name.c_str());
}

}  // namespace platform::window
