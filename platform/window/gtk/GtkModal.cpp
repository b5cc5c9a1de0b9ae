#include "platform/window/gtk/GtkModal.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <exception>
#include <future>
#include <memory>
#include <vector>

#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/gtk/GtkBackend.h"

namespace platform::window::desktop {
namespace {

// Our dialogs that are open on this thread, innermost last.
thread_local std::vector<GtkWindow*> t_open;

}  // namespace

GtkWindow* DialogParent(WindowSystem& system, WindowHandle owner) {
  if (!t_open.empty()) return t_open.back();
  auto* backend = dynamic_cast<GtkBackend*>(&system.GetBackend());
  if (backend == nullptr) return nullptr;
  Window* w = owner.Get();
  if (w == nullptr || w->System() != &system) w = system.ActiveWindow();
  if (w == nullptr || w->TopLevel() == nullptr) return nullptr;
  GtkWidget* native = backend->NativeWindow(*w->TopLevel());
  return native != nullptr ? GTK_WINDOW(native) : nullptr;
}

ModalDialog::ModalDialog(GtkWidget* dialog, GtkWindow* parent) : dialog_(dialog), parent_(parent) {
  // Top-level windows belong to GTK; our reference keeps the object until
  // the end, also when something destroys the dialog while it runs.
  g_object_ref_sink(dialog_);
  GtkWindow* window = GTK_WINDOW(dialog_);
  if (parent_ != nullptr) {
    g_object_ref(parent_);
    gtk_window_set_transient_for(window, parent_);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  gtk_window_set_modal(window, TRUE);
  t_open.push_back(window);
}

ModalDialog::~ModalDialog() {
  t_open.erase(std::remove(t_open.begin(), t_open.end(), GTK_WINDOW(dialog_)), t_open.end());
  gtk_widget_destroy(dialog_);
  g_object_unref(dialog_);
  if (parent_ != nullptr) {
    if (gtk_widget_get_visible(GTK_WIDGET(parent_))) gtk_window_present(parent_);
    g_object_unref(parent_);
  }
}

int ModalDialog::Run() { return gtk_dialog_run(GTK_DIALOG(dialog_)); }

void OnGuiThread(WindowSystem& system, const std::function<void()>& work) {
  if (WindowSystem::Current() == &system) {
    work();
    return;
  }
  // The caller waits, so `work` outlives the task; a task dropped unrun
  // breaks the promise and the wait ends with an error.
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  system.PostTask([done, &work] {
    try {
      work();
      done->set_value();
    } catch (...) {
      done->set_exception(std::current_exception());
    }
  });
  finished.get();
}

}  // namespace platform::window::desktop
