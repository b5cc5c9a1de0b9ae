/*
 * Shows the layer's windows and their parts to screen readers as ATK objects. An object holds a
 * window handle and a key, and its callbacks look both up again, so one whose window is gone has
 * nothing stale to follow. Parts are read into a snapshot for each window, which counts as old
 * once the registry's stamp moves. Objects are made on first request, held by one reference, and
 * dropped with their part or window. Changes are told by comparing a new snapshot with the last
 * one told, on the backend's notice or from a short timer after work.
 */
#include "platform/window/gtk/GtkAccessibility.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/text/Utf8.h"
#include "platform/window/Accessible.h"
#include "platform/window/Window.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/gtk/DesktopZoom.h"

namespace platform::window::gtk_accessibility {
namespace {

using WindowId = std::pair<std::uint32_t, std::uint32_t>;
// The generation sets a window apart from an earlier one that had the same index.
WindowId IdOf(WindowHandle h) { return {h.Index(), h.Generation()}; }

// What was last read of one window: its parts, indexed.
struct Snapshot {
  // False until the first read, which tells "not read yet" from "read, and has no parts".
  bool made = false;
  // The registry's stamp at the time of reading; once the two differ, Fresh reads again.
  std::uint64_t stamp = 0;
  // Names and values are repaired UTF-8. Pointers into this vector, such as the names given to
  // ATK, hold until the window's next Rebuild.
  std::vector<AccessibleNode> nodes;
  // Key to index in `nodes`. If a key occurs twice, the first part keeps it.
  std::unordered_map<std::uintptr_t, std::size_t> byKey;
  std::vector<std::size_t> top;                 // parts whose parent is the window
  std::vector<std::vector<std::size_t>> kids;  // per part
  // Lets CheckFocus read again just those windows around the focus that have tabs.
  bool tabs = false;                           // holds a tab strip
};

// What is kept for one window a reader has met: its parts as last read and as last told, its own
// text and number, and the objects made for it.
struct Entry {
  WindowHandle handle;
  Snapshot snapshot;
  Snapshot told;  // what a reader was last told of the parts' states
  // What a reader last heard of the window's own text and caret (an edit
  // field), so that what changed can be told.
  bool textKnown = false;
  std::string text;
  // In characters, as ATK counts, not in bytes.
  long caret = 0;
  // The number a ranged window (a pager) last told of.
  bool valueKnown = false;
  int value = 0;
  // The objects made for the window's parts (key 0: the window itself,
  // for windows that are not top-level); one reference each.
  std::unordered_map<std::uintptr_t, AtkObject*> objects;
};

struct Registry {
  // Set when children are counted or fetched, and not cleared again. Until then the notices from
  // the backend return early, so a desktop without a reader pays next to nothing.
  bool active = false;  // a reader asked for an object
  std::uint64_t stamp = 1;
  // Keeps it to one pending timer, however much work arrives in the meantime.
  bool checkQueued = false;
  // References to entries are held while other entries are added, as when a parent's object is
  // made. A std::map keeps them valid; a container that moves its elements would not.
  std::map<WindowId, Entry> entries;
  // Not owned: AreaDestroyed takes an area out when GTK destroys it.
  std::map<WindowId, GtkWidget*> areas;  // top-level windows' drawing areas
  AtkObject* focused = nullptr;          // weak
};

Registry& Reg() {
  // Kept to the end: objects may be asked for while GTK shuts down.
  static Registry* registry = new Registry;
  return *registry;
}

// How long after a burst of the layer's work its states are read again.
constexpr guint kCheckDelayMs = 40;

void Report(const char* what) { std::fprintf(stderr, "window layer: accessibility: %s\n", what); }

// ATK and GLib call these functions from C, which no exception may cross, so failures are reported
// and turned into the fallback. Body and fallback must have the same type, which is why bodies
// with no result return 0.
template <class F, class R>
R Guarded(F&& body, R fallback) {
  try {
    return body();
  } catch (const std::exception& e) {
    Report(e.what());
  } catch (...) {
    Report("unknown failure");
  }
  return fallback;
}

}  // namespace
}  // namespace platform::window::gtk_accessibility

// --- GObject types -------------------------------------------------------

using platform::window::AccessibleNode;
using platform::window::AccessibleRole;
using platform::window::Window;
using platform::window::WindowHandle;

extern "C" {

// One part of a window, or a child window itself (key 0).
typedef struct {
  // Must stay the first member: GObject treats a pointer to the instance as a pointer to its
  // parent type.
  AtkObject parent;
  // A handle and not a pointer, because a reader may keep the object after the window has gone.
  WindowHandle handle;
  std::uintptr_t key;
} VlPart;
typedef struct {
  AtkObjectClass parent_class;
} VlPartClass;

typedef struct {
  // Adds no data. The type exists to carry the text interfaces, so that a reader finds them just
  // on parts that hold text.
  VlPart parent;
} VlTextPart;
typedef struct {
  VlPartClass parent_class;
} VlTextPartClass;

// Kinds of parts with one more interface each: a number in a range, the
// selection among children (a tab strip), and that with rows and columns
// (a table whose children are its cells).
typedef struct {
  // One layout serves the value, list and grid types. As it adds no fields, the grid type can
  // derive from the list type with the same sizes.
  VlPart parent;
} VlMorePart;
typedef struct {
  VlPartClass parent_class;
} VlMorePartClass;

typedef struct {
  GtkWidgetAccessible parent;
} VlAreaAccessible;
typedef struct {
  GtkWidgetAccessibleClass parent_class;
} VlAreaAccessibleClass;
}

