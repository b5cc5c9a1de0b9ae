#include "platform/window/gtk/GtkDialogs.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/fs/Files.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/gtk/GtkBackend.h"
#include "platform/window/gtk/GtkTextClipboard.h"
#include "platform/window/gtk/GtkUi.h"
#include "platform/window/gtk/TestPointer.h"

namespace platform::window::desktop {
namespace {

using namespace std::chrono_literals;

// A layer window whose timer plays the person while a dialog is open. Were
// the layer's queue stopped inside GTK's nested loop, no dialog would ever
// be answered.
class Person : public Window {
 public:
  std::function<void()> act;
  int ticks = 0;

 protected:
  void OnTimer(int) override {
    ++ticks;
    if (act) act();
  }
};

// The visible dialog of `type` opened last, or null.
GtkWidget* OpenDialog(GType type) {
  GList* all = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = all; l != nullptr; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    if (G_TYPE_CHECK_INSTANCE_TYPE(w, type) && gtk_widget_get_visible(w)) found = w;
  }
  g_list_free(all);
  return found;
}

GtkWidget* FindNamed(GtkWidget* root, const char* name) {
  if (g_strcmp0(gtk_widget_get_name(root), name) == 0) return root;
  if (!GTK_IS_CONTAINER(root)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  GtkWidget* found = nullptr;
  for (GList* l = children; l != nullptr && found == nullptr; l = l->next) found = FindNamed(GTK_WIDGET(l->data), name);
  g_list_free(children);
  return found;
}

// The icon name of the first shown picture below `root`; empty for none.
std::string IconIn(GtkWidget* root) {
  if (GTK_IS_IMAGE(root) && gtk_widget_get_visible(root)) {
    const gchar* name = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(root), &name, nullptr);
    if (name != nullptr) return name;
  }
  if (!GTK_IS_CONTAINER(root)) return "";
  GList* children = gtk_container_get_children(GTK_CONTAINER(root));
  std::string found;
  for (GList* l = children; l != nullptr && found.empty(); l = l->next) found = IconIn(GTK_WIDGET(l->data));
  g_list_free(children);
  return found;
}

// Ends any dialog still open after ten seconds, so that a stopped layer
// fails the test instead of hanging it.
class Rescue {
 public:
  Rescue() : id_(g_timeout_add_seconds(10, &Rescue::Fire, this)) {}
  ~Rescue() { g_source_remove(id_); }
  bool Fired() const { return fired_; }

 private:
  static gboolean Fire(gpointer self) {
    static_cast<Rescue*>(self)->fired_ = true;
    if (GtkWidget* d = OpenDialog(GTK_TYPE_DIALOG)) gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_DELETE_EVENT);
    return G_SOURCE_CONTINUE;
  }
  guint id_;
  bool fired_ = false;
};

class GtkDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GtkBackend::DisplayAvailable());
    auto backend = std::make_unique<GtkBackend>();
    backend_ = backend.get();
    system_ = std::make_unique<WindowSystem>(std::move(backend));
    CreateParams p;
    p.rect = {100, 100, 500, 400};
    p.style = style::kPopup | style::kVisible;
    p.text = "owner";
    p.background = Colour::Rgb(200, 200, 200);
    ASSERT_TRUE(person_.Create(p));
    system_->Activate(&person_);
    person_.SetTimer(1, 20ms);
  }

  GtkWindow* OwnerWindow() const { return GTK_WINDOW(backend_->NativeWindow(person_)); }

  GtkBackend* backend_ = nullptr;
  std::unique_ptr<WindowSystem> system_;
  Person person_;  // destroyed before the system
};

