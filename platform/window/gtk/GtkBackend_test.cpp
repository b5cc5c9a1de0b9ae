#include "platform/window/gtk/GtkBackend.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <chrono>
#include <optional>
#include <string>
#include <vector>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "platform/graphics/Palette.h"
#include "platform/window/Accessible.h"
#include "platform/window/Canvas.h"
#include "platform/window/Keys.h"
#include "platform/window/Theme.h"
#include "platform/window/WindowTestSupport.h"
#include "platform/window/gtk/DesktopZoom.h"
#include "platform/window/gtk/GtkInput.h"
#include "platform/window/gtk/GtkKeys.h"
#include "platform/window/gtk/NativeChild.h"
#include "platform/window/gtk/TestPointer.h"

namespace platform::window {
namespace {

using testing::Probe;

// Runs GTK's loop, and the layer's with it, until `done` or five seconds.
bool PumpUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void PutButton(GdkWindow* target, GdkEventType type, double x, double y) {
  int left = 0, top = 0;
  gdk_window_get_origin(target, &left, &top);
  GdkEvent* e = gdk_event_new(type);
  e->button.window = GDK_WINDOW(g_object_ref(target));
  e->button.send_event = TRUE;
  e->button.x = x;
  e->button.y = y;
  e->button.x_root = left + x;
  e->button.y_root = top + y;
  e->button.button = 1;
  e->button.time = GDK_CURRENT_TIME;
  gdk_event_set_device(e, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gdk_event_put(e);
  gdk_event_free(e);
}

// Run in a process of its own without DISPLAY (see CMakeLists.txt).
TEST(GtkBackendWithoutDisplay, TheScreenIsRefusedWithAClearError) {
  if (std::getenv("DISPLAY") != nullptr) GTEST_SKIP() << "a display is there";
  EXPECT_FALSE(GtkBackend::DisplayAvailable());
  try {
    GtkBackend backend;
    ADD_FAILURE() << "a backend without a display";
  } catch (const GtkBackend::NoDisplay& e) {
    EXPECT_NE(std::string(e.what()).find("no display"), std::string::npos);
  }
  // Windows still work headless.
  WindowSystem system(std::make_unique<HeadlessBackend>());
  Probe w;
  EXPECT_TRUE(w.Make(nullptr, {0, 0, 10, 10}, style::kPopup, "w"));
}

TEST(GtkBackend, ATopLevelWindowShowsTakesAClickThroughGdkAndPaints) {
  ASSERT_TRUE(GtkBackend::DisplayAvailable());
  auto owned = std::make_unique<GtkBackend>();
  GtkBackend* backend = owned.get();
  WindowSystem system(std::move(owned));
  EXPECT_FALSE(system.WorkArea().IsEmpty());
  EXPECT_TRUE(system.ScreenRect().Encloses(system.WorkArea()));

  const Colour fill = Colour::Rgb(0, 128, 255);
  Probe w;
  ASSERT_TRUE(w.Make(nullptr, {40, 30, 240, 130}, style::kPopup | style::kVisible, "smoke", fill));
  GtkWidget* native = backend->NativeWindow(w);
  ASSERT_NE(native, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(native) && w.paints > 0; }));

  // What the X server shows is the layer's picture.
  ASSERT_TRUE(PumpUntil([&] {
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(native), 10, 10, 1, 1);
    if (shot == nullptr) return false;
    const guchar* p = gdk_pixbuf_get_pixels(shot);
    const bool same = p[0] == fill.r && p[1] == fill.g && p[2] == fill.b;
    g_object_unref(shot);
    return same;
  }));

  GtkWidget* area = gtk_bin_get_child(GTK_BIN(gtk_bin_get_child(GTK_BIN(native))));
  ASSERT_NE(area, nullptr);
  PutButton(gtk_widget_get_window(area), GDK_BUTTON_PRESS, 20, 15);
  // GTK's own double-press event is ignored: the layer makes double clicks.
  PutButton(gtk_widget_get_window(area), GDK_2BUTTON_PRESS, 20, 15);
  PutButton(gtk_widget_get_window(area), GDK_BUTTON_RELEASE, 20, 15);
  ASSERT_TRUE(PumpUntil([&] { return w.mice.size() >= 2; }));
  ASSERT_EQ(w.mice.size(), 2u);
  EXPECT_EQ(w.mice[0].action, MouseAction::Down);
  EXPECT_EQ(w.mice[0].point, (Point{20, 15}));
  EXPECT_EQ(w.mice[0].screen, (Point{60, 45}));
  EXPECT_EQ(w.mice[1].action, MouseAction::Up);