namespace platform::window::gtk_accessibility {
namespace {

// Declared ahead because TypeOf picks among them long before the interface tables they need are
// defined.
GType PartType();
GType TextPartType();
GType ValuePartType();
GType ListPartType();
GType GridPartType();
GType AreaAccessibleType();
GType SurfaceAreaType();

bool IsPart(gpointer object) { return object != nullptr && G_TYPE_CHECK_INSTANCE_TYPE(object, PartType()); }
bool IsArea(gpointer object) {
  return object != nullptr && G_TYPE_CHECK_INSTANCE_TYPE(object, AreaAccessibleType());
}

// The top-level window a drawing area shows.
WindowHandle HandleOfArea(GtkWidget* area) {
  // Stored by NewSurfaceArea. An area without it gives an empty handle, which callers treat like a
  // window that is gone.
  auto* h = static_cast<WindowHandle*>(g_object_get_data(G_OBJECT(area), "vl-top-level"));
  return h != nullptr ? *h : WindowHandle();
}

// The window and key an object of ours stands for; false when it is not
// ours or its window is gone.
bool Resolve(AtkObject* object, Window*& window, std::uintptr_t& key) {
  // Holds for text, value, list and grid parts too, whose types derive from this one. For an
  // object of neither kind the outputs are left alone, so callers set them beforehand.
  if (IsPart(object)) {
    auto* part = reinterpret_cast<VlPart*>(object);
    window = part->handle.Get();
    key = part->key;
    return window != nullptr;
  }
  if (IsArea(object)) {
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(object));
    // GTK has cut the accessible from its widget; a reader may still hold the object.
    if (widget == nullptr) return false;
    window = HandleOfArea(widget).Get();
    // The area's accessible stands for the top-level window itself.
    key = 0;
    return window != nullptr;
  }
  return false;
}

void DropObject(AtkObject* object) {
  Registry& reg = Reg();
  if (reg.focused == object) reg.focused = nullptr;
  // Told before the reference is given up: a reader with a reference of its own keeps the object
  // alive, and learns here that nothing is behind it any more.
  atk_object_notify_state_change(object, ATK_STATE_DEFUNCT, TRUE);
  g_object_unref(object);
}

// Tells ATK what differs between two readings of one part. A state that is equal in both is passed
// over, so repeating the call with the same nodes tells nothing.
void Announce(AtkObject* object, const AccessibleNode& before, const AccessibleNode& after) {
  namespace st = accessible_state;
  struct Bit {
    unsigned ours;
    AtkStateType atk;
  };
  static const Bit bits[] = {{st::kSelected, ATK_STATE_SELECTED}, {st::kExpanded, ATK_STATE_EXPANDED},
                             {st::kChecked, ATK_STATE_CHECKED},   {st::kDisabled, ATK_STATE_SENSITIVE},
                             {st::kInvisible, ATK_STATE_SHOWING}, {st::kExpandable, ATK_STATE_EXPANDABLE}};
  for (const Bit& b : bits) {
    const bool was = (before.states & b.ours) != 0;
    const bool is = (after.states & b.ours) != 0;
    if (was == is) continue;
    // Disabled and invisible are the opposites of what ATK tells.
    const bool inverted = b.ours == st::kDisabled || b.ours == st::kInvisible;
    // When kDisabled appears, `is` is true and ATK hears that SENSITIVE became false.
    atk_object_notify_state_change(object, b.atk, inverted ? !is : is);
  }
  if (before.name != after.name) g_object_notify(G_OBJECT(object), "accessible-name");
  // The value is told as the description because PartDescription hands it out as such.
  if (before.value != after.value) g_object_notify(G_OBJECT(object), "accessible-description");
  if (after.HasRange() && before.current != after.current) g_object_notify(G_OBJECT(object), "accessible-value");
}

AtkObject* ObjectFor(Window& window, std::uintptr_t key);

// Reads the window's parts again; with `announce`, tells of the states and
// names that changed since a reader was last told, not since they were last
// read: a reader may read them in between (a folder opened as the keyboard
// reached it must not stay closed to it). Parts that are gone lose their
// objects.
void Rebuild(Entry& entry, Window& window, bool announce) {
  // Built aside and moved into place when complete, so if the source throws, the entry keeps its
  // previous snapshot.
  Snapshot s;
  s.made = true;
  s.stamp = Reg().stamp;
  // A window without a source still gets a snapshot, an empty one, so it isn't asked again until
  // the stamp moves.
  if (AccessibleSource* source = window.Accessibility()) s.nodes = source->AccessibleNodes();
  s.kids.resize(s.nodes.size());
  for (std::size_t i = 0; i < s.nodes.size(); ++i) {
    AccessibleNode& n = s.nodes[i];
    // Repaired once here, so that later calls can return pointers to these strings directly.
    n.name = text::RepairUtf8(n.name);
    n.value = text::RepairUtf8(n.value);
    // A part must come after its parent; one that does not hangs on the
    // window, so that a wrong list can never make a loop.
    if (n.parent >= 0 && static_cast<std::size_t>(n.parent) < i) {
      s.kids[static_cast<std::size_t>(n.parent)].push_back(i);
    } else {
      n.parent = -1;
      s.top.push_back(i);
    }
    // emplace leaves an existing key alone, which is what makes the first of two equal keys win.
    s.byKey.emplace(n.key, i);
    if (n.role == AccessibleRole::PageTabList) s.tabs = true;
  }
  Snapshot old = std::move(entry.snapshot);
  entry.snapshot = std::move(s);
  // Before anything has been told, the previous reading is the best guess at what a reader knows.
  const Snapshot& told = entry.told.made ? entry.told : old;
  for (auto it = entry.objects.begin(); it != entry.objects.end();) {
    // Key 0 is the window itself. It has no node to be missed, and its object stays until the
    // window dies.
    if (it->first == 0) {
      ++it;
      continue;
    }
    auto now = entry.snapshot.byKey.find(it->first);
    if (now == entry.snapshot.byKey.end()) {
      DropObject(it->second);
      it = entry.objects.erase(it);
      continue;
    }
    if (announce && told.made) {
      auto was = told.byKey.find(it->first);
      // A part that was not in the last telling has nothing to be compared with; it is told of
      // from the next change on.
      if (was != told.byKey.end()) Announce(it->second, told.nodes[was->second], entry.snapshot.nodes[now->second]);
    }
    ++it;
  }
  // `told` is left as it was, so a silent read loses no change: the next announcing one still
  // finds the difference.
  if (!announce) return;
  // A tab strip tells that another of its tabs is chosen, as a reader hears
  // a tab chosen by its access key while the keyboard stays where it was.
  std::vector<std::uintptr_t> strips;
  for (const AccessibleNode& n : entry.snapshot.nodes) {
    if (!told.made || n.role != AccessibleRole::PageTab || n.parent < 0 ||
        (n.states & accessible_state::kSelected) == 0) {
      continue;
    }
    auto was = told.byKey.find(n.key);
    // Counts just a tab that was known and not selected before. A tab that is new, or was selected
    // already, does not make its strip speak.
    if (was == told.byKey.end() || (told.nodes[was->second].states & accessible_state::kSelected) != 0) continue;
    const AccessibleNode& strip = entry.snapshot.nodes[static_cast<std::size_t>(n.parent)];
    if (strip.role == AccessibleRole::PageTabList) strips.push_back(strip.key);
  }
  // `told` may refer to this very member, so it is overwritten only after the last comparison. It
  // is done before the signals, whose handlers may ask for parts again.
  entry.told = entry.snapshot;
  for (std::uintptr_t key : strips) {
    // The strips were kept as keys, not as nodes, because a handler may cause a new read that
    // replaces the snapshot.
    if (AtkObject* strip = ObjectFor(window, key)) g_signal_emit_by_name(strip, "selection-changed");
  }
}

// Makes the entry on first use. From then on the window counts as met, and the notices about it
// are no longer skipped.
Entry& EntryFor(Window& window) {
  Entry& e = Reg().entries[IdOf(window.Handle())];
  e.handle = window.Handle();
  return e;
}

// The parts as they are now, read again if the layer has worked since the last time. It reads
// silently and leaves the telling to CheckFocus and PartsChanged. The reference holds the current
// snapshot's contents just until the next Rebuild.
const Snapshot& Fresh(Window& window) {
  Entry& e = EntryFor(window);
  if (!e.snapshot.made || e.snapshot.stamp != Reg().stamp) Rebuild(e, window, false);
  return e.snapshot;
}

const AccessibleNode* NodeOf(Window& window, std::uintptr_t key) {
  // Key 0 has no node in the list; callers ask AccessibleSelfOf for the window itself.
  if (key == 0) return nullptr;
  const Snapshot& s = Fresh(window);
  auto it = s.byKey.find(key);
  return it == s.byKey.end() ? nullptr : &s.nodes[it->second];
}

// Works for a window and a part alike. When the part is gone the role is Panel and `self` is left
// untouched, so callers pass in a default node.
AccessibleRole RoleOf(Window& window, std::uintptr_t key, AccessibleNode* self = nullptr) {
  if (key == 0) {
    AccessibleNode n = AccessibleSelfOf(window);
    if (self) *self = n;
    return n.role;
  }
  const AccessibleNode* n = NodeOf(window, key);
  if (n && self) *self = *n;
  return n ? n->role : AccessibleRole::Panel;
}

bool HoldsText(Window& window, std::uintptr_t key) {
  AccessibleNode n;
  const AccessibleRole role = RoleOf(window, key, &n);
  return role == AccessibleRole::Entry || (n.states & accessible_state::kEditable) != 0;
}

// The type of object a part needs for what it holds.
GType TypeOf(Window& window, std::uintptr_t key) {
  AccessibleNode n;
  const AccessibleRole role = RoleOf(window, key, &n);
  // The first match wins: an editable part that also has a range becomes a text part. The choice
  // is made once, when the object is made, and a later change of role does not change the object's
  // type.
  if (role == AccessibleRole::Entry || (n.states & accessible_state::kEditable) != 0) return TextPartType();
  if (n.HasRange()) return ValuePartType();
  if (role == AccessibleRole::PageTabList) return ListPartType();
  // Without columns a table stays a plain part, since its rows and cells could not be worked out.
  if (role == AccessibleRole::Table && n.columns > 0) return GridPartType();
  return PartType();
}

using Child = std::pair<Window*, std::uintptr_t>;

// The one source of child order. ChildCount, RefChild, IndexInParent, the selection and the table
// all number children by this list, so an index from one means the same child to the others.
std::vector<Child> ChildrenOf(Window& window, std::uintptr_t key) {
  std::vector<Child> out;
  const Snapshot& s = Fresh(window);
  if (key == 0) {
    // Parts come first and child windows after them, so a window's index shifts when parts are
    // added.
    for (std::size_t i : s.top) out.emplace_back(&window, s.nodes[i].key);
    for (Window* c : window.Children()) {
      // Top-level windows are left out because they have areas of their own. Hidden windows drop
      // out as well, which moves those after them up.
      if (c->IsCreated() && !c->IsTopLevel() && c->IsVisible()) out.emplace_back(c, 0);
    }
    return out;
  }
  auto it = s.byKey.find(key);
  if (it == s.byKey.end()) return out;
  for (std::size_t i : s.kids[it->second]) out.emplace_back(&window, s.nodes[i].key);
  return out;
}

// A part's parent is the part above it or, at the top, its window; a child window's is the window
// around it. The climb ends at a top-level window, whose object GTK supplies.
AtkObject* ParentObject(Window& window, std::uintptr_t key) {
  if (key != 0) {
    const Snapshot& s = Fresh(window);
    auto it = s.byKey.find(key);
    if (it == s.byKey.end()) return nullptr;
    const int p = s.nodes[it->second].parent;
    return ObjectFor(window, p < 0 ? 0 : s.nodes[static_cast<std::size_t>(p)].key);
  }
  if (Window* parent = window.Parent()) return ObjectFor(*parent, 0);
  return nullptr;
}

// The object of a part or a window (not a new reference), made on first
// use; null when there is none (a part that is gone, a top-level window
// that has no area).
AtkObject* ObjectFor(Window& window, std::uintptr_t key) {
  // The area's accessible belongs to GTK and is not kept among the entry's objects.
  if (key == 0 && window.IsTopLevel()) {
    auto area = Reg().areas.find(IdOf(window.Handle()));
    return area == Reg().areas.end() ? nullptr : gtk_widget_get_accessible(area->second);
  }
  if (key != 0 && NodeOf(window, key) == nullptr) return nullptr;
  Entry& e = EntryFor(window);
  auto found = e.objects.find(key);
  if (found != e.objects.end()) return found->second;
  // Makes the objects above it first, if need be. If the chain reaches a top-level window without
  // an area, there is no parent and no object is made.
  AtkObject* parent = ParentObject(window, key);
  if (parent == nullptr) return nullptr;
  auto* part = static_cast<VlPart*>(g_object_new(TypeOf(window, key), nullptr));
  // GObject hands out zeroed memory and knows nothing of C++ members, so both are filled in before
  // the object is initialised or shown to anyone: the callbacks find their part through them.
  part->handle = window.Handle();
  part->key = key;
  auto* object = ATK_OBJECT(part);
  atk_object_initialize(object, nullptr);
  // ATK's own get_parent answers with this later, which is why PartClassInit does not replace it.
  atk_object_set_parent(object, parent);
  // The parent's children may have been read before the object existed.
  EntryFor(window).objects[key] = object;
  return object;
}

AtkRole AtkRoleOf(AccessibleRole role) {
  // There is no default case, so a compiler that checks enum switches points out a role added
  // without a line here.
  switch (role) {
    case AccessibleRole::Panel: return ATK_ROLE_PANEL;
    case AccessibleRole::PushButton: return ATK_ROLE_PUSH_BUTTON;
    case AccessibleRole::CheckBox: return ATK_ROLE_CHECK_BOX;
    case AccessibleRole::RadioButton: return ATK_ROLE_RADIO_BUTTON;
    case AccessibleRole::PageTabList: return ATK_ROLE_PAGE_TAB_LIST;
    case AccessibleRole::PageTab: return ATK_ROLE_PAGE_TAB;
    case AccessibleRole::TreeTable: return ATK_ROLE_TREE_TABLE;
    case AccessibleRole::TreeItem: return ATK_ROLE_TREE_ITEM;
    case AccessibleRole::Table: return ATK_ROLE_TABLE;
    case AccessibleRole::TableRow: return ATK_ROLE_TABLE_ROW;
    case AccessibleRole::TableCell: return ATK_ROLE_TABLE_CELL;
    case AccessibleRole::Entry: return ATK_ROLE_ENTRY;
    case AccessibleRole::Label: return ATK_ROLE_LABEL;
    case AccessibleRole::Dialog: return ATK_ROLE_DIALOG;
    case AccessibleRole::List: return ATK_ROLE_LIST;
    case AccessibleRole::ListItem: return ATK_ROLE_LIST_ITEM;
    case AccessibleRole::Image: return ATK_ROLE_IMAGE;
    case AccessibleRole::Link: return ATK_ROLE_LINK;
    case AccessibleRole::ProgressBar: return ATK_ROLE_PROGRESS_BAR;
  }
  return ATK_ROLE_UNKNOWN;
}

// Where the caret of an editable part stands, in characters of its value
// as readers get it; at the end when the part does not say.
long CaretOf(const AccessibleNode& n) {
  const std::string value = text::RepairUtf8(n.value);
  const long count = g_utf8_strlen(value.c_str(), -1);
  // A repaired value no longer matches the part's byte offsets.
  if (n.caret < 0 || value.size() != n.value.size()) return count;
  // The caret comes in bytes and goes out in characters: in "héllo" byte 3 stands after the
  // two-byte "é", which makes character 2. Capped at the size, so an offset beyond the end counts
  // as the end.
  const std::size_t at = std::min(static_cast<std::size_t>(n.caret), value.size());
  return std::min<long>(g_utf8_strlen(value.c_str(), static_cast<gssize>(at)), count);
}

// Remembers the text and caret of a window that holds text, as a reader
// now knows them.
void RememberText(Entry& entry, Window& window) {
  // Sets the baseline for TextCaretMoved, which tells the difference from what is stored here and
  // stays silent until this has run once.
  const AccessibleNode self = AccessibleSelfOf(window);
  entry.text = text::RepairUtf8(self.value);
  entry.caret = CaretOf(self);
  entry.textKnown = true;
}

// The part of `window` that has the keyboard: the first part that says
// so, or the window itself.
std::uintptr_t FocusedKey(Window& window) {
  for (const AccessibleNode& n : Fresh(window).nodes) {
    // One part is enough: should several claim the keyboard, the later ones are ignored.
    if ((n.states & accessible_state::kFocused) != 0) return n.key;
  }
  return 0;
}

// Moves the reader's focus, taking it from the old object before giving it to the new one. Null
// takes it away altogether.
void MoveFocusTo(AtkObject* object) {
  Registry& reg = Reg();
  // Without this an unchanged focus would be told again after each burst of work.
  if (reg.focused == object) return;
  if (reg.focused != nullptr) {
    AtkObject* old = reg.focused;
    // The weak pointer goes before the variable is used for another object; left in place, the old
    // object's end would set to null a pointer that names the new one.
    g_object_remove_weak_pointer(G_OBJECT(old), reinterpret_cast<gpointer*>(&reg.focused));
    reg.focused = nullptr;
    atk_object_notify_state_change(old, ATK_STATE_FOCUSED, FALSE);
  }
  if (object == nullptr) return;
  reg.focused = object;
  // GLib sets reg.focused to null if the object dies while it has the focus.
  g_object_add_weak_pointer(G_OBJECT(object), reinterpret_cast<gpointer*>(&reg.focused));
  atk_object_notify_state_change(object, ATK_STATE_FOCUSED, TRUE);
}

// Tells a reader that the number of a ranged window (a pager) changed, as
// a slider tells it: its name, which says the number, and its value.
void TellValue(Entry& entry, Window& window) {
  const AccessibleNode self = AccessibleSelfOf(window);
  if (!self.HasRange()) return;
  // The first meeting only stores the number, as there is nothing yet to have changed from.
  const bool changed = entry.valueKnown && entry.value != self.current;
  entry.value = self.current;
  entry.valueKnown = true;
  // The number was stored above even when no object exists, so an object made later does not tell
  // of an old change.
  auto found = entry.objects.find(0);
  if (!changed || found == entry.objects.end()) return;
  g_object_notify(G_OBJECT(found->second), "accessible-name");
  g_object_notify(G_OBJECT(found->second), "accessible-value");
}

void FocusOn(Window& window) {
  const std::uintptr_t key = FocusedKey(window);
  AtkObject* object = ObjectFor(window, key);
  // The part may have gone since it was read; the window is then the nearest thing to focus.
  if (object == nullptr && key != 0) object = ObjectFor(window, 0);
  // Just when the focus newly arrives on the window itself. If it was there already, taking a new
  // baseline would swallow an edit that TextCaretMoved has yet to tell.
  if (object != nullptr && object != Reg().focused && key == 0) {
    if (HoldsText(window, 0)) RememberText(EntryFor(window), window);
    TellValue(EntryFor(window), window);
  }
  MoveFocusTo(object);
}

// Top-level windows without a title (the layer's own dialogs and pop-ups
// are undecorated and often leave it empty) are named for the reader by
// what they show, such as their page's title.
void NameFrames() {
  for (const auto& [id, area] : Reg().areas) {
    GtkWidget* frame = gtk_widget_get_toplevel(area);
    // An area that has not been put into a window yet has no frame to name.
    if (!GTK_IS_WINDOW(frame)) continue;
    const gchar* title = gtk_window_get_title(GTK_WINDOW(frame));
    // Frames with a title are left to GTK, which names them by it.
    if (title != nullptr && *title != '\0') continue;
    Window* top = HandleOfArea(area).Get();
    if (top == nullptr) continue;
    const std::string name = text::RepairUtf8(AccessibleSelfOf(*top).name);
    AtkObject* accessible = gtk_widget_get_accessible(frame);
    const gchar* had = atk_object_get_name(accessible);
    // Compared first, since setting a name tells readers of it, and this runs at each check.
    if (!name.empty() && (had == nullptr || name != had)) atk_object_set_name(accessible, name.c_str());
  }
}

// After a burst of the layer's work: states of the window with the
// keyboard are read again and their changes told, and the focus follows
// the part that has it (an arrow key moves it without moving the layer's
// focus).
gboolean CheckFocus(gpointer) {
  Registry& reg = Reg();
  // Cleared before the work, so that anything the layer does from here on can queue another check.
  reg.checkQueued = false;
  return Guarded(
      [&] {
        // Comes first, so that the steps below deal with living windows and objects of dead ones
        // are reported gone.
        ForgetDeadWindows();
        NameFrames();
        WindowSystem* system = WindowSystem::Current();
        Window* focus = system != nullptr ? system->Focus() : nullptr;
        if (focus != nullptr) {
          // The windows around the focus that hold tabs too: a tab chosen
          // in the page that holds the focused view.
          for (Window* w = focus; w != nullptr; w = w->Parent()) {
            auto it = reg.entries.find(IdOf(w->Handle()));
            // A window without an entry has not been met by a reader and has nothing to tell. The
            // focused window is read in any case, those around it only if they hold tabs.
            if (it == reg.entries.end() || (w != focus && !it->second.snapshot.tabs)) continue;
            Rebuild(it->second, *w, true);
            if (w == focus) TellValue(it->second, *w);
          }
          // After the reading, which may have dropped the object that had the focus.
          FocusOn(*focus);
        }
        // Ends the timer; LayerWorked starts a new one when there is a reason.
        return G_SOURCE_REMOVE;
      },
      G_SOURCE_REMOVE);
}

// --- Part -----------------------------------------------------------------

VlPart* AsPart(gpointer p) { return reinterpret_cast<VlPart*>(p); }

// ATK takes a plain pointer and does not free it, so the text must live somewhere after the
// return: on the object for a window, in the snapshot for a part.
const gchar* PartName(AtkObject* object) {
  return Guarded(
      [&]() -> const gchar* {
        Window* w = nullptr;
        std::uintptr_t key = 0;
        if (!Resolve(object, w, key)) return nullptr;
        if (key == 0) {
          // Kept on the object, so that the text outlives this call.
          std::string name = text::RepairUtf8(AccessibleNameOf(*w));
          // Replaces the name stored by the previous call and frees it, so the earlier pointer
          // ends here.
          g_object_set_data_full(G_OBJECT(object), "vl-name", g_strdup(name.c_str()), g_free);
          return static_cast<const gchar*>(g_object_get_data(G_OBJECT(object), "vl-name"));
        }
        const AccessibleNode* n = NodeOf(*w, key);
        return n ? n->name.c_str() : nullptr;
      },
      static_cast<const gchar*>(nullptr));
}

const gchar* PartDescription(AtkObject* object) {
  return Guarded(
      [&]() -> const gchar* {
        Window* w = nullptr;
        std::uintptr_t key = 0;
        if (!Resolve(object, w, key) || key == 0) return nullptr;
        const AccessibleNode* n = NodeOf(*w, key);
        // An empty value is given as no description at all. Windows have none either, since key 0
        // is turned away above.
        return n && !n->value.empty() ? n->value.c_str() : nullptr;
      },
      static_cast<const gchar*>(nullptr));
}

AtkRole PartRole(AtkObject* object) {
  return Guarded(
      [&] {
        Window* w = nullptr;
        std::uintptr_t key = 0;
        if (!Resolve(object, w, key)) return ATK_ROLE_UNKNOWN;
        // A part that is gone from a living window reads as a panel; just a window that is gone
        // gives the unknown role.
        return AtkRoleOf(RoleOf(*w, key));
      },
      ATK_ROLE_UNKNOWN);
}

gint ChildCount(AtkObject* object) {
  return Guarded(
      [&] {
        Window* w = nullptr;
        std::uintptr_t key = 0;
        if (!Resolve(object, w, key)) return 0;
        // Asking for children is the sign that a reader is at work, and switches the notices on.
        Reg().active = true;
        return static_cast<gint>(ChildrenOf(*w, key).size());
      },
      0);
}

AtkObject* RefChild(AtkObject* object, gint i) {
  return Guarded(
      [&]() -> AtkObject* {
        Window* w = nullptr;
        std::uintptr_t key = 0;
        // Objects are made here, one by one, as a reader walks down; ChildCount alone makes none.
        if (!Resolve(object, w, key) || i < 0) return nullptr;
        Reg().active = true;
        const std::vector<Child> kids = ChildrenOf(*w, key);
        if (static_cast<std::size_t>(i) >= kids.size()) return nullptr;
        const Child& which = kids[static_cast<std::size_t>(i)];
        AtkObject* child = ObjectFor(*which.first, which.second);
        // The entry keeps its own reference; ATK's ref_child hands the caller another one, which
        // it must give back.
        return child ? static_cast<AtkObject*>(g_object_ref(child)) : nullptr;
      },
      static_cast<AtkObject*>(nullptr));
}

gint IndexInParent(AtkObject* object) {
  return Guarded(
      [&] {
        Window* w = nullptr;
        std::uintptr_t key = 0;
        if (!Resolve(object, w, key)) return -1;
        AtkObject* parent = atk_object_get_parent(object);
        Window* pw = nullptr;
        std::uintptr_t pkey = 0;
        // Fails for a parent that is not ours or whose window is gone; -1 is ATK's "no index".
        if (parent == nullptr || !Resolve(parent, pw, pkey)) return -1;
        const std::vector<Child> kids = ChildrenOf(*pw, pkey);
        for (std::size_t i = 0; i < kids.size(); ++i) {
          // Both must match: key 0 is shared by all child windows, and two windows may use the
          // same key for a part. A window hidden since then isn't in the list and gives -1.
          if (kids[i].first == w && kids[i].second == key) return static_cast<gint>(i);
        }
        return -1;
      },
      -1);
}

AtkStateSet* PartStates(AtkObject* object) {
  // Made outside the guard, because the caller is owed a set even when reading the states fails.
  AtkStateSet* set = atk_state_set_new();
  Guarded(
      [&] {
        Window* w = nullptr;
        std::uintptr_t key = 0;
        if (!Resolve(object, w, key)) {
          // The only state of an object whose window is gone.
          atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
          return 0;
        }
        AccessibleNode n;
        RoleOf(*w, key, &n);
        namespace st = accessible_state;
        unsigned states = n.states;
        // A window's own states come from the window, not from a node.
        if (key == 0) {
          if (w->HasStyle(style::kTabStop)) states |= st::kFocusable;
          // If one of its parts claims the keyboard, that part is the focused one and the window
          // is not, so a reader sees a single focus.
          if (w->HasFocus() && FocusedKey(*w) == 0) states |= st::kFocused;
          if (!w->IsEnabled()) states |= st::kDisabled;
        } else if (!w->HasFocus()) {
          // A view may go on marking its current part while another window has the keyboard; that
          // mark alone is not focus.
          states &= ~st::kFocused;
        }
        if ((states & st::kDisabled) == 0) {
          atk_state_set_add_state(set, ATK_STATE_ENABLED);
          atk_state_set_add_state(set, ATK_STATE_SENSITIVE);
        }
        // A part shows when it isn't marked invisible and its window is visible too. The layer
        // marks the exceptions, disabled and invisible, while ATK wants the normal case stated.
        if ((states & st::kInvisible) == 0 && w->IsVisible()) {
          atk_state_set_add_state(set, ATK_STATE_VISIBLE);
          atk_state_set_add_state(set, ATK_STATE_SHOWING);
        }
        struct Bit {
          unsigned ours;
          AtkStateType atk;
        };
        static const Bit bits[] = {{st::kFocusable, ATK_STATE_FOCUSABLE},   {st::kFocused, ATK_STATE_FOCUSED},
                                   {st::kSelectable, ATK_STATE_SELECTABLE}, {st::kSelected, ATK_STATE_SELECTED},
                                   {st::kExpandable, ATK_STATE_EXPANDABLE}, {st::kExpanded, ATK_STATE_EXPANDED},
                                   {st::kChecked, ATK_STATE_CHECKED},       {st::kEditable, ATK_STATE_EDITABLE},
                                   {st::kCheckable, ATK_STATE_CHECKABLE}};
        for (const Bit& b : bits) {
          if ((states & b.ours) != 0) atk_state_set_add_state(set, b.atk);
        }
        // These two can be checked by their role, whether or not the node says so.
        if (n.role == AccessibleRole::CheckBox || n.role == AccessibleRole::RadioButton) {
          atk_state_set_add_state(set, ATK_STATE_CHECKABLE);
        }
        if (n.role == AccessibleRole::Entry) atk_state_set_add_state(set, ATK_STATE_SINGLE_LINE);
        // A progress bar without a range runs without a known end.
        if (n.role == AccessibleRole::ProgressBar && !n.HasRange()) {
          atk_state_set_add_state(set, ATK_STATE_INDETERMINATE);
        }
        return 0;
      },
      0);
  return set;
}

AtkAttributeSet* PartAttributes(AtkObject* object) {
  return Guarded(
      [&]() -> AtkAttributeSet* {
        Window* w = nullptr;
        std::uintptr_t key = 0;
        if (!Resolve(object, w, key) || key == 0) return nullptr;
        const Snapshot& s = Fresh(*w);
        auto at = s.byKey.find(key);
        // Just tree items have a place in a level; other parts get no attributes.
        if (at == s.byKey.end() || s.nodes[at->second].role != AccessibleRole::TreeItem) return nullptr;
        const AccessibleNode& n = s.nodes[at->second];
        // Where the item stands among the items of its level, counted
        // from 1, as readers say "3 of 5".
        const std::vector<std::size_t>& level = n.parent < 0 ? s.top : s.kids[static_cast<std::size_t>(n.parent)];
        int position = 0, size = 0;
        for (std::size_t i : level) {
          // Parts of other kinds on the same level are not counted. With a header and then five
          // items, the third item gets position 3 and size 5.
          if (s.nodes[i].role != AccessibleRole::TreeItem) continue;
          ++size;
          if (i == at->second) position = size;
        }
        AtkAttributeSet* set = nullptr;
        const auto add = [&set](const char* name, int value) {
          // ATK frees the set and its strings with g_free, so they must come from GLib's allocator
          // and not from new.
          auto* a = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
          a->name = g_strdup(name);
          a->value = g_strdup_printf("%d", value);
          set = g_slist_append(set, a);
        };
        // The node counts levels from 0 and readers from 1.
        add("level", n.level + 1);
        add("posinset", position);
        add("setsize", size);
        return set;
      },
      static_cast<AtkAttributeSet*>(nullptr));
}

// Component: where the part is, and the keyboard.
void PartExtents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType type) {
  *x = *y = *width = *height = 0;
  // The outputs were set to zero first, so a part that is gone reports an empty rectangle and not
  // leftover numbers.
  Guarded(
      [&] {
        Window* w = nullptr;
        std::uintptr_t key = 0;
        if (!Resolve(ATK_OBJECT(component), w, key)) return 0;
        // The whole client area, right for key 0; a part puts its own bounds in place of it below.
        Rect r = w->ClientToScreen(w->ClientRect());
        if (key != 0) {
          const AccessibleNode* n = NodeOf(*w, key);
          if (n == nullptr) return 0;
          r = w->ClientToScreen(n->bounds);
        }
        // Any type but screen coordinates is taken as relative to the top-level window.
        if (type != ATK_XY_SCREEN) {
          if (Window* top = w->TopLevel()) r = r.Offset(-top->WindowRect().left, -top->WindowRect().top);
        }
        // Comes last: the numbers above are the layer's pixels, and ATK expects the desktop's. At
        // a zoom of 1.5 a left edge of 5 gives 7 and a right edge of 15 gives 23, rounded
        // outwards.
        r = desktop_zoom::ToDesktop(r, desktop_zoom::Current());
        *x = r.left;
        *y = r.top;
        *width = r.Width();
        *height = r.Height();
        return 0;
      },
      0);
}