TEST_F(GtkDialogsTest, AMessageBoxIsModalOverTheActiveWindowAndAnsweredWhileTheLayerRuns) {
  GtkUi ui(*system_);
  ui::ScopedUi use(ui);
  std::string title, text, icon;
  GtkWindow* parent = nullptr;
  person_.act = [&] {
    GtkWidget* d = OpenDialog(GTK_TYPE_MESSAGE_DIALOG);
    if (d == nullptr) return;
    icon = IconIn(d);
    title = gtk_window_get_title(GTK_WINDOW(d));
    gchar* shown = nullptr;
    g_object_get(d, "text", &shown, nullptr);
    text = shown != nullptr ? shown : "";
    g_free(shown);
    parent = gtk_window_get_transient_for(GTK_WINDOW(d));
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_YES);
  };
  Rescue rescue;
  const int before = person_.ticks;
  EXPECT_EQ(ui::Show({"Do you want to remove all menu elements?", "New \xAB\xE9\xBB", ui::Buttons::YesNo,
                      ui::Icon::Warning, ui::Answer::No}),
            ui::Answer::Yes);
  EXPECT_FALSE(rescue.Fired());
  EXPECT_GT(person_.ticks, before);
  EXPECT_EQ(title, "New \u00AB\u00E9\u00BB");  // code-page text shown as UTF-8
  EXPECT_EQ(text, "Do you want to remove all menu elements?");
  EXPECT_EQ(parent, OwnerWindow());
  EXPECT_EQ(icon, "dialog-warning");

  // Closed without a button: No where there is no Cancel, else Cancel.
  person_.act = [&] {
    if (GtkWidget* d = OpenDialog(GTK_TYPE_MESSAGE_DIALOG)) {
      icon = IconIn(d);
      gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_DELETE_EVENT);
    }
  };
  EXPECT_EQ(ui::Show({"Replace?", "Save", ui::Buttons::YesNo, ui::Icon::Question, ui::Answer::Yes}), ui::Answer::No);
  EXPECT_EQ(icon, "dialog-question");
  EXPECT_EQ(ui::Show({"Broken", "Error", ui::Buttons::Ok, ui::Icon::Error, ui::Answer::Ok}), ui::Answer::Ok);
  EXPECT_EQ(icon, "dialog-error");
  EXPECT_EQ(ui::Show({"Go on?", "Save", ui::Buttons::YesNoCancel, ui::Icon::Question, ui::Answer::Yes}),
            ui::Answer::Cancel);
  EXPECT_FALSE(rescue.Fired());

  // The loop of the service: events are dispatched until the layer is
  // asked to quit; closing the main window reaches it through the queue.
  EXPECT_TRUE(ui.PumpEvents(true));
  ui.PostCloseMainWindow();
  const auto end = std::chrono::steady_clock::now() + 5s;
  while (person_.IsCreated() && std::chrono::steady_clock::now() < end) ui.PumpEvents(false);
  EXPECT_FALSE(person_.IsCreated());
  system_->Quit();
  EXPECT_FALSE(ui.PumpEvents(false));
}

