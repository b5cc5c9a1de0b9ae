/*
 * Drives the structure tree headlessly: a fixture places the view in a frame, builds a small menu
 * from a text shape, injects mouse, key and input-method events, and pumps the queue so they take
 * effect. Results are read back from the model's child lists, the current item, the undo count,
 * the painted pixels and a log of the signals in the order they fired. The log and the undo count
 * are emptied once a test's starting state is set up, so what they hold afterwards comes from the
 * actions under test.
 */
#include "app/MenuEditorView.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/MenuModel.h"
#include "document/MenuTree.h"
#include "document/MenuTreeListener.h"
#include "platform/graphics/Palette.h"
#include "platform/ui/UiService.h"
#include "platform/window/Keys.h"
#include "platform/window/WindowTestSupport.h"

namespace {

namespace pw = platform::window;
namespace vk = platform::window::vk;
namespace ui = platform::ui;
using pw::Point;
using pw::Rect;

// The tree with its scroll handler in reach, counting its paints and the
// pixels they cover.
class TestView : public MenuEditorView {
 public:
  using MenuEditorView::OnScroll;
  int paints = 0;
  // Adds up over several paints until a test sets it back to 0, so a test that measures one edit
  // has to reset it just before that edit.
  long painted = 0;

 protected:
  // Sums the areas of the clip rectangles rather than the area of `dirty`, so two small changes
  // far apart count for their own pixels and not for the space between them. The base class still
  // does the painting.
  void OnPaint(pw::Canvas& canvas, const Rect& dirty) override {
    ++paints;
    for (const Rect& r : canvas.ClipRects()) painted += static_cast<long>(r.Width()) * r.Height();
    MenuEditorView::OnPaint(canvas, dirty);
  }
};

// Holds a live view on a model with named items. Tests speak of items by name; Id and Name
// translate, and Keys, On and Client turn names and client points into input.
class MenuEditorViewTest : public pw::testing::HeadlessTest {
 protected:
  // The steps depend on each other: the view needs its parent window, Attach needs the model that
  // Build filled, and SetCurrent comes last because it clears the log of whatever the setup itself
  // caused. A failed assertion here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(frame_.Make(nullptr, {0, 0, 400, 300}, pw::style::kPopup | pw::style::kVisible, "frame"));
    // Gives the top level File, Edit, _ and below File the level Open, Recent, File_; Recent holds
    // One, Recent_. Items without children get a level with just a placeholder, such as Edit_.
    Build("File(Open,Recent(One)),Edit");
    pw::CreateParams p;
    p.parent = &frame_;
    p.rect = {0, 0, 400, 300};
    p.style = pw::style::kChild | pw::style::kVisible;
    ASSERT_TRUE(view_.Create(p));
    view_.Attach(&model_, &listener_);
    view_.SelectionChanged.connect([this] { log_.push_back("selection"); });
    view_.StructureChanged.connect([this] { log_.push_back("structure"); });
    view_.TabPressed.connect([this] { log_.push_back("tab"); });
    view_.RotateRequested.connect([this] { log_.push_back("rotate"); });
    view_.CharTyped.connect([this](char32_t c) { log_.push_back("char " + std::to_string(static_cast<int>(c))); });
    view_.SetFocus();
    SetCurrent("Recent");
  }

  // Items from "A(B,C(D)),E": children in brackets. Every level then ends
  // in a placeholder, named after its parent with "_" ("_" alone: the top
  // level's).
  void Build(const std::string& shape) {
    // The shape is read one character at a time. `parents` is the stack of open levels with the
    // root at the bottom, and `text` gathers a caption until a bracket, a comma or the end
    // completes it. An empty shape leaves just the root and its placeholder.
    model_.Reset();
    names_.clear();
    std::vector<ItemId> parents{kRootId};
    std::string text;
    ItemId last = kNoItem;
    auto flush = [&] {
      // Two delimiters in a row leave no text between them, as in "One)),Edit", where the second
      // bracket and the comma each find nothing to insert.
      if (text.empty()) return;
      // The position -1 appends, so siblings end up in the order in which the shape lists them.
      last = MenuTree::InsertItem(false, 0, MenuItemData{text, {}}, parents.back(), -1, model_, nullptr);
      names_[text] = last;
      text.clear();
    };
    for (const char c : shape) {
      if (c == '(') {
        flush();
        // The flush just before has made `last` the item whose name precedes the bracket, so that
        // item becomes the parent of what follows. A bracket therefore has to come directly after
        // a name.
        parents.push_back(last);
      } else if (c == ')' || c == ',') {
        // The pending caption is inserted before the level is popped; the other way round, the
        // last child would land one level too high. For "Recent(One)" the flush puts One under
        // Recent, then the pop returns to File's level.
        flush();
        if (c == ')') parents.pop_back();
      } else {
        text.push_back(c);
      }
    }
    flush();
    // Runs after the last real item is in, so that the placeholders come at the end of their
    // levels.
    MenuTree::EnsurePlaceholders(kRootId, model_, nullptr);
    for (const auto& [id, item] : model_.items) {
      if (id == kRootId || !item.IsPlaceholder()) continue;
      std::string parent;
      MenuTree::GetItemText(item.parent, model_.items, parent);
      // If two items share a caption, the placeholder found first keeps the name.
      if (!names_.count(parent + "_")) names_[parent + "_"] = id;
    }
    // Building is not an edit under test: from here on, undo.size() counts just what the test
    // does.
    model_.undo.Clear();
  }