gboolean PartGrabFocus(AtkComponent* component) {
  return Guarded(
      [&]() -> gboolean {
        Window* w = nullptr;
        std::uintptr_t key = 0;
        if (!Resolve(ATK_OBJECT(component), w, key)) return FALSE;
        AccessibleSource* source = w->Accessibility();
        // The source gets the first say, as it can move the keyboard to the part itself. If it
        // declines, the window takes the focus instead.
        if (key != 0 && source != nullptr && source->AccessibleFocus(key)) return TRUE;
        w->SetFocus();
        // Answers by what happened, as SetFocus may not have succeeded.
        return w->HasFocus() ? TRUE : FALSE;
      },
      gboolean(FALSE));
}

void ComponentInit(AtkComponentIface* iface) {
  iface->get_extents = PartExtents;
  iface->grab_focus = PartGrabFocus;
}

// Action: what a click or Enter does. It runs once the reader's call has
// returned, since it may open a dialog with a loop of its own (a timer at
// the default priority: idle calls wait while the layer is busy).
struct PendingAction {
  // The window may close before the timer runs, so it is looked up again then.
  WindowHandle handle;
  std::uintptr_t key;
};

gboolean RunAction(gpointer data) {
  auto* pending = static_cast<PendingAction*>(data);
  Guarded(
      [&] {
        // Nothing is done for a window that has gone in the meantime.
        if (Window* w = pending->handle.Get()) {
          if (AccessibleSource* source = w->Accessibility()) source->AccessibleActivate(pending->key);
        }
        return 0;
      },
      0);
  // Outside the guard, so the request is freed even if the action threw.
  delete pending;
  return G_SOURCE_REMOVE;
}