  // The window's picture on the desktop.
  w.SetIcon(graphics::Surface(16, 12, graphics::MakeArgb(255, 200, 10, 20)));
  GdkPixbuf* icon = gtk_window_get_icon(GTK_WINDOW(native));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 16);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 12);
  const guchar* px = gdk_pixbuf_get_pixels(icon);
  EXPECT_EQ((std::vector<int>{px[0], px[1], px[2], px[3]}), (std::vector<int>{200, 10, 20, 255}));
  w.SetIcon(std::nullopt);
  EXPECT_EQ(gtk_window_get_icon(GTK_WINDOW(native)), nullptr);

  // A GTK widget over a child window follows its place and visibility.
  Probe host;
  ASSERT_TRUE(host.Make(&w, {10, 20, 110, 70}, style::kChild | style::kVisible | style::kBorder, "host"));
  NativeChild child(*backend, host, gtk_label_new("native"));
  EXPECT_EQ(child.Placement(), (Rect{11, 21, 109, 69}));
  ASSERT_TRUE(PumpUntil([&] {
    int x = -1, y = -1;
    if (!gtk_widget_get_mapped(child.Widget()) ||
        !gtk_widget_translate_coordinates(child.Widget(), native, 0, 0, &x, &y)) {
      return false;
    }
    return x == 11 && y == 21 && gtk_widget_get_allocated_width(child.Widget()) == 98 &&
           gtk_widget_get_allocated_height(child.Widget()) == 48;
  }));
  // A reader that reaches the widget hears the host's name, unless the
  // widget has a name of its own.
  EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(child.Widget())), "native");
  {
    NativeChild unnamed(*backend, host, gtk_drawing_area_new());
    EXPECT_STREQ(atk_object_get_name(gtk_widget_get_accessible(unnamed.Widget())), "host");
  }
  host.Move({30, 20, 130, 70});
  host.Show(ShowCommand::Hide);
  ASSERT_TRUE(PumpUntil([&] { return !gtk_widget_get_visible(child.Widget()); }));
  EXPECT_EQ(child.Placement(), (Rect{31, 21, 129, 69}));

  // A widget borrowed from a window off screen (a browser's) leaves no
  // empty window shown behind, and goes back into it, shown again.
  GtkWidget* home = gtk_offscreen_window_new();
  GtkWidget* page = gtk_label_new("page");
  gtk_container_add(GTK_CONTAINER(home), page);
  gtk_widget_show_all(home);
  {
    NativeChild borrowed(*backend, host, page);
    EXPECT_FALSE(gtk_widget_get_visible(home));
  }
  EXPECT_EQ(gtk_widget_get_parent(page), home);
  EXPECT_TRUE(gtk_widget_get_visible(home));
  gtk_widget_destroy(home);
}

void PutConfigure(GtkWidget* window, Rect r) {
  GdkEvent* e = gdk_event_new(GDK_CONFIGURE);
  e->configure.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
  e->configure.send_event = TRUE;
  e->configure.x = r.left;
  e->configure.y = r.top;
  e->configure.width = r.Width();
  e->configure.height = r.Height();
  gdk_event_put(e);
  gdk_event_free(e);
}

// Runs the loops until the server has had the window in one place for a
// while; that place.
Point SettledOrigin(GtkWidget* native) {
  Point origin = testing::ServerOrigin(native);
  auto still = std::chrono::steady_clock::now();
  EXPECT_TRUE(PumpUntil([&] {
    const Point now = testing::ServerOrigin(native);
    if (now != origin) {
      origin = now;
      still = std::chrono::steady_clock::now();
    }
    return std::chrono::steady_clock::now() - still > std::chrono::milliseconds(300);
  }));
  return origin;
}

// The server tells of every move after the fact. News of a move that the
// layer has since left behind must not pull the window back; a place that
// nobody asked for is the window manager's, and the layer follows it.
TEST(GtkBackend, OnlyAPlaceNobodyAskedForMovesTheWindow) {
  ASSERT_TRUE(GtkBackend::DisplayAvailable());
  auto owned = std::make_unique<GtkBackend>();
  GtkBackend* backend = owned.get();
  WindowSystem system(std::move(owned));
  Probe w;
  ASSERT_TRUE(w.Make(nullptr, {100, 100, 300, 200}, style::kPopup | style::kVisible, "moved"));
  GtkWidget* native = backend->NativeWindow(w);
  ASSERT_TRUE(PumpUntil([&] {
    return gtk_widget_get_mapped(native) && testing::ServerOrigin(native) == Point{100, 100};
  }));

  w.Move({150, 120, 350, 220});
  w.Move({200, 140, 400, 240});
  PutConfigure(native, {150, 120, 350, 220});
  EXPECT_EQ(SettledOrigin(native), (Point{200, 140}));
  EXPECT_EQ(w.Bounds(), (Rect{200, 140, 400, 240}));

  PutConfigure(native, {40, 60, 240, 160});
  EXPECT_EQ(SettledOrigin(native), (Point{40, 60}));
  EXPECT_EQ(w.Bounds(), (Rect{40, 60, 240, 160}));
}

// A window that names itself by what it shows, as a page names itself by
// its title.
class Titled : public Probe, public AccessibleSource {
 public:
  std::string shows;
  AccessibleSource* Accessibility() override { return this; }
  AccessibleNode AccessibleSelf() override {
    AccessibleNode self;
    self.name = shows;
    return self;
  }
};

// The desktop (its window list, a screen reader that starts later) reads
// a window's name from its title: a window without a text of its own is
// titled by what it shows once it is shown, and its own text wins.
TEST(GtkBackend, AWindowWithoutATextIsTitledByWhatItShows) {
  ASSERT_TRUE(GtkBackend::DisplayAvailable());
  auto owned = std::make_unique<GtkBackend>();
  GtkBackend* backend = owned.get();
  WindowSystem system(std::move(owned));
  Titled w;
  ASSERT_TRUE(w.Make(nullptr, {100, 100, 300, 200}, style::kPopup, ""));
  GtkWindow* native = GTK_WINDOW(backend->NativeWindow(w));
  w.shows = "Skins \xE2\x80\x94 gallery";
  w.Show(ShowCommand::ShowNoActivate);
  EXPECT_STREQ(gtk_window_get_title(native), "Skins \xE2\x80\x94 gallery");
  w.SetText("Its own");
  EXPECT_STREQ(gtk_window_get_title(native), "Its own");
  w.SetText("");
  EXPECT_STREQ(gtk_window_get_title(native), "Skins \xE2\x80\x94 gallery");
}