  // The names are those given by Build. They stay valid as keys after a caption changes or the
  // item is removed, which lets a test ask whether a removed id is gone; an unknown name throws.
  ItemId Id(const std::string& name) const { return names_.at(name); }
  // Searches the map backwards, by id. An item inserted after Build has no name and yields "none",
  // so tests identify such an item by its id or its position.
  std::string Name(ItemId id) const {
    for (const auto& [name, each] : names_) {
      if (each == id) return name;
    }
    return "none";
  }
  std::string Current() const { return Name(view_.ViewState().GetCurrentId()); }
  std::vector<std::string> Children(const std::string& parent) const {
    std::vector<std::string> out;
    for (ItemId id : model_.items.at(parent.empty() ? kRootId : Id(parent)).children) out.push_back(Name(id));
    return out;
  }
  // Sets the state directly instead of clicking, then lets Refresh open the levels that lead to
  // the item. The log is cleared after the pump, so events still queued from earlier steps cannot
  // show up in the test's expectations.
  void SetCurrent(const std::string& name) {
    view_.ViewState().Reset(Id(name), model_);
    view_.Refresh();
    Pump();
    log_.clear();
  }
  // Orientation 0 lays the top level out as a row, 1 as a column. The view takes the value from
  // the model in Refresh, so setting it alone would change nothing on the tree.
  void SetOrientation(bool horizontal) {
    model_.settings.orientation = horizontal ? 0 : 1;
    view_.Refresh();
    Pump();
  }
  // An item in a closed level has no box. That is recorded as a failure, but the test goes on with
  // an empty rectangle, since a fatal assertion cannot be used in a function that returns a value.
  Rect Box(const std::string& name) const {
    const MenuTreeLayout::HitEntry* e = view_.Layout().Find(Id(name));
    if (e == nullptr) ADD_FAILURE() << name << " is not shown";
    return e ? e->rect : Rect{};
  }
  // The screen point of a point of an item's box (its centre by default).
  Point On(const std::string& name) const { return pw::Injector::At(view_, Box(name).Centre()); }
  // A point of a top-level item in the row that no open level covers.
  Point OnTop(const std::string& name) const {
    const Rect r = Box(name);
    return pw::Injector::At(view_, {(r.left + r.right) / 2, r.top + 2});
  }
  Point Client(Point p) const { return pw::Injector::At(view_, p); }
  // Queues the whole list before pumping once, so the keys are handled as a burst, as when they
  // are typed faster than frames are drawn.
  void Keys(std::initializer_list<int> keys) {
    for (int k : keys) input_.Key(k);
    Pump();
  }

  // The view keeps plain pointers to the model and the listener. Both are declared before it, and
  // members are destroyed in reverse order, so they outlive it.
  pw::testing::Probe frame_;
  MenuModel model_;
  MenuTreeListener listener_;
  TestView view_;
  std::map<std::string, ItemId> names_;
  std::vector<std::string> log_;
};

using Log = std::vector<std::string>;

TEST_F(MenuEditorViewTest, ClickSelectsAndOpensTheLevelsThatLeadToTheItem) {
  input_.Click(On("One"));
  Pump();
  EXPECT_EQ(Current(), "One");
  EXPECT_TRUE(view_.ViewState().expanded.Contains(Id("Recent")));
  EXPECT_EQ(log_, (Log{"selection"}));
  // This point lies in empty space: a left click there neither changes the current item nor fires
  // a signal.
  input_.Click(Client({390, 290}));
  Pump();
  EXPECT_EQ(Current(), "One");
  EXPECT_EQ(log_, (Log{"selection"}));

  // Without a model nothing is handled.
  view_.Detach();
  input_.Click(Client({5, 5}));
  input_.Key(vk::kInsert);
  Pump();
  EXPECT_EQ(log_, (Log{"selection"}));
  EXPECT_FALSE(view_.CanInsert());
  EXPECT_FALSE(view_.HasItems());
}

// A held key repeats faster than a frame is drawn: the edits queued so far
// are all made, then painted once.
TEST_F(MenuEditorViewTest, QueuedEditsArePaintedOnce) {
  // Finishes paints still pending from the setup, which would otherwise be counted with those of
  // the edits.
  Pump();
  const std::size_t before = model_.items.size();
  view_.paints = 0;
  for (int i = 0; i < 5; ++i) input_.Key(vk::kInsert);
  Pump();
  EXPECT_EQ(model_.items.size(), before + 5);
  EXPECT_EQ(view_.paints, 1);
}