// Only parts have an action, and only where a source can carry it out; a window itself has none.
bool HasAction(AtkAction* action) {
  Window* w = nullptr;
  std::uintptr_t key = 0;
  return Resolve(ATK_OBJECT(action), w, key) && key != 0 && w->Accessibility() != nullptr;
}

gint ActionCount(AtkAction* action) {
  return Guarded([&] { return HasAction(action) ? 1 : 0; }, 0);
}

gboolean DoAction(AtkAction* action, gint i) {
  return Guarded(
      [&]() -> gboolean {
        // There is one action, so its index must be 0.
        if (i != 0 || !HasAction(action)) return FALSE;
        VlPart* part = AsPart(action);
        // RunAction owns the request and deletes it. TRUE therefore means that the action was
        // taken on, not that it has run.
        g_timeout_add(0, RunAction, new PendingAction{part->handle, part->key});
        return TRUE;
      },
      gboolean(FALSE));
}

const gchar* ActionName(AtkAction* action, gint i) {
  return Guarded(
      [&]() -> const gchar* {
        Window* w = nullptr;
        std::uintptr_t key = 0;
        if (i != 0 || !HasAction(action) || !Resolve(ATK_OBJECT(action), w, key)) return nullptr;
        // Things that are pressed say "click"; the others, such as items and cells, say
        // "activate". Both lead to the same AccessibleActivate.
        switch (RoleOf(*w, key)) {
          case AccessibleRole::PushButton:
          case AccessibleRole::CheckBox:
          case AccessibleRole::RadioButton:
          case AccessibleRole::PageTab:
          case AccessibleRole::Link:
            return "click";
          default:
            return "activate";
        }
      },
      static_cast<const gchar*>(nullptr));
}