// A size the desktop gives a window (maximising it, an edge dragged) is
// taken on by the layer, picture and all; the layer's own sizes, told back
// after the fact, change nothing.
TEST(GtkBackend, ASizeTheDesktopGivesAWindowIsTakenOn) {
  ASSERT_TRUE(GtkBackend::DisplayAvailable());
  auto owned = std::make_unique<GtkBackend>();
  GtkBackend* backend = owned.get();
  WindowSystem system(std::move(owned));
  Probe w;
  ASSERT_TRUE(w.Make(nullptr, {100, 100, 300, 200}, style::kPopup | style::kVisible | style::kSizeBox, "sized",
                     Colour::Rgb(0, 128, 255)));
  GtkWidget* native = backend->NativeWindow(w);
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(native); }));

  w.Move({100, 100, 420, 280});
  ASSERT_TRUE(PumpUntil([&] {
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(native), &width, &height);
    return width == 320 && height == 180;
  }));
  SettledOrigin(native);
  EXPECT_EQ(w.Bounds(), (Rect{100, 100, 420, 280}));

  PutConfigure(native, {100, 100, 600, 450});
  ASSERT_TRUE(PumpUntil([&] { return w.Bounds() == Rect{100, 100, 600, 450}; }));
  EXPECT_EQ(cairo_image_surface_get_width(w.Surface()), 500);
  EXPECT_EQ(cairo_image_surface_get_height(w.Surface()), 350);
  EXPECT_EQ(w.ClientRect(), (Rect{0, 0, 500, 350}));
}

// A window dragged by the real pointer, the way the main frame is dragged
// by its top strip: each move puts it at the pointer less the grab offset.
// The X server moves the window after the layer does, so the events in
// between are relative to its old place; the window must still follow the
// pointer exactly, not drift or run away.
TEST(GtkBackend, AWindowDraggedByThePointerFollowsItExactly) {
  ASSERT_TRUE(GtkBackend::DisplayAvailable());
  if (!testing::PointerAvailable()) GTEST_SKIP() << "the X server has no test extension";
  auto owned = std::make_unique<GtkBackend>();
  GtkBackend* backend = owned.get();
  WindowSystem system(std::move(owned));
  Probe w;
  ASSERT_TRUE(w.Make(nullptr, {100, 100, 400, 300}, style::kPopup | style::kVisible, "dragged",
                     Colour::Rgb(90, 90, 90)));
  bool dragging = false;
  Point grab;
  w.mouse = [&](const MouseEvent& e) {
    if (e.action == MouseAction::Down) {
      dragging = true;
      grab = e.screen - w.Bounds().TopLeft();
      w.SetCapture();
    } else if (e.action == MouseAction::Move && dragging) {
      w.Move(Rect::At(e.screen - grab, w.Bounds().GetSize()));
    } else if (e.action == MouseAction::Up) {
      dragging = false;
      w.ReleaseCapture();
    }
    return true;
  };
  GtkWidget* native = backend->NativeWindow(w);
  ASSERT_TRUE(PumpUntil([&] {
    return gtk_widget_get_mapped(native) && testing::ServerOrigin(native) == Point{100, 100};
  }));

  // Every motion is seen on its own, as on a slow machine.
  GtkWidget* area = gtk_bin_get_child(GTK_BIN(gtk_bin_get_child(GTK_BIN(native))));
  gdk_window_set_event_compression(gtk_widget_get_window(area), FALSE);

  testing::MovePointer({150, 120});
  ASSERT_TRUE(PumpUntil([&] { return !w.mice.empty(); }));
  testing::PressLeftButton();
  ASSERT_TRUE(PumpUntil([&] { return dragging; }));
  EXPECT_EQ(grab, (Point{50, 20}));
  // A quick drag, then a slower one: the pointer moves on before the window
  // has followed, and while the server's news of earlier moves comes in.
  for (int step = 1; step <= 6; ++step) testing::MovePointer({150 + 10 * step, 120 + 7 * step});
  for (int step = 7; step <= 12; ++step) {
    testing::MovePointer({150 + 10 * step, 120 + 7 * step});
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(25);
    PumpUntil([&] { return std::chrono::steady_clock::now() > until; });
  }
  testing::ReleaseLeftButton();
  ASSERT_TRUE(PumpUntil([&] { return !dragging; }));
  // Once all news has come in, both are where the pointer left them.
  const Point origin = SettledOrigin(native);
  EXPECT_EQ(w.Bounds(), (Rect{220, 184, 520, 384}));
  EXPECT_EQ(origin, (Point{220, 184})) << origin.x << "," << origin.y;
}

TEST(GtkBackend, TheDesktopsThemeDrawsRoundRadioButtonsAndShowsTheirState) {
  ASSERT_TRUE(GtkBackend::DisplayAvailable());
  GtkBackend backend;
  Theme* theme = backend.DesktopTheme();
  ASSERT_NE(theme, nullptr);
  auto ink = [](const Canvas& c, Point p) { return c.PixelAt(p) != 0; };
  Canvas off(Size{20, 20}), on(Size{20, 20}), check(Size{20, 20}), checked(Size{20, 20});
  const Rect box{2, 2, 18, 18};
  theme->Draw(off, box, ThemePart::RadioButton, 0);
  theme->Draw(on, box, ThemePart::RadioButton, theme_state::kChecked);
  theme->Draw(check, box, ThemePart::CheckBox, 0);
  theme->Draw(checked, box, ThemePart::CheckBox, theme_state::kChecked);
  // Round: the middle of each edge is drawn, the corners are not.
  for (const Point p : {Point{2, 10}, Point{17, 10}, Point{10, 2}, Point{10, 17}}) EXPECT_TRUE(ink(off, p));
  for (const Point p : {Point{2, 2}, Point{17, 2}, Point{2, 17}, Point{17, 17}}) EXPECT_FALSE(ink(off, p));
  EXPECT_TRUE(ink(check, {2, 2}) || ink(check, {3, 3}));  // a check box keeps (nearly) square corners
  auto differing = [](const Canvas& a, const Canvas& b) {
    int n = 0;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 20; ++x) n += a.PixelAt({x, y}) != b.PixelAt({x, y}) ? 1 : 0;
    }
    return n;
  };
  EXPECT_GT(differing(off, on), 20);
  EXPECT_GT(differing(check, checked), 20);
  // Nothing is drawn outside the part.
  for (const Canvas* c : {&off, &on, &check, &checked}) {
    for (int i = 0; i < 20; ++i) {
      EXPECT_FALSE(ink(*c, {i, 0}));
      EXPECT_FALSE(ink(*c, {0, i}));
    }
  }
}