// An edit repaints what it changed, not the whole tree, and the tree then
// shows what a paint of the whole of it shows.
TEST_F(MenuEditorViewTest, AnEditRepaintsWhatItChangedAndShowsWhatAWholePaintShows) {
  const Rect client = view_.ClientRect();
  const long all = static_cast<long>(client.Width()) * client.Height();
  auto control = [this](int key) {
    input_.KeyDown(vk::kControl);
    input_.Key(key);
    input_.KeyUp(vk::kControl);
    Pump();
  };
  // Changes the model behind the view's back, as an edit made elsewhere would; Refresh is what
  // makes the view compare and repaint.
  auto caption = [this](const char* name, const std::string& text) {
    MenuTree::SetItemText(true, Id(name), text, model_, &listener_);
    view_.Refresh();
    Pump();
  };
  struct Case {
    const char* name;
    std::function<void()> edit;
    bool part;  // a part of the tree is painted, not all of it
  };
  // The cases run one after another on the same tree, each starting where the one before left off:
  // down leaves Recent and up returns to it, right enters its level and left comes back, then
  // Ctrl+Up moves Recent before Open. Reordering them changes what they test. A false `part`
  // merely skips the limit on the painted area; the comparison of pixels still applies.
  for (const Case& c : {
           Case{"down", [&] { Keys({vk::kDown}); }, true},
           Case{"up", [&] { Keys({vk::kUp}); }, true},
           Case{"into a level", [&] { Keys({vk::kRight}); }, true},
           Case{"out of it", [&] { Keys({vk::kLeft}); }, true},
           Case{"move", [&] { control(vk::kUp); }, true},
           Case{"insert", [&] { Keys({vk::kInsert}); }, true},
           Case{"longer caption", [&] { caption("Open", "Open the file"); }, true},
           // Accents stacked above the box: their ink goes when they go.
           Case{"stacked accents", [&] { caption("Edit", "E\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81"); }, false},
           Case{"plain again", [&] { caption("Edit", "Edit"); }, false},
           Case{"keys held", [&] { Keys({vk::kDown, vk::kDown, vk::kUp, vk::kInsert, vk::kRight}); }, false},
           Case{"rotated", [&] { SetOrientation(false); }, false},
       }) {
    SCOPED_TRACE(c.name);
    view_.painted = 0;
    c.edit();
    // The pixels left by the partial paint are saved before the view is invalidated. After a full
    // paint they must be identical, so a spot the edit should have repainted but did not shows up
    // as a difference.
    const std::vector<std::uint32_t> shown = pw::testing::ShownPixels(frame_, client);
    if (c.part) {
      EXPECT_GT(view_.painted, 0);
      EXPECT_LT(view_.painted, all / 3);
    }
    view_.Invalidate();
    Pump();
    EXPECT_EQ(pw::testing::ShownPixels(frame_, client), shown);
  }
}

// A level wider than the tree brings a scroll bar along the bottom; an edit
// or a move that opens or closes it repaints what changed and what the bar
// uncovers, and the tree shows what a paint of the whole of it shows.
TEST_F(MenuEditorViewTest, AScrollBarThatComesOrGoesRepaintsOnlyWhatChanged) {
  // Recent's open level holds the long caption, so the bar appears when Recent is current and goes
  // when its level closes.
  Build("File(Open,Recent(A caption long enough to reach well past the right edge of the tree)),Edit");
  view_.Attach(&model_, &listener_);
  SetCurrent("Recent");
  ASSERT_TRUE(view_.HasStyle(pw::style::kHScroll));
  // Measured on the window's bounds, because the client area shrinks and grows as the bar comes
  // and goes. The bounds are 400 by 300, or 120000 pixels, so a step has to paint fewer than
  // 40000.
  const Rect window = Rect::OfSize(view_.Bounds().GetSize());
  const long all = static_cast<long>(window.Width()) * window.Height();
  struct Case {
    const char* name;
    int key;
    bool bar;  // the bar along the bottom shows after the key
  };
  // Insert selects a new placeholder before Recent, which closes Recent's level and takes the bar
  // away. Down returns to Recent and brings it back, up goes to the placeholder again, and the
  // last down repeats the opening from a tree that has already been through both changes.
  for (const Case& c : {Case{"insert", vk::kInsert, false}, Case{"down", vk::kDown, true},
                        Case{"up", vk::kUp, false}, Case{"down again", vk::kDown, true}}) {
    SCOPED_TRACE(c.name);
    view_.painted = 0;
    Keys({c.key});
    ASSERT_EQ(view_.HasStyle(pw::style::kHScroll), c.bar);
    EXPECT_GT(view_.painted, 0);
    EXPECT_LT(view_.painted, all / 3);
    // Read after the key, since the bar has just changed the client's height.
    const Rect client = view_.ClientRect();
    const std::vector<std::uint32_t> shown = pw::testing::ShownPixels(frame_, client);
    view_.Invalidate();
    Pump();
    EXPECT_EQ(pw::testing::ShownPixels(frame_, client), shown);
  }
}

TEST_F(MenuEditorViewTest, ArrowKeysFollowTheRowAndTheColumns) {
  struct Case {
    bool horizontal;
    const char* from;
    int key;
    const char* to;  // null: stays
  };
  for (const Case& c : {
           // In the row: left and right go along it, down enters the level.
           Case{true, "File", vk::kRight, "Edit"},
           Case{true, "Edit", vk::kLeft, "File"},
           Case{true, "File", vk::kLeft, nullptr},
           Case{true, "File", vk::kDown, "Open"},
           Case{true, "File", vk::kUp, nullptr},
           // Below the row: up from a level's first item climbs to the row.
           Case{true, "Open", vk::kUp, "File"},
           Case{true, "Recent", vk::kUp, "Open"},
           Case{true, "Open", vk::kDown, "Recent"},
           Case{true, "Open", vk::kLeft, "File"},
           Case{true, "Recent", vk::kRight, "One"},
           Case{true, "One", vk::kUp, nullptr},
           Case{true, "One", vk::kLeft, "Recent"},
           Case{true, "_", vk::kDown, nullptr},
           // In a column every level is a column.
           Case{false, "File", vk::kDown, "Edit"},
           Case{false, "Edit", vk::kUp, "File"},
           Case{false, "File", vk::kRight, "Open"},
           Case{false, "File", vk::kLeft, nullptr},
           Case{false, "Open", vk::kUp, nullptr},
           Case{false, "Open", vk::kLeft, "File"},
           Case{false, "Edit", vk::kRight, "Edit_"},
       }) {
    SCOPED_TRACE(std::string(c.horizontal ? "row " : "column ") + c.from + " key " + std::to_string(c.key));
    // The orientation goes first: SetCurrent lays the tree out again and clears the log, so the
    // key meets a settled tree and an empty log.
    SetOrientation(c.horizontal);
    SetCurrent(c.from);
    Keys({c.key});
    EXPECT_EQ(Current(), c.to ? c.to : c.from);
    // A key with nowhere to go must also stay silent: no SelectionChanged for an item that was
    // current already.
    EXPECT_EQ(log_, c.to ? Log{"selection"} : Log{});
  }
}