void ActionInit(AtkActionIface* iface) {
  iface->get_n_actions = ActionCount;
  iface->do_action = DoAction;
  iface->get_name = ActionName;
}

// Text: an edit field's or an editable cell's value.
std::string ValueOf(gpointer object) {
  // Returns a copy, so the text calls below work on a string that no later read can replace. It is
  // empty when the object stands for nothing.
  Window* w = nullptr;
  std::uintptr_t key = 0;
  if (!Resolve(ATK_OBJECT(object), w, key)) return {};
  if (key == 0) return text::RepairUtf8(AccessibleSelfOf(*w).value);
  const AccessibleNode* n = NodeOf(*w, key);
  return n ? n->value : std::string();
}

gchar* TextBetween(AtkText* text, gint start, gint end) {
  return Guarded(
      [&] {
        const std::string value = ValueOf(text);
        const glong count = g_utf8_strlen(value.c_str(), -1);
        // Offsets are characters and are brought into range, not refused. Of "hello", 1 to 3 gives
        // "el", 9 to 12 gives an empty text, and an end below 0 means up to the last character.
        const glong from = std::clamp<glong>(start, 0, count);
        const glong to = end < 0 ? count : std::clamp<glong>(end, from, count);
        return g_utf8_substring(value.c_str(), from, to);
      },
      g_strdup(""));
}