// A window that takes text, with its caret at a place of its own, keeping
// what an input method composes there.
class TextField : public Probe {
 public:
  std::vector<std::string> compositions;
  std::optional<Rect> TextCaret() const override { return Rect{30, 10, 31, 30}; }
  std::u32string Typed() const {
    std::u32string out;
    for (const KeyEvent& e : keys) {
      if (e.action == KeyAction::Char) out += e.character;
    }
    return out;
  }

 protected:
  void OnComposition(const Composition& c) override { compositions.push_back(c.text); }
};

TEST(GtkBackend, TheInputMethodComposesInAWindowThatTakesTextAndCommitsCharacters) {
  ASSERT_TRUE(GtkBackend::DisplayAvailable());
  if (!testing::PointerAvailable()) GTEST_SKIP() << "the X server has no test extension";
  ASSERT_TRUE(testing::MapKey(GDK_KEY_Multi_key));
  // GTK's own input method, whatever the desktop's is.
  g_setenv("GTK_IM_MODULE", "gtk-im-context-simple", TRUE);
  auto owned = std::make_unique<GtkBackend>();
  GtkBackend* backend = owned.get();
  WindowSystem system(std::move(owned));
  TextField field;
  ASSERT_TRUE(field.Make(nullptr, {60, 60, 360, 160}, style::kPopup | style::kVisible, "field"));
  field.SetFocus();
  GtkWidget* native = backend->NativeWindow(field);
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(native) && gtk_window_is_active(GTK_WINDOW(native)); }));

  // Compose, e: a composition and no character yet.
  testing::TapKey(GDK_KEY_Multi_key);
  testing::TapKey(GDK_KEY_e);
  EXPECT_TRUE(PumpUntil([&] { return !field.compositions.empty() && !field.compositions.back().empty(); }));
  EXPECT_EQ(field.Typed(), U"");
  // The acute ends it: the composition goes, one letter comes, and a plain
  // key after it is still that key with its character.
  testing::TapKey(GDK_KEY_apostrophe);
  testing::TapKey(GDK_KEY_a);
  EXPECT_TRUE(PumpUntil([&] { return field.Typed().size() >= 2; }));
  EXPECT_EQ(field.Typed(), U"\u00e9a");
  ASSERT_FALSE(field.compositions.empty());
  EXPECT_EQ(field.compositions.back(), "");
  EXPECT_TRUE(std::any_of(field.keys.begin(), field.keys.end(),
                          [](const KeyEvent& e) { return e.action == KeyAction::Down && e.vk == 'A'; }));

  // A window that takes keys only gets them as they are: no composition.
  Probe keys;
  ASSERT_TRUE(keys.Make(&field, {0, 0, 10, 10}, style::kChild | style::kVisible, "keys"));
  keys.SetFocus();
  const std::size_t compositions = field.compositions.size();
  testing::TapKey(GDK_KEY_Multi_key);
  testing::TapKey(GDK_KEY_e);
  EXPECT_TRUE(PumpUntil([&] {
    return std::any_of(keys.keys.begin(), keys.keys.end(),
                       [](const KeyEvent& e) { return e.action == KeyAction::Char && e.character == U'e'; });
  }));
  EXPECT_EQ(field.compositions.size(), compositions);
  g_unsetenv("GTK_IM_MODULE");
}

// A field that shows input methods its text, or none (a tree, a password),
// and keeps what they delete.
class SurroundedField : public TextField {
 public:
  std::optional<CaretText> around;
  std::vector<std::pair<int, int>> deleted;
  std::optional<CaretText> TextAtCaret() const override { return around; }
  bool DeleteTypedText(int from, int to) override {
    deleted.emplace_back(from, to);
    return true;
  }
};

TEST(GtkBackend, TheInputMethodReadsTheLineAroundTheCaretAndDeletesInIt) {
  ASSERT_TRUE(GtkBackend::DisplayAvailable());
  g_setenv("GTK_IM_MODULE", "gtk-im-context-simple", TRUE);
  auto owned = std::make_unique<GtkBackend>();
  GtkBackend* backend = owned.get();
  WindowSystem system(std::move(owned));
  SurroundedField field;
  ASSERT_TRUE(field.Make(nullptr, {60, 60, 360, 160}, style::kPopup | style::kVisible, "field"));
  field.SetFocus();
  GtkWidget* native = backend->NativeWindow(field);
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(native) && gtk_window_is_active(GTK_WINDOW(native)); }));
  GtkIMContext* context = backend->InputMethodContext();

  field.around = CaretText{"one\r\ncaf\xc3\xa9 au lait", 10};
  gchar* text = nullptr;
  gint index = -1;
  ASSERT_TRUE(gtk_im_context_get_surrounding(context, &text, &index));
  EXPECT_STREQ(text, "caf\xc3\xa9 au lait");
  EXPECT_EQ(index, 5);
  g_free(text);
  // Counted in characters from the caret; done in the window's bytes.
  EXPECT_TRUE(gtk_im_context_delete_surrounding(context, -1, 1));
  EXPECT_TRUE(PumpUntil([&] { return !field.deleted.empty(); }));
  EXPECT_EQ(field.deleted, (std::vector<std::pair<int, int>>{{8, 10}}));

  // Nothing to read: the method hears no, and deletes nothing.
  field.around.reset();
  EXPECT_FALSE(gtk_im_context_get_surrounding(context, &text, &index));
  EXPECT_FALSE(gtk_im_context_delete_surrounding(context, -1, 1));
  system.PumpUntilIdle();
  EXPECT_EQ(field.deleted.size(), 1u);
  g_unsetenv("GTK_IM_MODULE");
}