TEST_F(MenuEditorViewTest, KeysThatStartACaptionEdit) {
  struct Case {
    const char* name;
    std::vector<int> held;
    int key;
    bool caps;
    Log want;
  };
  for (const Case& c : {
           Case{"a", {}, 'A', false, {"char 97"}},
           Case{"shift a", {vk::kShift}, 'A', false, {"char 65"}},
           Case{"caps a", {}, 'A', true, {"char 65"}},
           Case{"ctrl a", {vk::kControl}, 'A', false, {}},
           Case{"ctrl 7", {vk::kControl}, '7', false, {}},
           Case{"7", {}, '7', false, {"char 55"}},
           Case{"shift 7 types its sign", {vk::kShift}, '7', false, {"char 38"}},
           Case{"shift 1 types its sign", {vk::kShift}, '1', false, {"char 33"}},
           Case{"space", {}, vk::kSpace, false, {"char 32"}},
           Case{"backspace", {}, vk::kBack, false, {"char 8"}},
           Case{"minus", {}, vk::kMinus, false, {"char 45"}},
           Case{"pad minus", {}, vk::kSubtract, false, {"char 45"}},
           Case{"pad digit", {}, vk::kNumpad0 + 7, false, {"char 55"}},
           Case{"enter", {}, vk::kReturn, false, {"char 0"}},
           Case{"f2", {}, vk::kF1 + 1, false, {"char 0"}},
           Case{"tab", {}, vk::kTab, false, {"tab"}},
           Case{"f9", {}, vk::kF1 + 8, false, {"rotate"}},
       }) {
    SCOPED_TRACE(c.name);
    // Caps Lock is a toggle, so it is pressed again after the key; otherwise the later cases would
    // type capitals.
    if (c.caps) input_.Key(vk::kCapsLock);
    for (int k : c.held) input_.KeyDown(k);
    input_.Key(c.key);
    for (int k : c.held) input_.KeyUp(k);
    if (c.caps) input_.Key(vk::kCapsLock);
    Pump();
    EXPECT_EQ(log_, c.want);
    // Typing reports the character and leaves the selection alone, so the cases can share one
    // tree. They must clear the log themselves, as no SetCurrent runs between them.
    EXPECT_EQ(Current(), "Recent");
    log_.clear();
  }
  // Text from an input method: each character as it comes.
  input_.Type("\xc3\xa9\xe6\x97\xa5");
  Pump();
  // The five bytes typed are two characters in UTF-8, and the signal comes once for each
  // character, with its code point, not once for each byte.
  EXPECT_EQ(log_, (Log{"char 233", "char 26085"}));
}

TEST_F(MenuEditorViewTest, AnInputMethodComposesOverTheCurrentItemUntilItCommits) {
  Pump();
  // The input method's candidates go to the current item.
  const std::optional<Rect> caret = view_.TextCaret();
  ASSERT_TRUE(caret.has_value());
  EXPECT_FALSE(caret->IsEmpty());
  // The caret rectangle is in the view's client coordinates. It can be used on the frame's pixels
  // unchanged because the view sits at 0, 0 in the frame.
  auto shown = [this, &caret] { return pw::testing::ShownPixels(frame_, *caret); };
  const std::vector<std::uint32_t> before = shown();
  pw::InputEvent composing;
  composing.type = pw::InputEvent::Type::Composition;
  composing.text = "\xe3\x81\xab";
  system_.QueueInput(composing);
  Pump();
  EXPECT_NE(shown(), before);
  EXPECT_TRUE(log_.empty());  // nothing typed yet
  // An empty composition ends composing without committing anything, so the item must look exactly
  // as it did before.
  composing.text.clear();
  system_.QueueInput(composing);
  Pump();
  EXPECT_EQ(shown(), before);
}

TEST_F(MenuEditorViewTest, InsertPutsAPlaceholderBeforeTheCurrentItemAndSelectsIt) {
  Keys({vk::kInsert});
  EXPECT_EQ(log_, (Log{"structure", "selection"}));
  const std::vector<std::string> children = Children("File");
  // Open, the new placeholder, Recent and File_. The new item has no name in the fixture, so it is
  // checked by its id at index 1.
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[0], "Open");
  EXPECT_EQ(children[2], "Recent");
  EXPECT_EQ(view_.ViewState().GetCurrentId(), model_.items.at(Id("File")).children[1]);
  EXPECT_TRUE(MenuTree::IsPlaceholder(view_.ViewState().GetCurrentId(), model_.items));
  EXPECT_EQ(model_.undo.size(), 1u);
  EXPECT_TRUE(view_.HasFocus());
}