gint CharacterCount(AtkText* text) {
  return Guarded([&] { return static_cast<gint>(g_utf8_strlen(ValueOf(text).c_str(), -1)); }, 0);
}

gint CaretOffset(AtkText* text) {
  return Guarded(
      [&]() -> gint {
        Window* w = nullptr;
        std::uintptr_t key = 0;
        if (!Resolve(ATK_OBJECT(text), w, key)) return 0;
        // A window's own caret is asked for afresh, while a part's comes from the snapshot.
        if (key == 0) return static_cast<gint>(CaretOf(AccessibleSelfOf(*w)));
        const AccessibleNode* n = NodeOf(*w, key);
        return n ? static_cast<gint>(CaretOf(*n)) : 0;
      },
      0);
}

gunichar CharacterAt(AtkText* text, gint offset) {
  return Guarded(
      [&]() -> gunichar {
        const std::string value = ValueOf(text);
        // The offset just after the last character is out of range too and gives 0.
        if (offset < 0 || offset >= g_utf8_strlen(value.c_str(), -1)) return 0;
        return g_utf8_get_char(g_utf8_offset_to_pointer(value.c_str(), offset));
      },
      0u);
}

gchar* StringAt(AtkText* text, gint offset, AtkTextGranularity, gint* start, gint* end) {
  // The values are single lines: every granularity gives the whole.
  *start = 0;
  *end = CharacterCount(text);
  (void)offset;
  return TextBetween(text, 0, -1);
}

void TextInit(AtkTextIface* iface) {
  iface->get_text = TextBetween;
  iface->get_character_count = CharacterCount;
  iface->get_caret_offset = CaretOffset;
  iface->get_character_at_offset = CharacterAt;
  iface->get_string_at_offset = StringAt;
}

void SetContents(AtkEditableText* text, const gchar* contents) {
  Guarded(
      [&] {
        Window* w = nullptr;
        std::uintptr_t key = 0;
        // Key 0 is let through, since an edit field can be a window of its own.
        if (contents == nullptr || !Resolve(ATK_OBJECT(text), w, key)) return 0;
        if (AccessibleSource* source = w->Accessibility()) source->AccessibleSetValue(key, contents);
        return 0;
      },
      0);
}

void EditableInit(AtkEditableTextIface* iface) { iface->set_text_contents = SetContents; }

// The part (or window) an object stands for; false when it is gone.
bool NodeOfObject(gpointer object, AccessibleNode& out) {
  // Copies the node out, so that the caller keeps no pointer into a snapshot that may be replaced.
  Window* w = nullptr;
  std::uintptr_t key = 0;
  if (!Resolve(ATK_OBJECT(object), w, key)) return false;
  if (key == 0) {
    out = AccessibleSelfOf(*w);
    return true;
  }
  const AccessibleNode* n = NodeOf(*w, key);
  if (n == nullptr) return false;
  out = *n;
  return true;
}

// Value: a number within a range, told as the part's name tells it ("Page
// 2 of 5"); a progress bar's name says what goes on, so readers tell its
// number as a share of the range instead.
void ValueAndText(AtkValue* value, gdouble* current, gchar** text) {
  *current = 0;
  // Both outputs are set before the guard, so they are defined even when the object is gone;
  // `text` may be null if the caller does not want it.
  if (text != nullptr) *text = nullptr;
  Guarded(
      [&] {
        AccessibleNode n;
        // The range is asked for again because the node may have lost it since the object was
        // given its type.
        if (!NodeOfObject(value, n) || !n.HasRange()) return 0;
        *current = n.current;
        if (text != nullptr && n.role != AccessibleRole::ProgressBar) {
          *text = g_strdup(text::RepairUtf8(n.name).c_str());
        }
        return 0;
      },
      0);
}

AtkRange* ValueRange(AtkValue* value) {
  return Guarded(
      [&]() -> AtkRange* {
        AccessibleNode n;
        if (!NodeOfObject(value, n) || !n.HasRange()) return nullptr;
        return atk_range_new(n.minimum, n.maximum, nullptr);
      },
      static_cast<AtkRange*>(nullptr));
}

// The forms older readers ask for.
void ValueAs(AtkValue* value, GValue* out, int AccessibleNode::*field) {
  // `field` picks which of the node's three numbers is told. Without a range `out` stays as it
  // came.
  Guarded(
      [&] {
        AccessibleNode n;
        if (!NodeOfObject(value, n) || !n.HasRange()) return 0;
        // The caller must pass an unset, zeroed GValue; g_value_init refuses one that already has
        // a type.
        g_value_init(out, G_TYPE_DOUBLE);
        g_value_set_double(out, n.*field);
        return 0;
      },
      0);
}

void ValueInit(AtkValueIface* iface) {
  iface->get_value_and_text = ValueAndText;
  iface->get_range = ValueRange;
  iface->get_current_value = [](AtkValue* v, GValue* out) { ValueAs(v, out, &AccessibleNode::current); };
  iface->get_minimum_value = [](AtkValue* v, GValue* out) { ValueAs(v, out, &AccessibleNode::minimum); };
  iface->get_maximum_value = [](AtkValue* v, GValue* out) { ValueAs(v, out, &AccessibleNode::maximum); };
}

// Selection: which children are chosen (a strip's tab, a table's cell).
std::vector<std::pair<Child, bool>> ChosenChildren(gpointer object) {
  std::vector<std::pair<Child, bool>> out;
  Window* w = nullptr;
  std::uintptr_t key = 0;
  if (!Resolve(ATK_OBJECT(object), w, key)) return out;
  for (const Child& c : ChildrenOf(*w, key)) {
    // Child windows have key 0 and no node here, so they count as not chosen.
    const AccessibleNode* n = c.second != 0 ? NodeOf(*c.first, c.second) : nullptr;
    out.emplace_back(c, n != nullptr && (n->states & accessible_state::kSelected) != 0);
  }
  return out;
}

gint SelectionCount(AtkSelection* selection) {
  return Guarded(
      [&] {
        gint count = 0;
        for (const auto& c : ChosenChildren(selection)) count += c.second ? 1 : 0;
        return count;
      },
      0);
}

AtkObject* RefSelection(AtkSelection* selection, gint i) {
  return Guarded(
      [&]() -> AtkObject* {
        for (const auto& c : ChosenChildren(selection)) {
          // `i` counts chosen children only. The first test cuts off the second, so an unchosen
          // child does not use up a count: with i = 1 the first chosen child lowers it to 0 and
          // the second is returned.
          if (!c.second || i-- > 0) continue;
          AtkObject* child = ObjectFor(*c.first.first, c.first.second);
          return child ? static_cast<AtkObject*>(g_object_ref(child)) : nullptr;
        }
        return nullptr;
      },
      static_cast<AtkObject*>(nullptr));
}

gboolean ChildSelected(AtkSelection* selection, gint i) {
  return Guarded(
      [&]() -> gboolean {
        const auto chosen = ChosenChildren(selection);
        // Here `i` is a place among all children, unlike in RefSelection.
        return i >= 0 && static_cast<std::size_t>(i) < chosen.size() && chosen[static_cast<std::size_t>(i)].second;
      },
      gboolean(FALSE));
}