TEST_F(GtkDialogsTest, ASavedNameGetsItsExtensionAndReplacingAFileIsAskedOverTheFileDialog) {
  fs::TempFolder folder(fs::TempRoot(), "velliard-gtk-dialogs-");
  const std::string old = (folder.path() / "old.tws").string();
  std::ofstream(old) << "x";
  GtkUi ui(*system_);
  ui::ScopedUi use(ui);
  GtkDialogs dialogs(*system_);

  FileDialogRequest r;
  r.mode = FileDialogRequest::Mode::Save;
  r.owner = person_.Handle();
  r.title = "Select a file to save the menu";
  r.filters = "Menu Files (*.tws)|*.tws|XML Structure Files (*.xml)|*.xml|All Files (*.*)|*.*||";
  r.defaultExtension = "tws";
  r.initialFolder = folder.path().string();
  r.initialName = "*.tws";
  r.flags = file_flag::kOverwritePrompt;

  std::vector<std::string> filters;
  std::string title, selected;
  GtkWidget* chooser = nullptr;
  GtkWindow* chooserParent = nullptr;
  GtkWindow* questionParent = nullptr;
  int presses = 0;
  person_.act = [&] {
    if (GtkWidget* box = OpenDialog(GTK_TYPE_MESSAGE_DIALOG)) {
      questionParent = gtk_window_get_transient_for(GTK_WINDOW(box));
      gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_YES);
      return;
    }
    GtkWidget* d = OpenDialog(GTK_TYPE_FILE_CHOOSER_DIALOG);
    if (d == nullptr) return;
    if (chooser != nullptr) {
      // The chooser takes its button only once it has looked at the typed
      // name in the background; a person presses again a little later.
      if (++presses % 10 != 0) return;
      gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT)));
      return;
    }
    // GTK reads the folder in the background; a person sees it first.
    gchar* folderShown = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(d));
    if (folderShown == nullptr) return;
    g_free(folderShown);
    chooser = d;
    chooserParent = gtk_window_get_transient_for(GTK_WINDOW(d));
    title = gtk_window_get_title(GTK_WINDOW(d));
    GSList* list = gtk_file_chooser_list_filters(GTK_FILE_CHOOSER(d));
    for (GSList* l = list; l != nullptr; l = l->next) filters.push_back(gtk_file_filter_get_name(GTK_FILE_FILTER(l->data)));
    g_slist_free(list);
    selected = gtk_file_filter_get_name(gtk_file_chooser_get_filter(GTK_FILE_CHOOSER(d)));
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(d), "old");
  };
  Rescue rescue;
  EXPECT_EQ(dialogs.ChooseFile(r), old);
  EXPECT_FALSE(rescue.Fired());
  EXPECT_EQ(title, "Select a file to save the menu");
  EXPECT_EQ(filters, (std::vector<std::string>{"Menu Files (*.tws)", "XML Structure Files (*.xml)", "All Files (*.*)"}));
  EXPECT_EQ(selected, "Menu Files (*.tws)");
  EXPECT_EQ(chooserParent, OwnerWindow());
  EXPECT_EQ(static_cast<void*>(questionParent), static_cast<void*>(chooser));

  // Cancelling gives nothing.
  person_.act = [&] {
    if (GtkWidget* d = OpenDialog(GTK_TYPE_FILE_CHOOSER_DIALOG)) gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  };
  r.mode = FileDialogRequest::Mode::Open;
  r.flags = file_flag::kFileMustExist;
  EXPECT_EQ(dialogs.ChooseFile(r), std::nullopt);
  EXPECT_FALSE(rescue.Fired());
}

TEST_F(GtkDialogsTest, EnterInTheNameFieldOfTheSaveDialogSaves) {
  ASSERT_TRUE(platform::window::testing::PointerAvailable());
  fs::TempFolder folder(fs::TempRoot(), "velliard-gtk-dialogs-");
  GtkDialogs dialogs(*system_);
  FileDialogRequest r;
  r.mode = FileDialogRequest::Mode::Save;
  r.owner = person_.Handle();
  r.filters = "Menu Files (*.tws)|*.tws||";
  r.defaultExtension = "tws";
  r.initialFolder = folder.path().string();
  r.initialName = "*.tws";
  r.flags = file_flag::kOverwritePrompt;
  int ticks = 0;
  person_.act = [&] {
    GtkWidget* d = OpenDialog(GTK_TYPE_FILE_CHOOSER_DIALOG);
    if (d == nullptr) return;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(d));
    if (focus == nullptr || !GTK_IS_ENTRY(focus)) return;
    // A person types the name, then presses Enter a moment later. Without
    // a window manager the keys go to the window under the pointer.
    if (++ticks == 1) {
      gtk_entry_set_text(GTK_ENTRY(focus), "menu");
      int width = 0, height = 0;
      gtk_window_get_size(GTK_WINDOW(d), &width, &height);
      const Point origin = platform::window::testing::ServerOrigin(d);
      platform::window::testing::MovePointer({origin.x + width / 2, origin.y + height / 2});
    }
    if (ticks == 10) platform::window::testing::TapKey(GDK_KEY_Return);
  };
  Rescue rescue;
  EXPECT_EQ(dialogs.ChooseFile(r), (folder.path() / "menu.tws").string());
  EXPECT_FALSE(rescue.Fired());
}