TEST_F(MenuEditorViewTest, RemoveAsksForARealItemAndSelectsTheNextOrElseThePreviousSibling) {
  ui::ScriptedUi answers;
  ui::ScopedUi scoped(answers);

  // The answer has to be waiting before the key is pumped, as the question is asked while the key
  // is being handled.
  answers.QueueAnswer(ui::Answer::No);
  Keys({vk::kDelete});
  EXPECT_EQ(Children("File"), (std::vector<std::string>{"Open", "Recent", "File_"}));
  EXPECT_TRUE(log_.empty());
  ASSERT_EQ(answers.Shown().size(), 1u);
  EXPECT_EQ(answers.Shown()[0].text, "Remove selected element and all elements it contains?");
  EXPECT_EQ(answers.Shown()[0].caption, "Remove");
  EXPECT_EQ(answers.Shown()[0].buttons, ui::Buttons::YesNo);
  EXPECT_EQ(answers.Shown()[0].icon, ui::Icon::Warning);

  answers.QueueAnswer(ui::Answer::Yes);
  Keys({vk::kDelete});
  EXPECT_EQ(Children("File"), (std::vector<std::string>{"Open", "File_"}));
  // One was inside Recent and goes with it. The next sibling, File_, then becomes current.
  EXPECT_EQ(model_.items.count(Id("One")), 0u);
  EXPECT_EQ(Current(), "File_");
  EXPECT_EQ(log_, (Log{"structure", "selection"}));

  // The placeholder that closes its level stays, and nothing is asked.
  log_.clear();
  Keys({vk::kDelete});
  // Still the two questions from the steps above: this Delete added none.
  EXPECT_EQ(answers.Shown().size(), 2u);
  EXPECT_EQ(Children("File"), (std::vector<std::string>{"Open", "File_"}));
  EXPECT_TRUE(log_.empty());

  // A placeholder inside a level goes without a question; the last item of
  // a level gives way to its previous sibling.
  SetCurrent("Open");
  Keys({vk::kInsert});
  const ItemId inserted = view_.ViewState().GetCurrentId();
  // Before the move the level is [new, Open, File_]. Index 3 is the end of the level counted with
  // Open still in it, so Open lands after File_. This gives a real item with no next sibling for
  // the last step.
  ASSERT_TRUE(MenuTree::MoveItem(true, Id("Open"), Id("File"), 3, model_, nullptr));  // [_, File_, Open]
  // The move went straight to the model, so the inserted placeholder is made current again
  // explicitly before Delete.
  view_.ViewState().Reset(inserted, model_);
  log_.clear();
  Keys({vk::kDelete});
  EXPECT_EQ(answers.Shown().size(), 2u);
  EXPECT_EQ(Children("File"), (std::vector<std::string>{"File_", "Open"}));
  EXPECT_EQ(Current(), "File_");
  answers.QueueAnswer(ui::Answer::Yes);
  SetCurrent("Open");
  Keys({vk::kDelete});
  EXPECT_EQ(Children("File"), (std::vector<std::string>{"File_"}));
  EXPECT_EQ(Current(), "File_");
}

// Ctrl with an arrow moves the current item (with its subtree) as a drag
// could: along its level, into the level of the item before it, or out
// after its parent; the empty slot stays last and never moves. One undo
// entry each, and the item stays current.
TEST_F(MenuEditorViewTest, ControlArrowsMoveTheCurrentItemAsADragWould) {
  struct Case {
    bool horizontal;
    const char* item;
    int key;
    const char* parent;  // "" the top level
    const char* level;   // that level afterwards; null: nothing moves
  };
  // Which arrow enters a level depends on where the item is: in a row Edit enters File's level
  // with down, in a column with right. Recent is below the row, so right takes it into Open's
  // level, ahead of Open_, and left takes it out to the place after File.
  for (const Case& c : {
           Case{true, "Edit", vk::kLeft, "", "Edit,File,_"},
           Case{true, "File", vk::kRight, "", "Edit,File,_"},
           Case{true, "Edit", vk::kRight, "", nullptr},
           Case{true, "File", vk::kLeft, "", nullptr},
           Case{true, "File", vk::kUp, "", nullptr},
           Case{true, "Edit", vk::kDown, "File", "Open,Recent,Edit,File_"},
           Case{true, "Recent", vk::kUp, "File", "Recent,Open,File_"},
           Case{true, "Open", vk::kDown, "File", "Recent,Open,File_"},
           Case{true, "Recent", vk::kDown, "File", nullptr},
           Case{true, "Recent", vk::kRight, "Open", "Recent,Open_"},
           Case{true, "Recent", vk::kLeft, "", "File,Recent,Edit,_"},
           Case{true, "One", vk::kLeft, "File", "Open,Recent,One,File_"},
           Case{true, "File_", vk::kUp, "File", nullptr},
           Case{false, "Edit", vk::kUp, "", "Edit,File,_"},
           Case{false, "Edit", vk::kRight, "File", "Open,Recent,Edit,File_"},
           Case{false, "File", vk::kLeft, "", nullptr},
       }) {
    SCOPED_TRACE(std::string(c.horizontal ? "row " : "column ") + c.item + " key " + std::to_string(c.key));
    // A move changes the tree, so each case starts from a fresh one, with new ids and an empty
    // undo list.
    Build("File(Open,Recent(One)),Edit");
    SetOrientation(c.horizontal);
    SetCurrent(c.item);
    const std::vector<std::string> before = Children(c.parent);
    input_.KeyDown(vk::kControl);
    input_.Key(c.key);
    input_.KeyUp(vk::kControl);
    Pump();
    std::string level;
    for (const std::string& name : Children(c.parent)) level += (level.empty() ? "" : ",") + name;
    EXPECT_EQ(Current(), c.item);
    // A subtree goes whole.
    if (std::string(c.item) != "One") {
      EXPECT_EQ(Children("Recent"), (std::vector<std::string>{"One", "Recent_"}));
    }
    // For a refused move `parent` names the level the item is in, which must keep its order, with
    // no undo entry and no signal.
    if (c.level == nullptr) {
      EXPECT_EQ(Children(c.parent), before);
      EXPECT_EQ(model_.undo.size(), 0u);
      EXPECT_EQ(log_, Log{});
      continue;
    }
    EXPECT_EQ(level, c.level);
    EXPECT_EQ(model_.undo.size(), 1u);
    EXPECT_EQ(log_, (Log{"structure", "selection"}));
  }
}