void SelectionInit(AtkSelectionIface* iface) {
  iface->get_selection_count = SelectionCount;
  iface->ref_selection = RefSelection;
  iface->is_child_selected = ChildSelected;
}

// Table: a table whose children are its cells, in rows of `columns`.
struct Cells {
  // Both stay 0 when the object is no table; the callers below rely on that to avoid dividing by
  // zero.
  gint count = 0;
  gint columns = 0;
};

Cells CellsOf(AtkTable* table) {
  Cells out;
  Window* w = nullptr;
  std::uintptr_t key = 0;
  AccessibleNode n;
  if (!NodeOfObject(table, n) || n.columns <= 0 || !Resolve(ATK_OBJECT(table), w, key)) return out;
  // Counts every child, so the row and column arithmetic holds as long as the children are the
  // cells in reading order.
  out.count = static_cast<gint>(ChildrenOf(*w, key).size());
  out.columns = n.columns;
  return out;
}

gint TableColumns(AtkTable* table) {
  return Guarded([&] { return CellsOf(table).columns; }, 0);
}

gint TableRows(AtkTable* table) {
  return Guarded(
      [&] {
        const Cells c = CellsOf(table);
        // Rounded up, so that a last row that isn't full counts: 7 cells in 3 columns make (7 + 2)
        // / 3 = 3 rows.
        return c.columns > 0 ? (c.count + c.columns - 1) / c.columns : 0;
      },
      0);
}

gint TableIndexAt(AtkTable* table, gint row, gint column) {
  return Guarded(
      [&] {
        const Cells c = CellsOf(table);
        // With no table the column count is 0, so any column is out of range.
        if (row < 0 || column < 0 || column >= c.columns) return -1;
        const gint index = row * c.columns + column;
        // The last row may be short: with 7 cells in 3 columns, row 2 column 0 is cell 6, while
        // row 2 column 1 would be 7 and gives -1.
        return index < c.count ? index : -1;
      },
      -1);
}

AtkObject* TableRefAt(AtkTable* table, gint row, gint column) {
  const gint index = TableIndexAt(table, row, column);
  // The cell is fetched as a child, so the caller gets a new reference here as well.
  return index < 0 ? nullptr : RefChild(ATK_OBJECT(table), index);
}

gint TableRowAt(AtkTable* table, gint index) {
  return Guarded(
      [&] {
        const Cells c = CellsOf(table);
        // A count of 0 turns down all indexes, so the division is reached only with columns above
        // 0. In 3 columns, cell 5 stands in row 1.
        return index >= 0 && index < c.count ? index / c.columns : -1;
      },
      -1);
}

gint TableColumnAt(AtkTable* table, gint index) {
  return Guarded(
      [&] {
        const Cells c = CellsOf(table);
        // The counterpart of the row: cell 5 of 3 columns is in column 2.
        return index >= 0 && index < c.count ? index % c.columns : -1;
      },
      -1);
}

void TableInit(AtkTableIface* iface) {
  iface->get_n_columns = TableColumns;
  iface->get_n_rows = TableRows;
  iface->get_index_at = TableIndexAt;
  iface->ref_at = TableRefAt;
  iface->get_row_at_index = TableRowAt;
  iface->get_column_at_index = TableColumnAt;
}

// Relations: a tree item is the child of the item above it, and an item of
// the top level the child of the tree, as readers count an item's level.
AtkRelationSet* PartRelations(AtkObject* object) {
  // Made before the guard, like the states: the caller owns the set, and an empty one says that
  // there are no relations.
  AtkRelationSet* set = atk_relation_set_new();
  Guarded(
      [&] {
        Window* w = nullptr;
        std::uintptr_t key = 0;
        if (!Resolve(object, w, key) || key == 0) return 0;
        const AccessibleNode* n = NodeOf(*w, key);
        if (n == nullptr || n->role != AccessibleRole::TreeItem) return 0;
        if (AtkObject* up = atk_object_get_parent(object)) atk_relation_set_add_relation_by_type(set, ATK_RELATION_NODE_CHILD_OF, up);
        return 0;
      },
      0);
  return set;
}

void PartClassInit(gpointer klass, gpointer) {
  // Calls that are not set here stay with AtkObject, and the types derived from this one inherit
  // what is set.
  AtkObjectClass* c = ATK_OBJECT_CLASS(klass);
  c->get_name = PartName;
  c->get_description = PartDescription;
  c->get_role = PartRole;
  c->get_n_children = ChildCount;
  c->ref_child = RefChild;
  c->get_index_in_parent = IndexInParent;
  c->ref_state_set = PartStates;
  c->get_attributes = PartAttributes;
  c->ref_relation_set = PartRelations;
}

// Init is a template argument and not a captured value, so the lambda captures nothing and can
// become the plain C function that GLib calls.
template <class Iface, void (*Init)(Iface*)>
void AddInterface(GType type, GType iface) {
  GInterfaceInfo info{reinterpret_cast<GInterfaceInitFunc>(+[](gpointer i, gpointer) { Init(static_cast<Iface*>(i)); }),
                      nullptr, nullptr};
  g_type_add_interface_static(type, iface, &info);
}

GType MorePartType(GType parent, const char* name) {
  // No class_init is given: GObject copies the parent's class, so the callbacks of the parent type
  // carry over.
  GTypeInfo info{};
  info.class_size = sizeof(VlMorePartClass);
  info.instance_size = sizeof(VlMorePart);
  return g_type_register_static(parent, name, &info, GTypeFlags(0));
}

GType ValuePartType() {
  // GObject takes a type name once for the process; the static makes the registration run on the
  // first call only. The other type functions here do the same.
  static GType type = [] {
    GType t = MorePartType(PartType(), "VelliardAccessibleValuePart");
    AddInterface<AtkValueIface, ValueInit>(t, ATK_TYPE_VALUE);
    return t;
  }();
  return type;
}

GType ListPartType() {
  static GType type = [] {
    GType t = MorePartType(PartType(), "VelliardAccessibleListPart");
    AddInterface<AtkSelectionIface, SelectionInit>(t, ATK_TYPE_SELECTION);
    return t;
  }();
  return type;
}

GType GridPartType() {
  static GType type = [] {
    // Derived from the list type, so a table's cells can be asked for as a selection too.
    GType t = MorePartType(ListPartType(), "VelliardAccessibleGridPart");
    AddInterface<AtkTableIface, TableInit>(t, ATK_TYPE_TABLE);
    return t;
  }();
  return type;
}

GType PartType() {
  static GType type = [] {
    GTypeInfo info{};
    info.class_size = sizeof(VlPartClass);
    info.class_init = PartClassInit;
    info.instance_size = sizeof(VlPart);
    GType t = g_type_register_static(ATK_TYPE_OBJECT, "VelliardAccessiblePart", &info, GTypeFlags(0));
    GInterfaceInfo component{reinterpret_cast<GInterfaceInitFunc>(+[](gpointer i, gpointer) {
                               ComponentInit(static_cast<AtkComponentIface*>(i));
                             }),
                             nullptr, nullptr};
    GInterfaceInfo action{reinterpret_cast<GInterfaceInitFunc>(+[](gpointer i, gpointer) {
                            ActionInit(static_cast<AtkActionIface*>(i));
                          }),
                          nullptr, nullptr};
    // Added to the base type, so the text, value, list and grid parts have a position and an
    // action as well.
    g_type_add_interface_static(t, ATK_TYPE_COMPONENT, &component);
    g_type_add_interface_static(t, ATK_TYPE_ACTION, &action);
    return t;
  }();
  return type;
}

GType TextPartType() {
  static GType type = [] {
    GTypeInfo info{};
    info.class_size = sizeof(VlTextPartClass);
    info.instance_size = sizeof(VlTextPart);
    // Derives from the part type, whose callbacks it keeps; the two text interfaces are all that
    // is added.
    GType t = g_type_register_static(PartType(), "VelliardAccessibleTextPart", &info, GTypeFlags(0));
    GInterfaceInfo text{reinterpret_cast<GInterfaceInitFunc>(+[](gpointer i, gpointer) {
                          TextInit(static_cast<AtkTextIface*>(i));
                        }),
                        nullptr, nullptr};
    GInterfaceInfo editable{reinterpret_cast<GInterfaceInitFunc>(+[](gpointer i, gpointer) {
                              EditableInit(static_cast<AtkEditableTextIface*>(i));
                            }),
                            nullptr, nullptr};
    g_type_add_interface_static(t, ATK_TYPE_TEXT, &text);
    g_type_add_interface_static(t, ATK_TYPE_EDITABLE_TEXT, &editable);
    return t;
  }();
  return type;
}