TEST(GtkInputPreedit, TheMethodsStylesBecomeTheCompositionsRuns) {
  // Three characters of three bytes: a clause, the one being converted, and
  // one the method marks as wrong.
  const char* text = "\xe3\x81\xab\xe3\x81\xbb\xe3\x82\x93";
  PangoAttrList* list = pango_attr_list_new();
  auto add = [&](PangoAttribute* a, unsigned start, unsigned end) {
    a->start_index = start;
    a->end_index = end;
    pango_attr_list_insert(list, a);
  };
  add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), 0, 6);
  add(pango_attr_foreground_new(0xFFFF, 0xFFFF, 0xFFFF), 3, 6);
  add(pango_attr_background_new(0x2000, 0x4000, 0x8000), 3, 6);
  add(pango_attr_underline_new(PANGO_UNDERLINE_ERROR), 6, G_MAXUINT);
  add(pango_attr_underline_color_new(0xFFFF, 0, 0), 6, G_MAXUINT);
  const Composition c = CompositionOfPreedit(text, list, 2);
  EXPECT_EQ(c.text, text);
  EXPECT_EQ(c.cursor, 6);
  ASSERT_EQ(c.runs.size(), 3u);
  EXPECT_EQ(c.runs[0].underline, CompositionUnderline::Single);
  EXPECT_EQ(c.runs[0].end, 3);
  EXPECT_FALSE(c.runs[0].background);
  EXPECT_EQ(c.runs[1].start, 3);
  EXPECT_EQ(c.runs[1].underline, CompositionUnderline::Single);
  EXPECT_EQ(c.runs[1].foreground, Colour::Rgb(255, 255, 255));
  EXPECT_EQ(c.runs[1].background, Colour::Rgb(0x20, 0x40, 0x80));
  EXPECT_EQ(c.runs[2].underline, CompositionUnderline::Error);
  EXPECT_EQ(c.runs[2].underlineColour, Colour::Rgb(255, 0, 0));
  EXPECT_EQ(c.runs[2].end, 9);

  // Bytes from the method's server that are no UTF-8: repaired, and the
  // styles given for them go; no styles at all is one underline's worth.
  const Composition repaired = CompositionOfPreedit("a\xff", list, 99);
  EXPECT_EQ(repaired.text, "a\xc3\xbf");
  EXPECT_EQ(repaired.cursor, 3);
  EXPECT_TRUE(repaired.runs.empty());
  EXPECT_TRUE(CompositionOfPreedit("ab", nullptr, 1).runs.empty());
  EXPECT_EQ(CompositionOfPreedit(nullptr, nullptr, 3), Composition());
  pango_attr_list_unref(list);
}

// Run once per theme (GTK_THEME set by the test's registration): the
// colours the layer paints reach the screen in the theme's palette, and
// the default theme leaves them exactly as they are.
TEST(GtkBackendTheme, PaintedColoursReachTheScreenInTheThemesPalette) {
  ASSERT_TRUE(GtkBackend::DisplayAvailable());
  auto owned = std::make_unique<GtkBackend>();
  GtkBackend* backend = owned.get();
  WindowSystem system(std::move(owned));
  const char* env = std::getenv("GTK_THEME");
  const std::string theme = env != nullptr ? env : "";
  const graphics::Palette* palette = graphics::DesktopPalette();
  if (theme.empty() || theme == "Adwaita") {
    EXPECT_EQ(palette, nullptr);
  } else {
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetKind(), theme == "HighContrast" ? graphics::Palette::Kind::HighContrast
                                                           : graphics::Palette::Kind::Dark);
  }
  // The light look's page background and its caption strip.
  struct Case {
    Colour painted;
    bool light;
  };
  for (const Case c : {Case{Colour::Rgb(0xE9, 0xED, 0xF1), true}, Case{Colour::Rgb(0x2B, 0x3A, 0x4A), false}}) {
    Probe w;
    ASSERT_TRUE(w.Make(nullptr, {40, 30, 240, 130}, style::kPopup | style::kVisible, "theme", c.painted));
    GtkWidget* native = backend->NativeWindow(w);
    ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(native) && w.paints > 0; }));
    const graphics::Argb want = graphics::DesktopColour(c.painted.ToArgb()) & 0xFFFFFF;
    graphics::Argb shown = 0;
    ASSERT_TRUE(PumpUntil([&] {
      GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(native), 10, 10, 1, 1);
      if (shot == nullptr) return false;
      const guchar* p = gdk_pixbuf_get_pixels(shot);
      shown = (graphics::Argb{p[0]} << 16) | (graphics::Argb{p[1]} << 8) | p[2];
      g_object_unref(shot);
      return shown == want;
    })) << std::hex << shown << " for " << want;
    const double luminance = Luminance(Colour::FromBgr(((shown & 0xFF) << 16) | (shown & 0xFF00) | (shown >> 16)));
    if (palette == nullptr) {
      EXPECT_EQ(shown, c.painted.ToArgb() & 0xFFFFFF);
    } else if (palette->GetKind() == graphics::Palette::Kind::Dark) {
      // Light and dark swap.
      EXPECT_EQ(luminance < 0.2, c.light) << luminance;
    } else {
      // Nothing but the theme's two colours.
      EXPECT_TRUE(shown == 0xFFFFFF || shown == 0) << std::hex << shown;
    }
  }
}