TEST_F(MenuEditorViewTest, DraggingMovesASubtreeWithOneUndoEntry) {
  input_.Drag(On("Recent"), On("Open"));
  Pump();
  EXPECT_EQ(Children("File"), (std::vector<std::string>{"Recent", "Open", "File_"}));
  EXPECT_EQ(Children("Recent"), (std::vector<std::string>{"One", "Recent_"}));
  EXPECT_EQ(model_.undo.size(), 1u);
  // The press selects Recent; the drop then reports the move and the selection that follows it.
  EXPECT_EQ(log_, (Log{"selection", "structure", "selection"}));
  EXPECT_EQ(Current(), "Recent");
  EXPECT_FALSE(view_.HasCapture());
}

TEST_F(MenuEditorViewTest, APlaceholderCannotLeaveItsLevel) {
  SetCurrent("File_");
  input_.Press(On("File_"));
  // Six pixels are enough to turn the press into a drag, whereas a move of three pixels each way
  // still counts as a click.
  input_.MoveTo(On("File_") + Point{0, 6});
  input_.MoveTo(OnTop("Edit"));
  Pump();
  EXPECT_EQ(system_.Cursor(), pw::CursorShape::No);
  input_.MoveTo(On("Open"));
  Pump();
  EXPECT_EQ(system_.Cursor(), pw::CursorShape::SizeAll);
  input_.MoveTo(OnTop("Edit"));
  input_.Release(OnTop("Edit"));
  Pump();
  EXPECT_EQ(Children("File"), (std::vector<std::string>{"Open", "Recent", "File_"}));
  EXPECT_EQ(model_.undo.size(), 0u);
  // One selection from the press and one from the end of the drag, with no "structure" between
  // them because the drop was refused.
  EXPECT_EQ(log_, (Log{"selection", "selection"}));
  EXPECT_EQ(Current(), "File_");
}

TEST_F(MenuEditorViewTest, ASmallMoveIsAClickAndEscEndsADragWhereItBegan) {
  input_.Press(On("Open"));
  input_.MoveTo(On("Open") + Point{3, -3});
  input_.Release(On("Open") + Point{3, -3});
  Pump();
  EXPECT_EQ(Current(), "Open");
  EXPECT_EQ(log_, (Log{"selection"}));
  EXPECT_FALSE(view_.HasCapture());

  log_.clear();
  clock_->Advance(std::chrono::seconds(1));  // no double click
  input_.Press(On("Open"));
  input_.MoveTo(On("File_"));
  input_.Key(vk::kEscape);
  // The button is still down when Esc ends the drag, so this release arrives afterwards and must
  // not be taken as a drop on File_.
  input_.Release(On("File_"));
  Pump();
  EXPECT_EQ(Children("File"), (std::vector<std::string>{"Open", "Recent", "File_"}));
  EXPECT_EQ(log_, (Log{"selection", "selection"}));
  EXPECT_EQ(model_.undo.size(), 0u);
}

TEST_F(MenuEditorViewTest, DraggingBeyondTheBottomScrollsALineEvery50Milliseconds) {
  Build("A,B,C,D,E,F,G,H");
  view_.Attach(&model_, &listener_);
  // Too low for eight items in a column, so the tree has something to scroll.
  view_.Move({0, 0, 200, 60});
  SetOrientation(false);
  SetCurrent("A");
  ASSERT_TRUE(view_.HasStyle(pw::style::kVScroll));
  const Rect client = view_.ClientRect();
  input_.Press(On("A"));
  input_.MoveTo(On("A") + Point{0, 5});
  input_.MoveTo(Client({10, client.bottom + 10}));
  Pump();
  // Leaving the window does not scroll by itself; the first step of 5 pixels comes when the timer
  // fires after 50 milliseconds.
  EXPECT_EQ(view_.ScrollPosition().y, 0);
  Advance(50);
  EXPECT_EQ(view_.ScrollPosition().y, 5);
  Advance(50);
  EXPECT_EQ(view_.ScrollPosition().y, 10);
  // Going further out neither speeds up the scrolling nor stops it: the next 50 milliseconds again
  // add 5, from 10 to 15.
  input_.MoveTo(Client({10, client.bottom + 20}));
  Pump();
  Advance(50);
  EXPECT_EQ(view_.ScrollPosition().y, 15);
  input_.MoveTo(Client({10, 10}));
  Pump();
  // Long enough for four more steps, which would reach 35; staying at 15 shows that coming back
  // inside stops the scrolling.
  Advance(200);
  EXPECT_EQ(view_.ScrollPosition().y, 15);
  input_.Release(Client({10, 10}));
  Pump();
  EXPECT_FALSE(view_.HasCapture());
}

