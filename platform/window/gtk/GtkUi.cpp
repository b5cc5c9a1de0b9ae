/*
 * Shows a message box as a GtkMessageDialog, asks the main window to close, and pumps GTK's
 * events. Show maps the box's icon, buttons and default answer to GTK's values, runs the dialog in
 * the work given to OnGuiThread, and maps the response back to an answer. AddButtons, AnswerOf and
 * Offers must agree: a button added with a response that AnswerOf does not know would count as
 * closing the box. The thread that constructs the object is kept, and PumpEvents iterates GTK's
 * loop on that thread only.
 */
#include "platform/window/gtk/GtkUi.h"

#include <gtk/gtk.h>

#include "platform/text/Utf8.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/gtk/GtkModal.h"

namespace platform::window::desktop {
namespace {

// Work done by one PumpEvents at most, so that a source that keeps itself
// ready cannot hold the caller.
constexpr int kMostIterations = 1000;

GtkMessageType TypeOf(ui::Icon icon) {
  switch (icon) {
    case ui::Icon::Error:
      return GTK_MESSAGE_ERROR;
    case ui::Icon::Warning:
      return GTK_MESSAGE_WARNING;
    case ui::Icon::Question:
      return GTK_MESSAGE_QUESTION;
    case ui::Icon::Information:
      return GTK_MESSAGE_INFO;
    case ui::Icon::None:
      break;
  }
  return GTK_MESSAGE_OTHER;
}

// The desktop's picture for the kind of message; null for none.
const char* IconNameOf(ui::Icon icon) {
  switch (icon) {
    case ui::Icon::Error:
      return "dialog-error";
    case ui::Icon::Warning:
      return "dialog-warning";
    case ui::Icon::Question:
      return "dialog-question";
    case ui::Icon::Information:
      return "dialog-information";
    case ui::Icon::None:
      break;
  }
  return nullptr;
}

// GTK 3 message dialogs no longer show their type as a picture; the
// picture goes before the text, where the dialog once had it.
void AddIcon(GtkMessageDialog* dialog, ui::Icon icon) {
  const char* name = IconNameOf(icon);
  if (name == nullptr) return;
  GtkWidget* text = gtk_message_dialog_get_message_area(dialog);
  GtkWidget* row = text != nullptr ? gtk_widget_get_parent(text) : nullptr;
  // Without a box around the text the dialog is still usable, so it goes on without a picture.
  if (row == nullptr || !GTK_IS_BOX(row)) return;
  GtkWidget* image = gtk_image_new_from_icon_name(name, GTK_ICON_SIZE_DIALOG);
  gtk_widget_set_valign(image, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(row), image, FALSE, FALSE, 0);
  // Packing puts the image after the text area already in the row; index 0 moves it in front.
  gtk_box_reorder_child(GTK_BOX(row), image, 0);
  gtk_widget_show(image);
}

int ResponseOf(ui::Answer a) {
  switch (a) {
    case ui::Answer::Ok:
      return GTK_RESPONSE_OK;
    case ui::Answer::Cancel:
      return GTK_RESPONSE_CANCEL;
    case ui::Answer::Yes:
      return GTK_RESPONSE_YES;
    case ui::Answer::No:
      return GTK_RESPONSE_NO;
  }
  return GTK_RESPONSE_OK;
}

// Captions vary, but the response codes stay Yes, No, Cancel and Ok, so a caller reads Discard as
// No and Save as Yes; in the overwrite box "Save as..." is No. The underscore marks the letter of
// the keyboard shortcut, and the null ends GTK's variable argument list.
void AddButtons(GtkDialog* d, ui::Buttons buttons) {
  switch (buttons) {
    case ui::Buttons::Ok:
      gtk_dialog_add_button(d, "_OK", GTK_RESPONSE_OK);
      break;
    case ui::Buttons::OkCancel:
      gtk_dialog_add_buttons(d, "_Cancel", GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
      break;
    case ui::Buttons::YesNo:
      gtk_dialog_add_buttons(d, "_No", GTK_RESPONSE_NO, "_Yes", GTK_RESPONSE_YES, nullptr);
      break;
    case ui::Buttons::YesNoCancel:
      gtk_dialog_add_buttons(d, "_Cancel", GTK_RESPONSE_CANCEL, "_No", GTK_RESPONSE_NO, "_Yes", GTK_RESPONSE_YES,
                             nullptr);
      break;
    case ui::Buttons::SaveDiscardCancel:
      gtk_dialog_add_buttons(d, "_Discard", GTK_RESPONSE_NO, "_Cancel", GTK_RESPONSE_CANCEL, "_Save",
                             GTK_RESPONSE_YES, nullptr);
      break;
    case ui::Buttons::OverwriteSaveAsCancel:
      gtk_dialog_add_buttons(d, "_Overwrite", GTK_RESPONSE_YES, "Save _as...", GTK_RESPONSE_NO, "_Cancel",
                             GTK_RESPONSE_CANCEL, nullptr);
      break;
    case ui::Buttons::WriteChooseCancel:
      gtk_dialog_add_buttons(d, "_Write there", GTK_RESPONSE_YES, "C_hoose another folder", GTK_RESPONSE_NO,
                             "_Cancel", GTK_RESPONSE_CANCEL, nullptr);
      break;
  }
}

// A response outside the four button codes, such as GTK_RESPONSE_DELETE_EVENT, leaves the first
// switch and is answered by the kind of box: a YesNo box has no Cancel to give, so it yields No.
ui::Answer AnswerOf(int response, ui::Buttons buttons) {
  switch (response) {
    case GTK_RESPONSE_OK:
      return ui::Answer::Ok;
    case GTK_RESPONSE_YES:
      return ui::Answer::Yes;
    case GTK_RESPONSE_NO:
      return ui::Answer::No;
    case GTK_RESPONSE_CANCEL:
      return ui::Answer::Cancel;
    default:
      break;
  }
  // Closed without a button.
  switch (buttons) {
    case ui::Buttons::Ok:
      return ui::Answer::Ok;
    case ui::Buttons::YesNo:
      return ui::Answer::No;
    case ui::Buttons::OkCancel:
    case ui::Buttons::YesNoCancel:
    case ui::Buttons::SaveDiscardCancel:
    case ui::Buttons::OverwriteSaveAsCancel:
    case ui::Buttons::WriteChooseCancel:
      break;
  }
  return ui::Answer::Cancel;
}

// The default answer only where the box has that button.
bool Offers(ui::Buttons buttons, ui::Answer a) {
  switch (buttons) {
    case ui::Buttons::Ok:
      return a == ui::Answer::Ok;
    case ui::Buttons::OkCancel:
      return a == ui::Answer::Ok || a == ui::Answer::Cancel;
    case ui::Buttons::YesNo:
      return a == ui::Answer::Yes || a == ui::Answer::No;
    case ui::Buttons::YesNoCancel:
    case ui::Buttons::SaveDiscardCancel:
    case ui::Buttons::OverwriteSaveAsCancel:
    case ui::Buttons::WriteChooseCancel:
      // Whatever their captions, these boxes have Yes, No and Cancel buttons, so Ok is the one
      // answer they lack.
      return a != ui::Answer::Ok;
  }
  return false;
}

}  // namespace

GtkUi::GtkUi(WindowSystem& system) : system_(system), thread_(std::this_thread::get_id()) {}

ui::Answer GtkUi::Show(const ui::MessageBox& box) {
  // Stays the result if the work below does not get as far as setting an answer. The lambda writes
  // to this local by reference, so OnGuiThread must not return before the work is over.
  ui::Answer answer = box.defaultAnswer;
  OnGuiThread(system_, [&] {
    GtkWindow* parent = DialogParent(system_, WindowHandle());
    const std::string text = text::RepairUtf8(box.text);
    // The text goes in as an argument of "%s", so a percent sign in it, as in "50% done", is not
    // read as a format. GTK adds no buttons of its own, because AddButtons supplies them.
    ModalDialog dialog(gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, TypeOf(box.icon), GTK_BUTTONS_NONE, "%s",
                                              text.c_str()),
                       parent);
    gtk_window_set_title(GTK_WINDOW(dialog.Widget()), text::RepairUtf8(box.caption).c_str());
    AddIcon(GTK_MESSAGE_DIALOG(dialog.Widget()), box.icon);
    AddButtons(GTK_DIALOG(dialog.Widget()), box.buttons);
    // An OkCancel box with Yes as its default answer gets no default response, since no button
    // carries it.
    if (Offers(box.buttons, box.defaultAnswer)) {
      gtk_dialog_set_default_response(GTK_DIALOG(dialog.Widget()), ResponseOf(box.defaultAnswer));
    }
    answer = AnswerOf(dialog.Run(), box.buttons);
  });
  return answer;
}

void GtkUi::PostCloseMainWindow() {
  // Read once, so that the test and the post use the same handle even if SetMainWindow runs in
  // between.
  const WindowHandle main = main_.load();
  if (!main.IsNull()) {
    WindowSystem::Post(main, message::kClose);
    return;
  }
  WindowSystem* system = &system_;
  // The window list is walked in a posted task, not on the calling thread. The task captures the
  // system and not this object, so it does not depend on the GtkUi still existing when it runs.
  system_.PostTask([system] {
    for (Window* w : system->TopLevelWindows()) {
      if (w->Owner() == nullptr && w->IsVisible()) {
        w->Post(message::kClose);
        return;
      }
    }
  });
}

bool GtkUi::PumpEvents(bool idle) {
  (void)idle;  // GTK's idle work runs whenever nothing else is ready
  if (std::this_thread::get_id() == thread_) {
    // FALSE keeps an iteration from waiting; it returns false when nothing was dispatched, which
    // ends the loop before the limit.
    for (int i = 0; i < kMostIterations && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
  }
  return !system_.IsQuitRequested();
}

}  // namespace platform::window::desktop