TEST(GtkBackend, KeyValuesBecomeUsKeyboardKeys) {
  struct Case {
    unsigned keyval;
    int key;
  };
  for (const Case& c : {Case{GDK_KEY_a, 'A'}, Case{GDK_KEY_A, 'A'}, Case{GDK_KEY_exclam, '1'}, Case{GDK_KEY_7, '7'},
                        Case{GDK_KEY_Return, vk::kReturn}, Case{GDK_KEY_ISO_Left_Tab, vk::kTab},
                        Case{GDK_KEY_KP_Subtract, vk::kSubtract}, Case{GDK_KEY_minus, vk::kMinus},
                        Case{GDK_KEY_F9, vk::kF1 + 8}, Case{GDK_KEY_Caps_Lock, vk::kCapsLock},
                        Case{GDK_KEY_braceleft, vk::kOpenBracket}, Case{GDK_KEY_eacute, 0}}) {
    EXPECT_EQ(VirtualKeyFromKeyval(c.keyval), c.key) << c.keyval;
  }
}

TEST(DesktopZoom, FontResolutionsBecomeQuarterStepsWithinLimits) {
  struct Case {
    double dpi;
    Size screen;
    double want;
  };
  const Size big{4000, 3000}, unknown{};
  for (const Case& c : {Case{96, big, 1}, Case{144, big, 1.5}, Case{192, big, 2}, Case{120, big, 1.25},
                        Case{98, big, 1}, Case{72, big, 1}, Case{0, big, 1}, Case{-1, big, 1},
                        Case{std::nan(""), big, 1}, Case{HUGE_VAL, big, 1}, Case{1000, big, 3}, Case{192, unknown, 2},
                        // Only as much as leaves 800 x 600 of the layer on the screen.
                        Case{192, {1280, 1024}, 1.5}, Case{192, {1920, 1080}, 1.75}, Case{144, {1024, 768}, 1.25},
                        Case{144, {640, 480}, 1}}) {
    SCOPED_TRACE(std::to_string(c.dpi) + " on " + std::to_string(c.screen.width));
    EXPECT_EQ(desktop_zoom::FromResolution(c.dpi, c.screen), c.want);
  }
  struct Scale {
    double zoom;
    int device;
    int want;
  };
  for (const Scale& c : {Scale{1, 1, 1}, Scale{1.5, 1, 2}, Scale{2, 1, 2}, Scale{1.25, 2, 3}, Scale{3, 2, 4},
                         Scale{1, 0, 1}}) {
    SCOPED_TRACE(std::to_string(c.zoom) + " x " + std::to_string(c.device));
    EXPECT_EQ(desktop_zoom::PictureScale(c.zoom, c.device), c.want);
  }
}

TEST(DesktopZoom, RectanglesGrowOutwardsAndPointsComeBackToTheirPixel) {
  // What the layer drew in a rectangle is inside the rectangle shown.
  EXPECT_EQ(desktop_zoom::ToDesktop(Rect{1, 1, 3, 3}, 1.5), (Rect{1, 1, 5, 5}));
  // A screen is taken inwards, so that windows placed in it stay on it.
  EXPECT_EQ(desktop_zoom::ToLayer(Rect{1, 1, 1000, 800}, 1.5), (Rect{1, 1, 666, 533}));
  for (const double zoom : {1.0, 1.25, 1.5, 2.0, 3.0}) {
    for (int v = -7; v <= 7; ++v) {
      const Point p = desktop_zoom::ToDesktop(Point{v, 3 * v}, zoom);
      EXPECT_EQ(desktop_zoom::ToLayer(p.x + 0.5, p.y + 0.5, zoom), (Point{v, 3 * v})) << zoom;
      EXPECT_EQ(desktop_zoom::ToLayer(desktop_zoom::ToDesktop(Size{v + 8, v + 9}, zoom), zoom), (Size{v + 8, v + 9}));
    }
  }
  EXPECT_EQ(desktop_zoom::ToDesktop(Rect{10, 20, 30, 40}, 1.0), (Rect{10, 20, 30, 40}));
}

TEST(DesktopZoom, AWindowLeftOutsideASmallerWorkAreaIsBroughtBackOnIt) {
  struct Case {
    const char* name;
    Rect bounds;
    Size least;
    Rect want;
  };
  const Rect work{0, 24, 1066, 666};
  for (const Case& c : {
           Case{"inside", {100, 100, 500, 400}, {}, {100, 100, 500, 400}},
           Case{"past the right edge", {900, 100, 1200, 400}, {}, {766, 100, 1066, 400}},
           Case{"above the top", {10, 0, 310, 200}, {}, {10, 24, 310, 224}},
           Case{"larger than the work area", {160, 100, 1440, 900}, {100, 100}, {0, 24, 1066, 666}},
           Case{"its least size larger still", {160, 100, 1440, 900}, {1200, 700}, {0, 24, 1200, 724}},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(desktop_zoom::Reachable(c.bounds, work, c.least), c.want);
  }
  // An unknown work area leaves the window where it is.
  EXPECT_EQ(desktop_zoom::Reachable({900, 900, 2000, 2000}, Rect{}, {}), (Rect{900, 900, 2000, 2000}));
}

// Dark pixels of RGB(A) rows inside `area`: their bounding box.
Rect InkBox(const guchar* pixels, int stride, int channels, const Rect& area) {
  Rect ink{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      const guchar* p = pixels + static_cast<std::ptrdiff_t>(y) * stride + x * channels;
      if (p[0] + p[1] + p[2] >= 3 * 128) continue;
      ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
    }
  }
  return ink;
}