TEST_F(MenuEditorViewTest, ScrollBarsShowOnlyWhatDoesNotFitAndRefreshBringsTheCurrentItemIntoView) {
  EXPECT_FALSE(view_.HasStyle(pw::style::kVScroll));
  EXPECT_FALSE(view_.HasStyle(pw::style::kHScroll));

  Build("A,B,C,D,E,F,G,H");
  view_.Attach(&model_, &listener_);
  SetOrientation(false);
  view_.Move({0, 0, 200, 60});
  Pump();
  EXPECT_TRUE(view_.HasStyle(pw::style::kVScroll));
  EXPECT_FALSE(view_.HasStyle(pw::style::kHScroll));
  const pw::ScrollInfo info = view_.GetScrollInfo(pw::ScrollBarKind::Vertical);
  EXPECT_EQ(info.max, view_.Layout().ContentExtent().height);
  EXPECT_EQ(info.page, view_.ClientRect().Height());

  SetCurrent("G");
  const Rect g = Box("G");
  // Refresh scrolls down until G is in view with 16 pixels left below it.
  EXPECT_EQ(g.bottom, view_.ClientRect().bottom - 16);
  EXPECT_EQ(view_.GetScrollInfo(pw::ScrollBarKind::Vertical).position, view_.ScrollPosition().y);

  // Lines of 5 and pages of 50, never beyond either end.
  const int before = view_.ScrollPosition().y;
  struct Step {
    pw::ScrollCode code;
    int want;
  };
  // The furthest scroll position: there the content's bottom edge meets that of the client area.
  const int end = view_.Layout().ContentExtent().height - view_.ClientRect().Height();
  // The steps build on each other. A line up from the top stays at 0 and a line down from the end
  // stays at the end; the page step is capped because the content may reach less than 50 pixels
  // beyond the view.
  for (const Step& s : {Step{pw::ScrollCode::LineUp, before - 5}, Step{pw::ScrollCode::Top, 0},
                        Step{pw::ScrollCode::LineUp, 0}, Step{pw::ScrollCode::PageDown, std::min(50, end)},
                        Step{pw::ScrollCode::Bottom, end}, Step{pw::ScrollCode::LineDown, end}}) {
    view_.OnScroll(pw::ScrollBarKind::Vertical, s.code, 0);
    EXPECT_EQ(view_.ScrollPosition().y, s.want);
  }
}

TEST_F(MenuEditorViewTest, ContextMenuCommands) {
  // Rotate, a separator, Insert, Remove: Insert is the second stop.
  input_.Click(On("Recent"), pw::MouseButton::Right);
  // The click is still queued when these keys are added, so the menu it opens finds them waiting.
  Keys({vk::kDown, vk::kDown, vk::kReturn, vk::kEscape});
  EXPECT_EQ(log_, (Log{"selection", "structure", "selection"}));
  EXPECT_EQ(Children("File").size(), 4u);

  // Remove is passed over where it is disabled.
  SetCurrent("File_");
  input_.Click(On("File_"), pw::MouseButton::Right);
  // With Remove disabled the stops are Rotate and Insert, so the third down wraps round to Rotate,
  // which is why "rotate" is logged.
  Keys({vk::kDown, vk::kDown, vk::kDown, vk::kReturn, vk::kEscape});
  EXPECT_EQ(log_, (Log{"selection", "rotate"}));

  ui::ScriptedUi answers;
  ui::ScopedUi scoped(answers);
  answers.QueueAnswer(ui::Answer::Yes);
  SetCurrent("One");
  input_.Click(On("One"), pw::MouseButton::Right);
  // Up in a freshly opened menu goes to its last enabled stop, here Remove.
  Keys({vk::kUp, vk::kReturn, vk::kEscape});
  EXPECT_EQ(log_, (Log{"selection", "structure", "selection"}));
  EXPECT_EQ(Children("Recent"), (std::vector<std::string>{"Recent_"}));
  EXPECT_TRUE(view_.HasFocus());

  // Empty space closes every open level and shows no menu.
  log_.clear();
  input_.Click(Client({390, 290}), pw::MouseButton::Right);
  Keys({vk::kEscape});
  EXPECT_TRUE(view_.ViewState().expanded.empty());
  EXPECT_TRUE(log_.empty());
}

TEST_F(MenuEditorViewTest, DoubleClickSelectsAndStartsACaptionEdit) {
  input_.DoubleClick(OnTop("Edit"));
  Pump();
  EXPECT_EQ(Current(), "Edit");
  // The first click selects, the second selects again and then asks for a caption edit, with 0 as
  // no character was typed.
  EXPECT_EQ(log_, (Log{"selection", "selection", "char 0"}));
}