// --- The drawing area and its accessible -----------------------------------

void AreaAccessibleClassInit(gpointer klass, gpointer) {
  AtkObjectClass* c = ATK_OBJECT_CLASS(klass);
  // Only the children are ours. The name, the states and the rest of a top-level window's object
  // are answered by GTK's widget accessible.
  c->get_n_children = ChildCount;
  c->ref_child = RefChild;
}

GType AreaAccessibleType() {
  static GType type = [] {
    GTypeInfo info{};
    info.class_size = sizeof(VlAreaAccessibleClass);
    info.class_init = AreaAccessibleClassInit;
    info.instance_size = sizeof(VlAreaAccessible);
    return g_type_register_static(GTK_TYPE_WIDGET_ACCESSIBLE, "VelliardSurfaceAccessible", &info, GTypeFlags(0));
  }();
  return type;
}

void SurfaceAreaClassInit(gpointer klass, gpointer) {
  // Makes gtk_widget_get_accessible return our type for these areas. IsArea knows them by it, and
  // without it the windows' parts could not be reached.
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), AreaAccessibleType());
  gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), ATK_ROLE_PANEL);
}

GType SurfaceAreaType() {
  static GType type = [] {
    GTypeQuery query;
    // The type adds no fields to the drawing area, so it takes over the sizes that GObject reports
    // for it.
    g_type_query(GTK_TYPE_DRAWING_AREA, &query);
    GTypeInfo info{};
    info.class_size = static_cast<guint16>(query.class_size);
    info.class_init = SurfaceAreaClassInit;
    info.instance_size = static_cast<guint16>(query.instance_size);
    return g_type_register_static(GTK_TYPE_DRAWING_AREA, "VelliardSurfaceArea", &info, GTypeFlags(0));
  }();
  return type;
}

void AreaDestroyed(GtkWidget* area, gpointer) {
  // Still readable at this point: the handle is freed when the area is finalised, which comes
  // after "destroy".
  const WindowHandle h = HandleOfArea(area);
  auto it = Reg().areas.find(IdOf(h));
  // A newer area may have taken the window's place in the map; only the area being destroyed is
  // taken out.
  if (it != Reg().areas.end() && it->second == area) Reg().areas.erase(it);
}

}  // namespace

GtkWidget* NewSurfaceArea(WindowHandle topLevel) {
  GtkWidget* area = GTK_WIDGET(g_object_new(SurfaceAreaType(), nullptr));
  // The area owns this copy of the handle, and GObject deletes it together with the area.
  g_object_set_data_full(G_OBJECT(area), "vl-top-level", new WindowHandle(topLevel),
                         [](gpointer p) { delete static_cast<WindowHandle*>(p); });
  Reg().areas[IdOf(topLevel)] = area;
  g_signal_connect(area, "destroy", G_CALLBACK(AreaDestroyed), nullptr);
  // A floating reference, as with any new widget: the container it is put into takes it over.
  return area;
}

void FocusMoved(Window* focus) {
  Registry& reg = Reg();
  if (!reg.active) return;
  Guarded(
      [&] {
        if (focus == nullptr) {
          // No window of the layer has the keyboard now, so the last object stops being focused.
          MoveFocusTo(nullptr);
        } else {
          FocusOn(*focus);
        }
        return 0;
      },
      0);
}

void PartFocused(Window& window, std::uintptr_t key) {
  if (!Reg().active) return;
  Guarded(
      [&] {
        // Ignored while the keyboard is elsewhere. A key whose part is gone finds no object, and
        // the focus is then taken away.
        if (window.HasFocus()) MoveFocusTo(ObjectFor(window, key));
        return 0;
      },
      0);
}

void PartsChanged(Window& window) {
  Registry& reg = Reg();
  if (!reg.active) return;
  Guarded(
      [&] {
        auto it = reg.entries.find(IdOf(window.Handle()));
        // No reader has met this window, so there is nothing to correct.
        if (it == reg.entries.end()) return 0;
        // Raised before the read, so that the new snapshot carries the new stamp and is not read a
        // second time by the calls that follow.
        ++reg.stamp;
        Rebuild(it->second, window, true);
        TellValue(it->second, window);
        // The part with the focus may have changed or gone with the list.
        if (window.HasFocus()) FocusOn(window);
        return 0;
      },
      0);
}

void TextCaretMoved(Window& window) {
  Registry& reg = Reg();
  if (!reg.active) return;
  Guarded(
      [&] {
        auto it = reg.entries.find(IdOf(window.Handle()));
        if (it == reg.entries.end()) return 0;
        Entry& entry = it->second;
        auto found = entry.objects.find(0);
        // Only what a reader has met, and only text, is told of.
        if (found == entry.objects.end() || !entry.textKnown || !HoldsText(window, 0)) return 0;
        AtkObject* object = found->second;
        // Copies, because RememberText overwrites both with the present state.
        const std::string before = entry.text;
        const long caretBefore = entry.caret;
        // Done before any signal is sent, so a handler that leads back here finds no difference
        // left to tell.
        RememberText(entry, window);
        if (entry.text != before) {
          // The changed run between what stayed at either end, in characters.
          glong was = 0, is = 0;
          // As UCS-4 one array element is one character, so the run below is counted in the units
          // ATK uses.
          gunichar* a = g_utf8_to_ucs4_fast(before.c_str(), -1, &was);
          gunichar* b = g_utf8_to_ucs4_fast(entry.text.c_str(), -1, &is);
          // From "cat" to "cart" the head is 2 and the tail is 1: nothing is removed and "r" is
          // inserted at 2. The tail stops where the head ended, so from "aa" to "aaa" no character
          // is counted twice.
          glong head = 0, tail = 0;
          while (head < was && head < is && a[head] == b[head]) ++head;
          while (tail < was - head && tail < is - head && a[was - 1 - tail] == b[is - 1 - tail]) ++tail;
          g_free(a);
          g_free(b);
          // The removal is told before the insertion, whose position refers to the text after the
          // removal. Replaced text gives both signals at the same position.
          if (was - head - tail > 0) {
            gchar* gone = g_utf8_substring(before.c_str(), head, was - tail);
            g_signal_emit_by_name(object, "text-remove", static_cast<gint>(head), static_cast<gint>(was - head - tail),
                                  gone);
            g_free(gone);
          }
          if (is - head - tail > 0) {
            gchar* added = g_utf8_substring(entry.text.c_str(), head, is - tail);
            g_signal_emit_by_name(object, "text-insert", static_cast<gint>(head), static_cast<gint>(is - head - tail),
                                  added);
            g_free(added);
          }
        }
        // After the text signals, so that a reader knows the new text when it hears where the
        // caret stands in it.
        if (entry.caret != caretBefore) g_signal_emit_by_name(object, "text-caret-moved", static_cast<gint>(entry.caret));
        return 0;
      },
      0);
}

void LayerWorked() {
  Registry& reg = Reg();
  // Raised even when no check is queued, so that the next question from a reader leads to a fresh
  // read.
  ++reg.stamp;
  if (!reg.active || reg.checkQueued) return;
  reg.checkQueued = true;
  // A short timer rather than an idle call: while the layer keeps busy (an
  // animation) an idle call would never come.
  g_timeout_add(kCheckDelayMs, CheckFocus, nullptr);
}

void ForgetDeadWindows() {
  Registry& reg = Reg();
  for (auto it = reg.entries.begin(); it != reg.entries.end();) {
    // The handle decides, not a notice of closing, so this must run from time to time; CheckFocus
    // does it.
    if (it->second.handle.IsAlive()) {
      ++it;
      continue;
    }
    // A reader may still hold some of these objects. They are told gone, and later calls on them
    // end in Resolve.
    for (auto& object : it->second.objects) DropObject(object.second);
    it = reg.entries.erase(it);
  }
}

}  // namespace platform::window::gtk_accessibility