// Run with a larger desktop text size (GDK_DPI_SCALE, see CMakeLists.txt):
// the layer keeps its layout and the desktop shows all of it larger, so
// text grows and stays inside the box that holds it.
TEST(GtkBackendTextSize, TheWholeLayerIsShownLargerWithTheDesktopsText) {
  const char* env = std::getenv("GDK_DPI_SCALE");
  if (env == nullptr || std::string(env) != "1.5") GTEST_SKIP() << "run with GDK_DPI_SCALE=1.5";
  ASSERT_TRUE(GtkBackend::DisplayAvailable());
  ASSERT_EQ(desktop_zoom::Current(), 1.5);
  auto owned = std::make_unique<GtkBackend>();
  GtkBackend* backend = owned.get();
  WindowSystem system(std::move(owned));
  ASSERT_EQ(system.ScaleFactor(), 2);
  // The desktop's screen, 1280 x 1024, in the layer's pixels.
  EXPECT_EQ(system.ScreenRect(), (Rect{0, 0, 853, 682}));

  const Rect button{20, 20, 180, 60};
  Probe w;
  w.paint = [&](Canvas& c, const Rect&) {
    c.FillSolidRect({0, 0, 200, 100}, Colour::Rgb(255, 255, 255));
    c.FrameRect(button, Brush::Solid(Colour::Rgb(0, 0, 0)));
    c.SetTextColour(Colour::Rgb(0, 0, 0));
    c.SetBackgroundMode(BackgroundMode::Transparent);
    Rect text = button;
    c.DrawText("Hgw Done", text, text_format::kSingleLine | text_format::kCentre | text_format::kVCentre);
  };
  ASSERT_TRUE(w.Make(nullptr, {100, 100, 300, 200}, style::kPopup | style::kVisible, "zoomed"));
  w.SetMinimumSize({150, 80});
  GtkWidget* native = backend->NativeWindow(w);
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(native) && w.paints > 0; }));
  EXPECT_EQ(SettledOrigin(native), (Point{150, 150}));
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(native), &width, &height);
  EXPECT_EQ((Size{width, height}), (Size{300, 150}));
  EXPECT_EQ(testing::ServerMinimumSize(native), (Size{225, 120}));

  // The text's ink in the layer's picture (scale 2) and on the screen.
  cairo_surface_t* picture = w.Surface();
  cairo_surface_flush(picture);
  const Rect inside = button.Inflate(-2, -2);
  const Rect layerInk =
      InkBox(cairo_image_surface_get_data(picture), cairo_image_surface_get_stride(picture), 4,
             Rect{inside.left * 2, inside.top * 2, inside.right * 2, inside.bottom * 2});
  ASSERT_FALSE(layerInk.IsEmpty());
  const Rect shownButton = desktop_zoom::ToDesktop(button, 1.5);
  Rect screenInk;
  ASSERT_TRUE(PumpUntil([&] {
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(native), 0, 0, 300, 150);
    if (shot == nullptr) return false;
    screenInk = InkBox(gdk_pixbuf_get_pixels(shot), gdk_pixbuf_get_rowstride(shot), gdk_pixbuf_get_n_channels(shot),
                       shownButton.Inflate(-3, -3));
    g_object_unref(shot);
    return !screenInk.IsEmpty();
  }));
  // Half again as tall as the text of the layer (a pixel either way for
  // the edges the drawing down softens), and inside its box.
  EXPECT_NEAR(screenInk.Height(), layerInk.Height() * 0.75, 2.0);
  EXPECT_NEAR(screenInk.Width(), layerInk.Width() * 0.75, 2.0);
  EXPECT_GT(screenInk.Height(), layerInk.Height() / 2 + 3);
  EXPECT_TRUE(shownButton.Inflate(-2, -2).Encloses(screenInk));

  // The pointer at a desktop pixel reaches the layer's pixel under it.
  GtkWidget* area = gtk_bin_get_child(GTK_BIN(gtk_bin_get_child(GTK_BIN(native))));
  PutButton(gtk_widget_get_window(area), GDK_BUTTON_PRESS, 46, 31);
  PutButton(gtk_widget_get_window(area), GDK_BUTTON_RELEASE, 46, 31);
  ASSERT_TRUE(PumpUntil([&] { return w.mice.size() >= 2; }));
  EXPECT_EQ(w.mice[0].point, (Point{30, 20}));
  EXPECT_EQ(w.mice[0].screen, (Point{130, 120}));

  // A size the desktop gives comes to the layer in the layer's pixels.
  PutConfigure(native, {150, 150, 450, 300});
  PutConfigure(native, {150, 150, 600, 450});
  ASSERT_TRUE(PumpUntil([&] { return w.Bounds() == Rect{100, 100, 400, 300}; }));
}


// Runs the loops until nothing has been pending for a while.
void Settle() {
  auto quiet = std::chrono::steady_clock::now();
  PumpUntil([&] {
    if (g_main_context_pending(nullptr)) quiet = std::chrono::steady_clock::now();
    return std::chrono::steady_clock::now() - quiet > std::chrono::milliseconds(300);
  });
}

// The desktop's pixel (x, y) of a native window, 0xRRGGBB.
std::optional<graphics::Argb> ShownPixel(GtkWidget* native, int x, int y) {
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(native), x, y, 1, 1);
  if (shot == nullptr) return std::nullopt;
  const guchar* p = gdk_pixbuf_get_pixels(shot);
  const graphics::Argb shown = (graphics::Argb{p[0]} << 16) | (graphics::Argb{p[1]} << 8) | p[2];
  g_object_unref(shot);
  return shown;
}