TEST_F(MenuEditorViewTest, TheCurrentItemsFrameShowsWhetherTheTreeHasTheFocus) {
  const Rect r = Box("Recent");
  // One pixel left of the box, at half its height, where the current item's frame is drawn.
  const Point edge{r.left - 1, (r.top + r.bottom) / 2};
  EXPECT_EQ(pw::SurfacePixel(frame_.Surface(), edge.x, edge.y), 0xFFFF8000u);
  pw::testing::Probe other;
  ASSERT_TRUE(other.Make(&frame_, {390, 290, 400, 300}, pw::style::kChild | pw::style::kVisible, "other"));
  other.SetFocus();
  EXPECT_EQ(pw::SurfacePixel(frame_.Surface(), edge.x, edge.y), 0xFFA0A0A0u);
  view_.SetFocus();
  EXPECT_EQ(pw::SurfacePixel(frame_.Surface(), edge.x, edge.y), 0xFFFF8000u);

  // A high-contrast theme (white on black) keeps the two apart.
  using platform::graphics::Palette;
  platform::graphics::SetDesktopPalette(std::make_shared<Palette>(Palette::Kind::HighContrast, 0xFFFFFFFF, 0xFF000000));
  view_.Invalidate();
  Pump();
  const std::uint32_t focused = pw::SurfacePixel(frame_.Surface(), edge.x, edge.y);
  other.SetFocus();
  const std::uint32_t unfocused = pw::SurfacePixel(frame_.Surface(), edge.x, edge.y);
  // The palette is shared by the whole process, so both pixels are read first and the default is
  // restored before they are compared.
  platform::graphics::SetDesktopPalette(nullptr);
  // The focused frame is black under high contrast, and the palette shows black as the theme's
  // text colour, which is white here.
  EXPECT_EQ(focused, 0xFFFFFFFFu);
  EXPECT_NE(unfocused, focused);
}

TEST_F(MenuEditorViewTest, InsertNeedsACurrentItemAndRemoveARemovableOne) {
  EXPECT_TRUE(view_.CanInsert());
  EXPECT_TRUE(view_.CanRemove());
  EXPECT_TRUE(view_.HasItems());
  SetCurrent("File_");
  EXPECT_TRUE(view_.CanInsert());
  EXPECT_FALSE(view_.CanRemove());
  Build("");
  view_.Attach(&model_, &listener_);
  view_.ViewState().Reset(kRootId, model_);
  EXPECT_FALSE(view_.HasItems());
  EXPECT_TRUE(view_.CanInsert());  // the top level's placeholder
  // Reset above found an item to insert before; setting the id directly is how the test gets a
  // view with no current item at all.
  view_.ViewState().currentId = kNoItem;
  EXPECT_FALSE(view_.CanInsert());
  view_.Insert();
  view_.Remove();
  // The log was last cleared by SetCurrent("File_"), so this also shows that attaching and
  // resetting the state fire no signal.
  EXPECT_TRUE(log_.empty());
}

}  // namespace

namespace {

namespace st = pw::accessible_state;

// Calls go through Accessibility() because the view inherits the interface privately.
TEST_F(MenuEditorViewTest, ReadersSeeTheShownItemsAsATreeWithTheCurrentOneSelected) {
  // "Recent" is current: the levels to it and its own are open.
  pw::AccessibleSource& source = *view_.Accessibility();
  EXPECT_EQ(source.AccessibleSelf().role, pw::AccessibleRole::TreeTable);
  std::vector<pw::AccessibleNode> nodes = source.AccessibleNodes();
  struct Case {
    const char* name;
    const char* parent;  // null: the top level
    int level;
    unsigned states;
  };
  // Open and Edit have no expandable state although each has a level with a placeholder: an item
  // counts as a branch when it has real children.
  const Case cases[] = {{"File", nullptr, 0, st::kExpandable | st::kExpanded},
                        {"Open", "File", 1, 0},
                        {"Recent", "File", 1, st::kExpandable | st::kExpanded | st::kSelected | st::kFocused},
                        {"One", "Recent", 2, 0},
                        {"Edit", nullptr, 0, 0}};
  // Captures `nodes` by reference, so after the list is fetched again it searches the new one.
  // Pointers it returned earlier are no longer valid then.
  auto find = [&](const std::string& name) -> const pw::AccessibleNode* {
    for (const pw::AccessibleNode& n : nodes) {
      if (n.name == name) return &n;
    }
    return nullptr;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pw::AccessibleNode* n = find(c.name);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->role, pw::AccessibleRole::TreeItem);
    EXPECT_EQ(n->level, c.level);
    EXPECT_EQ(n->states & (st::kExpandable | st::kExpanded | st::kSelected | st::kFocused), c.states);
    if (c.parent == nullptr) {
      EXPECT_EQ(n->parent, -1);
    } else {
      // `parent` is an index into the same list. It is checked first because a negative value cast
      // to size_t would index far beyond the end.
      ASSERT_GE(n->parent, 0);
      EXPECT_EQ(nodes[static_cast<std::size_t>(n->parent)].name, c.parent);
    }
    EXPECT_EQ(n->bounds, view_.Layout().Find(Id(c.name))->rect);
  }
  // Each shown level ends with its empty slot, read as the tree draws it.
  std::set<int> levels;
  std::size_t slots = 0;
  for (const pw::AccessibleNode& n : nodes) {
    levels.insert(n.parent);
    EXPECT_FALSE(n.name.empty());
    if (n.name == "type here") ++slots;
  }
  // The distinct parent indices stand for the shown levels: the top level with -1, File's and
  // Recent's make three, so three slots are expected.
  EXPECT_EQ(slots, levels.size());
  // The action makes an item current as a click does.
  EXPECT_TRUE(source.AccessibleActivate(find("Edit")->key));
  EXPECT_EQ(Current(), "Edit");
  EXPECT_EQ(log_, (Log{"selection"}));
  // The list is a snapshot, so the new selection shows only after fetching it again.
  nodes = source.AccessibleNodes();
  EXPECT_TRUE(find("Edit")->states & st::kSelected);
  // Its levels closed, "One" is no longer shown, so no longer listed.
  EXPECT_EQ(find("One"), nullptr);
  EXPECT_FALSE(source.AccessibleActivate(static_cast<std::uintptr_t>(Id("One"))));
}

}  // namespace