TEST_F(GtkDialogsTest, ColourAndFontDialogsAnswerWhatWasChosen) {
  GtkDialogs dialogs(*system_);
  CustomColours custom = DefaultCustomColours();
  gboolean editor = FALSE;
  GdkRGBA initial{};
  // Once: the dialog that was answered stays on the screen until its loop
  // ends, and a later tick would read the colour it was given.
  bool acted = false;
  person_.act = [&] {
    GtkWidget* d = OpenDialog(GTK_TYPE_COLOR_CHOOSER_DIALOG);
    if (d == nullptr || acted) return;
    acted = true;
    g_object_get(d, "show-editor", &editor, nullptr);
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(d), &initial);
    const GdkRGBA mixed{0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 1.0};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(d), &mixed);
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  };
  // A desktop that remembers the last colour chosen elsewhere (the tests
  // keep GTK's settings in memory, so this is the only memory it has).
  const char* backend = std::getenv("GSETTINGS_BACKEND");
  if (backend != nullptr && std::string(backend) == "memory") {
    GSettings* remembered = g_settings_new("org.gtk.Settings.ColorChooser");
    g_settings_set(remembered, "selected-color", "(bdddd)", TRUE, 0.1, 0.2, 0.3, 1.0);
    g_settings_set_value(remembered, "custom-colors", g_variant_new_parsed("[(0.1, 0.2, 0.3, 1.0)]"));
    g_object_unref(remembered);
  }
  Rescue rescue;
  EXPECT_EQ(dialogs.ChooseColour({person_.Handle(), Colour::Rgb(0xE3, 0xF2, 0xC2), true}, custom),
            Colour::Rgb(0x12, 0x34, 0x56));
  EXPECT_TRUE(editor);
  EXPECT_EQ(std::lround(initial.red * 255), 0xE3);
  EXPECT_EQ(std::lround(initial.green * 255), 0xF2);
  EXPECT_EQ(std::lround(initial.blue * 255), 0xC2);
  EXPECT_EQ(custom[0], Colour::Rgb(0x12, 0x34, 0x56));

  std::string shownFont;
  person_.act = [&] {
    GtkWidget* d = OpenDialog(GTK_TYPE_FONT_CHOOSER_DIALOG);
    if (d == nullptr) return;
    gchar* font = gtk_font_chooser_get_font(GTK_FONT_CHOOSER(d));
    shownFont = font != nullptr ? font : "";
    g_free(font);
    GtkWidget* underline = FindNamed(d, "underline");
    GtkWidget* colour = FindNamed(d, "colour");
    if (underline == nullptr || colour == nullptr) return;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(underline), TRUE);
    const GdkRGBA red{1.0, 0.0, 0.0, 1.0};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(colour), &red);
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  };
  const std::optional<FontChoice> font =
      dialogs.ChooseFont({person_.Handle(), LogicalFont{-12, 700, false, false, true, "Tahoma"}, Colour::Rgb(0, 0, 255)});
  EXPECT_FALSE(rescue.Fired());
  ASSERT_TRUE(font);
  EXPECT_EQ(shownFont, "DejaVu Sans Bold 9");  // 12 pixels are 9 points
  EXPECT_EQ(font->font, (LogicalFont{-12, 700, false, true, true, "Tahoma"}));  // the face keeps its name
  EXPECT_EQ(font->colour, Colour::Rgb(255, 0, 0));
}

TEST_F(GtkDialogsTest, TextRoundTripsThroughTheDesktopClipboard) {
  GtkTextClipboard clipboard;
  const std::string text = "caf\u00E9 \u20AC \u041C\u043E\u0441\u043A\u0432\u0430 \u65E5\u672C\u8A9E \U0001F355";
  ASSERT_TRUE(clipboard.SetText(text));
  EXPECT_TRUE(clipboard.HasText());
  EXPECT_EQ(clipboard.Text(), text);
  GtkClipboard* board = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gchar* utf8 = gtk_clipboard_wait_for_text(board);
  ASSERT_NE(utf8, nullptr);
  EXPECT_EQ(std::string(utf8), text);  // other programs read the same UTF-8
  g_free(utf8);
  // What another program put there comes in whole.
  gtk_clipboard_set_text(board, "\u65E5\u672C", -1);
  EXPECT_EQ(clipboard.Text(), "\u65E5\u672C");
}

}  // namespace
}  // namespace platform::window::desktop