// Run without GTK_THEME (see CMakeLists.txt), which would pin the theme:
// the desktop's settings change while the windows are shown, as a settings
// daemon changes them, and every window follows, once per change.
TEST(GtkBackendLiveDesktop, ThemeAndTextSizeChangesReachShownWindows) {
  if (std::getenv("GTK_THEME") != nullptr) GTEST_SKIP() << "run without GTK_THEME";
  ASSERT_TRUE(GtkBackend::DisplayAvailable());
  GtkSettings* settings = gtk_settings_get_default();
  // What the test starts from, whatever the machine's settings say.
  g_object_set(settings, "gtk-theme-name", "Adwaita", "gtk-application-prefer-dark-theme", FALSE, "gtk-xft-dpi",
               96 * 1024, nullptr);
  ASSERT_EQ(desktop_zoom::Current(), 1.0);
  auto owned = std::make_unique<GtkBackend>();
  GtkBackend* backend = owned.get();
  WindowSystem system(std::move(owned));
  ASSERT_EQ(graphics::DesktopPalette(), nullptr);

  const Colour page = Colour::Rgb(0xE9, 0xED, 0xF1);
  Probe w;
  ASSERT_TRUE(w.Make(nullptr, {100, 100, 300, 200}, style::kPopup | style::kVisible, "live", page));
  w.SetMinimumSize({150, 80});
  GtkWidget* native = backend->NativeWindow(w);
  // Near the screen's right edge: a larger zoom would take part of it off.
  Probe edge;
  ASSERT_TRUE(edge.Make(nullptr, {750, 100, 900, 200}, style::kPopup | style::kVisible, "edge", page));
  ASSERT_TRUE(PumpUntil([&] { return gtk_widget_get_mapped(native) && ShownPixel(native, 10, 10) == 0xE9EDF1u; }));
  Settle();

  // A high-contrast theme: the window is painted once more, in its colours.
  int paints = w.paints;
  g_object_set(settings, "gtk-theme-name", "HighContrast", nullptr);
  ASSERT_TRUE(PumpUntil([&] {
    const graphics::Palette* palette = graphics::DesktopPalette();
    return palette != nullptr && palette->GetKind() == graphics::Palette::Kind::HighContrast;
  }));
  ASSERT_TRUE(PumpUntil([&] {
    const auto shown = ShownPixel(native, 10, 10);
    return shown == 0xFFFFFFu || shown == 0u;
  }));
  Settle();
  EXPECT_EQ(w.paints, paints + 1);
  // The same theme told again, and a setting of no effect on it: nothing
  // is painted.
  paints = w.paints;
  g_object_set(settings, "gtk-theme-name", "HighContrast", nullptr);
  Settle();
  EXPECT_EQ(w.paints, paints);
  // Back to the light look.
  g_object_set(settings, "gtk-theme-name", "Adwaita", nullptr);
  ASSERT_TRUE(PumpUntil([&] { return ShownPixel(native, 10, 10) == 0xE9EDF1u; }));
  EXPECT_EQ(graphics::DesktopPalette(), nullptr);
  // Its dark variant asked for.
  g_object_set(settings, "gtk-application-prefer-dark-theme", TRUE, nullptr);
  ASSERT_TRUE(PumpUntil([&] {
    const graphics::Palette* palette = graphics::DesktopPalette();
    return palette != nullptr && palette->GetKind() == graphics::Palette::Kind::Dark;
  }));
  ASSERT_TRUE(PumpUntil([&] { return ShownPixel(native, 10, 10) == (graphics::DesktopColour(page.ToArgb()) & 0xFFFFFF); }));
  g_object_set(settings, "gtk-application-prefer-dark-theme", FALSE, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return graphics::DesktopPalette() == nullptr; }));

  // Text half again as large: the window's layer bounds stay, the desktop
  // shows it larger, its size limits and pictures follow.
  g_object_set(settings, "gtk-xft-dpi", 144 * 1024, nullptr);
  ASSERT_TRUE(PumpUntil([&] {
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(native), &width, &height);
    return width == 300 && height == 150 && system.ScaleFactor() == 2;
  }));
  EXPECT_EQ(desktop_zoom::Current(), 1.5);
  EXPECT_EQ(w.Bounds(), (Rect{100, 100, 300, 200}));
  EXPECT_EQ(SettledOrigin(native), (Point{150, 150}));
  EXPECT_EQ(testing::ServerMinimumSize(native), (Size{225, 120}));
  EXPECT_EQ(cairo_image_surface_get_width(w.Surface()), 400);
  EXPECT_EQ(system.ScreenRect(), (Rect{0, 0, 853, 682}));
  EXPECT_TRUE(PumpUntil([&] { return edge.Bounds() == Rect{703, 100, 853, 200}; })) << edge.Bounds().left;
  // The pointer at a desktop pixel reaches the layer's pixel under it.
  GtkWidget* area = gtk_bin_get_child(GTK_BIN(gtk_bin_get_child(GTK_BIN(native))));
  PutButton(gtk_widget_get_window(area), GDK_BUTTON_PRESS, 46, 31);
  PutButton(gtk_widget_get_window(area), GDK_BUTTON_RELEASE, 46, 31);
  ASSERT_TRUE(PumpUntil([&] { return w.mice.size() >= 2; }));
  EXPECT_EQ(w.mice[0].point, (Point{30, 20}));

  // A resolution that rounds to the same quarter step changes nothing.
  Settle();
  paints = w.paints;
  g_object_set(settings, "gtk-xft-dpi", 146 * 1024, nullptr);
  Settle();
  EXPECT_EQ(w.paints, paints);
  EXPECT_EQ(desktop_zoom::Current(), 1.5);

  // And back.
  g_object_set(settings, "gtk-xft-dpi", 96 * 1024, nullptr);
  ASSERT_TRUE(PumpUntil([&] {
    int width = 0, height = 0;
    gtk_window_get_size(GTK_WINDOW(native), &width, &height);
    return width == 200 && height == 100 && system.ScaleFactor() == 1;
  }));
  EXPECT_EQ(SettledOrigin(native), (Point{100, 100}));
  EXPECT_EQ(testing::ServerMinimumSize(native), (Size{150, 80}));
}

}  // namespace
}  // namespace platform::window
