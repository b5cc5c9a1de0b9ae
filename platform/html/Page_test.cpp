/*
 * Runs a Page against a fake host and checks layout, painting, notifications and event routing
 * without a window. The PageTest fixture owns the host and the page; a test loads markup, changes
 * elements, then reads boxes, the host's recorded calls or the pixels of a cairo image surface.
 * The pixel tests compare a changed page with a freshly built one or with a full repaint, so they
 * need no stored pictures. The routing tests attach handlers that write to one shared log, whose
 * order shows the path an event took.
 */
#include "platform/html/Page.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/fs/Files.h"
#include "platform/html/Markup.h"

namespace platform::html {
namespace {

// Ends in a slash, so file names are appended directly; the URIs expected in the notes are built
// the same way.
const std::string kFixtures = VELLIARD_SOURCE_DIR "/testdata/html/";

// A file that cannot be opened yields an empty string, which LoadHtml refuses, so a missing page
// fixture shows up as a failed load.
std::string ReadFixture(const std::string& name) {
  std::ifstream in(kFixtures + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A 16 x 16 green PNG, as a host would hand it over.
std::string GreenPng() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0, 1, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string png;
  // Cairo may deliver the PNG in several pieces, so the callback appends to the string. The lambda
  // captures nothing because it has to convert to a C function pointer; the string reaches it
  // through the closure argument.
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  cairo_surface_destroy(s);
  return png;
}

// Stands in for a native control and keeps the last value and placement it was given, so a test
// can compare them with the element's box.
struct FakeControl : EmbeddedControl {
  void Place(const Rect& b, bool v) override {
    box = b;
    visible = v;
    ++places;
  }
  void ValueChanged(const std::string& v) override { value = v; }
  std::string value;
  Rect box;
  bool visible = false;
  int places = 0;
};

class FakeHost : public PageHost {
 public:
  struct Note {
    unsigned code;
    std::string id;  // the element's id
    std::string uri;
    std::string behavior;
  };

  // Plays the host's part for each notification and then records it. Data and controls are handed
  // over by filling fields of the notification, so they must be set before this returns.
  long OnNotify(Notification& n) override {
    if (n.code == kLoadData) {
      // Takes the part after the last slash: "/nowhere/a.png" gives "a.png". Without a slash,
      // rfind returns npos, adding one wraps to 0, and the whole URI is the name.
      const std::string name = n.uri.substr(n.uri.rfind('/') + 1);
      // The count check keeps operator[] from adding an empty entry for an unknown name; such a
      // request goes back with its data field untouched.
      if (data.count(name) != 0) n.data = data[name];
      // Runs after the stored data is in place, so a hook sees it and may replace it.
      if (onLoadData) onLoadData(n);
    }
    if (n.code == kCreateControl) {
      auto c = std::make_shared<FakeControl>();
      // The map shares ownership with the page, so a test can still read a control after the page
      // has let go of it. A later control with the same id takes over the entry.
      controls[n.element->GetAttribute("id")] = c;
      n.control = c;
    }
    // Copies the strings, so a note remains readable after its element is gone. Notifications
    // without an element get an empty id.
    notes.push_back({n.code, n.element ? n.element->GetAttribute("id") : "", n.uri, n.behaviorName});
    if (n.code == kAttachBehavior && onAttach) onAttach(n);
    return 0;
  }
  void Invalidate(const Rect& area, bool) override {
    ++invalidations;
    invalid.push_back(area);
  }
  void SetCursor(const std::string& c) override { cursor = c; }
  void SetCapture(bool c) override { captured = c; }

  // Keeps order and duplicates; comparing the result with an exact list therefore also catches an
  // element that was asked for twice.
  std::vector<std::string> Ids(unsigned code) const {
    std::vector<std::string> out;
    for (const Note& n : notes) {
      if (n.code == code) out.push_back(n.id);
    }
    return out;
  }

  std::map<std::string, std::string> data;
  std::map<std::string, std::shared_ptr<FakeControl>> controls;
  std::vector<Note> notes;
  std::function<void(Notification&)> onAttach;
  std::function<void(Notification&)> onLoadData;
  int invalidations = 0;
  std::vector<Rect> invalid;  // the areas asked for, in order
  std::string cursor;
  bool captured = false;
};

// ARGB32 pixels are 32-bit values in native byte order with alpha on top, so the mask leaves
// 0xRRGGBB. The flush must come before the direct read, and the stride counts bytes, hence the row
// is found on a byte pointer before the cast.
std::uint32_t PixelAt(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
}

class PageTest : public ::testing::Test {
 protected:
  // The picture and the view size are set first because LoadHtml asks the host for data while it
  // runs, and the boxes the tests expect belong to a view 400 wide. The second argument is the
  // base against which the page's relative links are resolved.
  void Load() {
    host.data["picture.png"] = GreenPng();
    page.SetViewSize(400, 300);
    ASSERT_TRUE(page.LoadHtml(ReadFixture("page.html"), kFixtures + "page.html"));
  }
  ElementPtr ById(const std::string& id) { return page.ElementById(id); }

  // Declared before the page, which is constructed with a reference to it; members are destroyed
  // in reverse order, so the host also outlives the page.
  FakeHost host;
  Page page{host};
};

TEST_F(PageTest, FixturePageLaysOutAndPaintsHeadless) {
  Load();
  // Style sheet read from its file, picture handed over by the host.
  bool css = false;
  bool picture = false;
  // The flags accumulate over the notes, so the style sheet and the picture may arrive in either
  // order.
  for (const auto& n : host.notes) {
    css = css || (n.code == kDataLoaded && n.uri == kFixtures + "page.css");
    picture = picture || (n.code == kDataLoaded && n.uri == kFixtures + "picture.png");
  }
  EXPECT_TRUE(css);
  EXPECT_TRUE(picture);
  ASSERT_FALSE(host.notes.empty());
  // Completion has to be the last thing reported, after the data of the style sheet and the
  // picture.
  EXPECT_EQ(host.notes.back().code, unsigned{kDocumentComplete});

  EXPECT_EQ(ById("header")->BorderBox(), (Rect{0, 0, 400, 20}));
  // h-flow: cells side by side, wrapping at the grid's width.
  const Rect c0 = ById("c0")->BorderBox();
  const Rect c1 = ById("c1")->BorderBox();
  const Rect c2 = ById("c2")->BorderBox();
  EXPECT_EQ(c0.width, 30);
  EXPECT_EQ(c0.y, 22);
  EXPECT_EQ(c1.y, c0.y);
  // A step of 34 is the cell's width of 30 plus a gap of 4. The third cell no longer fits in the
  // row, so it must lie lower.
  EXPECT_EQ(c1.x, c0.x + 34);
  EXPECT_GT(c2.y, c0.y);
  EXPECT_EQ(ById("grid")->ComputedStyle("flow"), "h-flow");
  EXPECT_EQ(ById("cmd")->ComputedStyle("behavior"), "command");
  EXPECT_TRUE(ById("c0")->IsVisible());
  EXPECT_FALSE(ById("tip")->IsVisible());
  EXPECT_FALSE(ById("tipText")->IsVisible());

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300);
  cairo_t* cr = cairo_create(surface);
  page.Paint(cr, Rect{0, 0, 400, 300});
  cairo_destroy(cr);
  EXPECT_EQ(PixelAt(surface, 300, 10), 0xFF0000u);
  // Samples the middle of the 30 wide cell, away from its edges, where blending could change the
  // colour.
  EXPECT_EQ(PixelAt(surface, c1.x + 15, c1.y + 15), 0x0000FFu);
  const Rect pic = ById("picture")->BorderBox();
  EXPECT_EQ(pic.width, 16);
  EXPECT_EQ(PixelAt(surface, pic.x + 8, pic.y + 8), 0x00FF00u);
  const Rect bar = ById("progress")->ContentBox();
  EXPECT_EQ(bar.width, 100);
  EXPECT_NE(PixelAt(surface, bar.x + 20, bar.y + 5), 0xFFFFFFu);  // value 1 of 2: the left half
  // The surface was not filled beforehand and starts as transparent black, so white here must have
  // been drawn by the page.
  EXPECT_EQ(PixelAt(surface, bar.x + 80, bar.y + 5), 0xFFFFFFu);
  // Into a folder of its own: a fixed name in the shared temporary folder
  // may be another user's file or link.
  const platform::fs::TempFolder folder(platform::fs::TempRoot(), "velliard-page-");
  EXPECT_EQ(cairo_surface_write_to_png(surface, (folder.path() / "page.png").c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

TEST_F(PageTest, ControlsAndBehavioursAreAskedForOncePerElement) {
  Load();
  // The lists cover the whole history since loading, so equality with one id means exactly one
  // request for one element.
  EXPECT_EQ(host.Ids(kCreateControl), std::vector<std::string>{"box"});
  EXPECT_EQ(host.Ids(kControlCreated), std::vector<std::string>{"box"});
  EXPECT_EQ(host.Ids(kAttachBehavior), std::vector<std::string>{"cmd"});
  FakeControl& box = *host.controls["box"];
  EXPECT_TRUE(box.visible);
  EXPECT_EQ(box.box, ById("box")->ContentBox());

  ById("box")->SetValue("set by the program");
  EXPECT_EQ(box.value, "set by the program");
  // Setting the value goes to the control and leaves the attribute as the markup had it.
  EXPECT_EQ(ById("box")->GetAttribute("value"), "typed");

  ById("box")->SetStyle("display", "none");
  // Placement is passed on during layout, so the hidden state reaches the control here.
  page.Layout();
  EXPECT_FALSE(box.visible);

  // New elements from inner HTML get theirs; the old ones are not asked again.
  const ElementPtr buttons = ById("buttons");
  buttons->SetInnerHtml("<div id='b1' style='behavior: command'></div><div id='b2' style='behavior: tabs'>"
                        "<input id='edit' type='text'></div>");
  buttons->Update();
  // The earlier ids "cmd" and "box" still stand once at the front: the update asked for the new
  // elements and did not repeat the old ones.
  EXPECT_EQ(host.Ids(kAttachBehavior), (std::vector<std::string>{"cmd", "b1", "b2"}));
  EXPECT_EQ(host.Ids(kCreateControl), (std::vector<std::string>{"box", "edit"}));
  // A different width calls for a new layout, which must not attach the behaviours again; the
  // count stays at three.
  page.SetViewSize(500, 300);
  page.Layout();
  EXPECT_EQ(host.Ids(kAttachBehavior).size(), 3u);

  // Replacing them destroys the control of the old text box.
  FakeControl& edit = *host.controls["edit"];
  buttons->SetInnerText("none");
  page.Layout();
  EXPECT_EQ(host.Ids(kDestroyControl), std::vector<std::string>{"edit"});
  EXPECT_FALSE(edit.visible);
}

TEST_F(PageTest, AttributeChangesRestyleThePage) {
  page.SetViewSize(200, 100);
  ASSERT_TRUE(page.LoadHtml("<style>#a { width: 10px; height: 5px; } #a[wide] { width: 50px; }"
                            "#a:current { height: 9px; }</style><div id='a'></div>",
                            "/nowhere/page.html"));
  const ElementPtr a = page.ElementById("a");
  EXPECT_EQ(a->BorderBox().width, 10);
  a->SetAttribute("wide", "");
  // No Layout call comes before this: reading a box has to bring the pending restyle in first.
  EXPECT_EQ(a->BorderBox().width, 50);
  a->SetState(kStateCurrent);
  EXPECT_EQ(a->BorderBox().height, 9);
  a->RemoveAttribute("wide");
  // The second argument names the states to clear, the first those to set.
  a->SetState(0, kStateCurrent);
  // Back to the start: 10 by 5 from the plain rule, at 8, 8 because the markup leaves the body its
  // default margin.
  EXPECT_EQ(a->BorderBox(), (Rect{8, 8, 10, 5}));
}

// What the page draws, pixel by pixel.
// The pixels of an image surface, row by row; the surface is destroyed.
std::vector<std::uint32_t> TakePixels(cairo_surface_t* surface, int width, int height) {
  cairo_surface_flush(surface);
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    // Copies width pixels per row and not the full stride, so padding at the end of a row cannot
    // enter a comparison.
    pixels.insert(pixels.end(), reinterpret_cast<const std::uint32_t*>(row),
                  reinterpret_cast<const std::uint32_t*>(row) + width);
  }
  cairo_surface_destroy(surface);
  return pixels;
}

// Fills with white before painting, so areas the page leaves unpainted compare equal. Changes made
// since the last paint are brought in by Paint itself; the callers do not lay out first.
std::vector<std::uint32_t> Snapshot(Page& page, int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  page.Paint(cr, Rect{0, 0, width, height});
  cairo_destroy(cr);
  return TakePixels(surface, width, height);
}

// Attributes, inline styles, states and texts change in the document litehtml
// already has, unless it keeps what it read when the document was made; the
// page then looks as a page made anew from the same tree.
TEST_F(PageTest, AttributeStateAndTextChangesKeepTheDocumentAndDrawAsANewOne) {
  // The rules pair up with the cases below: an attribute on the element itself, one that reaches
  // descendants, one that reaches later siblings through + and ~, and states. The last line of
  // rules gives the table cell and the language attribute a visible effect, without which those
  // cases would draw the same as before.
  const std::string markup =
      "<style>body { margin: 4px; font-size: 12px; } .bar div { display: inline-block; padding: 2px; }"
      "#a[wide] { width: 80px; } #a[disabled] { color: #c00000; } .box[on] span { background-color: #00c000; }"
      "#a[on] + #b { border: 3px solid #0000c0; } #a.mark ~ #c { font-weight: bold; }"
      "#b:focus { background-color: #f0f000; } #c:current { padding-left: 20px; }"
      "td[hot], #title[lang] { color: #c00000; }</style>"
      "<div><div class='bar'><div id='a'>Alpha</div><div id='b'>Beta</div><div id='c'>Gamma</div></div>"
      "<div class='box' id='box'><span>inside</span> after</div><div id='title'>Title</div></div>"
      "<table><tr><td id='cell'>cell</td></tr></table><pre id='pre'>pre</pre>";
  struct Case {
    const char* what;
    std::function<void(Page&)> change;
    // Whether the change is expected to need a second document; otherwise the first one is
    // restyled in place.
    bool newDocument;
  };
  const Case cases[] = {
      {"own attribute", [](Page& p) { p.ElementById("a")->SetAttribute("wide", ""); }, false},
      {"attribute and its removal",
       [](Page& p) {
         // Sets two attributes and takes one back before anything is painted, so only the colour
         // of [disabled] may remain and no trace of the 80px width.
         p.ElementById("a")->SetAttribute("disabled", "");
         p.ElementById("a")->SetAttribute("wide", "");
         p.ElementById("a")->RemoveAttribute("wide");
       },
       false},
      {"descendants", [](Page& p) { p.ElementById("box")->SetAttribute("on", "1"); }, false},
      {"later siblings",
       [](Page& p) {
         p.ElementById("a")->SetAttribute("on", "");
         p.ElementById("a")->SetAttribute("class", "mark");
       },
       false},
      {"inline style", [](Page& p) { p.ElementById("b")->SetStyle("margin-left", "30px"); }, false},
      {"states",
       [](Page& p) {
         p.ElementById("b")->SetState(kStateFocus);
         p.ElementById("c")->SetState(kStateCurrent);
       },
       false},
      {"text",
       [](Page& p) {
         // The two blanks in a row must come out as they do when the parser reads the same text
         // from markup.
         p.ElementById("title")->SetInnerText("A much longer title  that wraps and wraps and wraps");
         p.ElementById("b")->SetInnerText("B");
       },
       false},
      // Hints read from attributes, table parts, text the parser reads by
      // its own rules, values it would read back otherwise.
      {"hint", [](Page& p) { p.ElementById("title")->SetAttribute("align", "right"); }, true},
      {"table cell", [](Page& p) { p.ElementById("cell")->SetAttribute("hot", ""); }, true},
      {"preformatted text", [](Page& p) { p.ElementById("pre")->SetInnerText("\nline"); }, true},
      {"value beyond ASCII", [](Page& p) { p.ElementById("title")->SetAttribute("lang", "caf\xc3\xa9"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost changedHost;
    Page changed(changedHost);
    changed.SetViewSize(240, 200);
    ASSERT_TRUE(changed.LoadHtml(markup, "/nowhere/page.html"));
    const std::vector<std::uint32_t> before = Snapshot(changed, 240, 200);
    c.change(changed);
    const std::vector<std::uint32_t> drawn = Snapshot(changed, 240, 200);
    // Guards the comparison below: a change that draws nothing new would pass it without testing
    // anything.
    EXPECT_FALSE(drawn == before);
    // Loading makes the first document, so 1 means it was kept through the change and 2 means it
    // was built once more.
    EXPECT_EQ(changed.DocumentsMade(), c.newDocument ? 2u : 1u);

    // The same tree and states, laid out from a new document.
    std::string html;
    // Writes the changed tree back to markup. That carries attributes and text but not element
    // states, which are therefore copied by hand below.
    Markup::Write(*changed.Root(), true, html);
    FakeHost freshHost;
    Page fresh(freshHost);
    fresh.SetViewSize(240, 200);
    ASSERT_TRUE(fresh.LoadHtml(html, "/nowhere/page.html"));
    for (const char* id : {"a", "b", "c"}) fresh.ElementById(id)->SetState(changed.ElementById(id)->State());
    // Adding a text node forces a new document at the next paint, one made when the copied states
    // are already set. Otherwise the fresh page would itself have been restyled in place, and the
    // comparison would test that path against itself.
    fresh.Root()->Append(Element::CreateText(""));
    // Read before the snapshot, since painting is what makes the new document; the last check
    // confirms that it happened exactly once.
    const unsigned made = fresh.DocumentsMade();
    EXPECT_TRUE(drawn == Snapshot(fresh, 240, 200));
    EXPECT_EQ(fresh.DocumentsMade(), made + 1);
  }
}

// The comparisons are strict, so rectangles that merely touch do not overlap: with x 0 and width
// 10 against x 10, the test 10 < 10 fails.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// A change asks for the area of what it changed and of the boxes it moved,
// not for the whole view: what is painted there, over what was there,
// equals a repaint of the whole view.
TEST_F(PageTest, RestylesRepaintOnlyWhatTheyChangedOrMoved) {
  constexpr int kWidth = 240, kHeight = 160;
  // The 60px margin keeps the far block well clear of the row, so an area asked for around the row
  // cannot reach it by accident. Only [tall] changes the row's height and so pushes that block
  // down.
  const std::string markup =
      "<style>body { margin: 4px; font-size: 12px; } .b { display: inline-block; padding: 2px 6px; margin: 3px;"
      " border: 1px solid #4a7fb0; background-color: #ffffff; }"
      ".b[disabled] { color: #a3adb8; border-color: #c7cfd7; background-color: #eef1f4; cursor: default; }"
      ".b:current { background-color: #dfe7ef; } .b[wide] { padding-left: 30px; } #far { margin-top: 60px; }"
      ".row[dim] span { color: #c00000; } .row[tall] { height: 40px; }</style>"
      "<div class='row' id='row'><div class='b' id='a'>Cut</div><div class='b' id='b'>Copy <i>it</i></div>"
      "<span>and</span></div><div id='far'>Far below</div>";
  struct Case {
    const char* what;
    std::function<void(Page&)> change;
    bool movesFar;  // the block below the row
  };
  const Case cases[] = {
      {"attribute to colours", [](Page& p) { p.ElementById("a")->SetAttribute("disabled", ""); }, false},
      {"state to colour", [](Page& p) { p.ElementById("b")->SetState(kStateCurrent); }, false},
      {"colours of descendants", [](Page& p) { p.ElementById("row")->SetAttribute("dim", ""); }, false},
      {"two elements", [](Page& p) {
         // Both changes are made before a paint, so the areas asked for have to cover both
         // elements.
         p.ElementById("a")->SetAttribute("disabled", "");
         p.ElementById("b")->SetAttribute("disabled", "");
       }, false},
      // Boxes along the row move; the block below stays.
      {"padding", [](Page& p) { p.ElementById("a")->SetAttribute("wide", ""); }, false},
      {"inline style", [](Page& p) { p.ElementById("b")->SetStyle("margin-left", "20px"); }, false},
      {"text", [](Page& p) { p.ElementById("a")->SetInnerText("Cut it"); }, false},
      {"shorter text", [](Page& p) { p.ElementById("a")->SetInnerText("C"); }, false},
      {"height", [](Page& p) { p.ElementById("row")->SetAttribute("tall", ""); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost pageHost;
    Page page(pageHost);
    page.SetViewSize(kWidth, kHeight);
    ASSERT_TRUE(page.LoadHtml(markup, "/nowhere/page.html"));
    // The block's place before the change. When it moves, this old place has to be asked for too,
    // so that it gets cleared.
    const Rect far = page.ElementById("far")->BorderBox();

    // What was on screen, then only the areas asked for painted again, as
    // a window paints: cleared, then drawn. Painting may ask for more.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    page.Paint(cr, Rect{0, 0, kWidth, kHeight});
    // Drops what loading and the first paint asked for, so what is collected from here on comes
    // from the change.
    pageHost.invalid.clear();
    c.change(page);
    std::vector<Rect> asked;
    // Each round paints the areas gathered so far, and painting may add new ones. The limit of
    // four ends the loop even if they keep coming; areas still unpainted then show up as stale
    // pixels.
    for (int round = 0; round < 4 && !pageHost.invalid.empty(); ++round) {
      // Paint calls back into Invalidate, which appends to the host's list, so the loop has to
      // walk a list of its own. The clear after the move gives the host's list a known empty
      // state.
      const std::vector<Rect> areas = std::move(pageHost.invalid);
      pageHost.invalid.clear();
      for (const Rect& area : areas) {
        asked.push_back(area);
        cairo_rectangle(cr, area.x, area.y, area.width, area.height);
        // Fills with the white set before the first paint, so this relies on Paint handing the
        // context back with its source unchanged.
        cairo_fill(cr);
        page.Paint(cr, area);
      }
    }
    cairo_destroy(cr);
    const std::vector<std::uint32_t> painted = TakePixels(surface, kWidth, kHeight);

    // Edges drawn through a clip may blend a shade apart; anything left
    // over from before is far more.
    const std::vector<std::uint32_t> full = Snapshot(page, kWidth, kHeight);
    int stale = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
      // Compares blue, green and red in turn and leaves alpha out. Leftover #eef1f4 where white
      // belongs differs by 11 in blue, above the limit of 8, so the pixel counts as stale; the
      // break counts it once.
      for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((full[i] >> shift) & 0xFF), b = static_cast<int>((painted[i] >> shift) & 0xFF);
        if (std::abs(a - b) > 8) {
          ++stale;
          break;
        }
      }
    }
    EXPECT_EQ(stale, 0);
    // None of these changes may be handled by building a new document, which would hide whether
    // the areas were worked out properly.
    EXPECT_EQ(page.DocumentsMade(), 1u);
    // An empty list would satisfy the next check whenever the far block is expected to stay, so it
    // is ruled out first.
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(std::any_of(asked.begin(), asked.end(), [&](const Rect& r) { return Overlap(r, far); }), c.movesFar);
  }
}

TEST_F(PageTest, LineBreaksEndTheLineAndASecondOneLeavesAnEmptyLine) {
  page.SetViewSize(300, 200);
  ASSERT_TRUE(page.LoadHtml("<body style='margin:0; font-size:12px; line-height:16px'>"
                            "<div id='one'><span id='a'>first</span><br /><span id='b'>second</span></div>"
                            "<div id='two'><span id='c'>third</span><br /><br /><span id='d'>fourth</span></div>"
                            "</body>",
                            "/nowhere/page.html"));
  const Rect a = ById("a")->BorderBox(), b = ById("b")->BorderBox();
  const Rect c = ById("c")->BorderBox(), d = ById("d")->BorderBox();
  EXPECT_EQ(b.x, a.x);
  // One break puts the second text on the next 16px line, so the block has two lines and is 32
  // high.
  EXPECT_EQ(b.y - a.y, 16);
  EXPECT_EQ(d.x, c.x);
  // The first break ends the line and the second leaves an empty one, so the text lands two lines
  // down: 2 x 16 = 32. Three lines make the block 48 high.
  EXPECT_EQ(d.y - c.y, 32);
  EXPECT_EQ(ById("one")->BorderBox().height, 32);
  EXPECT_EQ(ById("two")->BorderBox().height, 48);
}

TEST_F(PageTest, BrokenAndDeepPagesDoNotFail) {
  // Empty input is refused and leaves the page without a root.
  EXPECT_FALSE(page.LoadHtml("", "x.html"));
  EXPECT_FALSE(page.Root());
  std::string deep;
  // At this depth, code that recursed once per element would need 100000 nested calls. Loading,
  // painting and hit testing all have to get through it.
  for (int i = 0; i < 100000; ++i) deep += "<div style='padding-left: 1px'>";
  ASSERT_TRUE(page.LoadHtml(deep + "deep text", "/nowhere/deep.html"));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
  cairo_t* cr = cairo_create(surface);
  page.Paint(cr, Rect{0, 0, 100, 100});
  page.MouseMove(Point{50, 10}, 0, 0);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  // Loads over the deep page. The host has no data for the picture or the style sheet, and the
  // tags are left open, yet the load must succeed and give a box with some height.
  EXPECT_TRUE(page.LoadHtml("<div><p>unclosed <b>bold<img src='missing.png'><link rel=stylesheet href='none.css'>",
                            "/nowhere/broken.html"));
  EXPECT_GT(page.DocumentBox().height, 0);
}

TEST_F(PageTest, AHostChangingThePageWhileItIsBuiltIsSafe) {
  page.SetViewSize(200, 100);
  // Called from inside LoadHtml, when the page asks for a picture. The hook replaces the contents
  // of the list, including the image the request was made for, and checks that a nested LoadHtml
  // is refused.
  host.onLoadData = [&](Notification&) {
    if (ElementPtr list = page.ElementById("list")) list->SetInnerHtml("<p id='new'>new</p>");
    EXPECT_FALSE(page.LoadHtml("<p>other page</p>", "/nowhere/other.html"));
  };
  ASSERT_TRUE(page.LoadHtml("<div id='list'><img src='a.png'><b>old</b></div>", "/nowhere/page.html"));
  // Removed once the load is over, because its expectation of a refused load holds only while a
  // page is being built.
  host.onLoadData = nullptr;
  // Shows that the hook did find the list and that its replacement survived the rest of the load.
  EXPECT_TRUE(page.ElementById("new"));
  EXPECT_TRUE(page.ElementById("new")->IsVisible());
}

TEST_F(PageTest, ElementsAreFoundByTheirCurrentId) {
  ASSERT_TRUE(page.LoadHtml("<div id='a'>1</div><div id='a'>2</div><div id='b'><i id='c'></i></div>", "/x.html"));
  // With a duplicate id, the first element in the page wins. Once that one is renamed, the second
  // must be found under the same id.
  EXPECT_EQ(page.ElementById("a")->InnerText(), "1");
  page.ElementById("a")->SetAttribute("id", "z");
  EXPECT_EQ(page.ElementById("a")->InnerText(), "2");
  EXPECT_EQ(page.ElementById("z")->InnerText(), "1");
  // Holding the pointer keeps the element alive after its parent's contents are replaced, so that
  // it can be renamed while off the page.
  const ElementPtr c = page.ElementById("c");
  page.ElementById("b")->SetInnerHtml("<u id='d'></u>");
  EXPECT_FALSE(page.ElementById("c"));
  EXPECT_TRUE(page.ElementById("d"));
  c->SetAttribute("id", "e");  // no longer on the page
  EXPECT_FALSE(page.ElementById("e"));
  page.ElementById("z")->RemoveAttribute("id");
  EXPECT_FALSE(page.ElementById("z"));
}

TEST_F(PageTest, ScrollIntoViewBringsAnElementIntoTheView) {
  page.SetViewSize(200, 100);
  ASSERT_TRUE(page.LoadHtml("<body style='margin:0'><div style='height: 2000px'></div><div id='end' "
                            "style='height: 20px'></div><div style='height: 500px'></div></body>",
                            "/nowhere/tall.html"));
  page.ElementById("end")->ScrollIntoView();
  // Scrolls just far enough for the element's lower edge to meet the bottom of the view: 2000 + 20
  // - 100 = 1920. The 500px block behind it lets the view go further, so the end of the page does
  // not decide the result.
  EXPECT_EQ(page.View().y, 2000 + 20 - 100);
}

// ---- Routing ---------------------------------------------------------------

struct Recorder : ElementHandler {
  Recorder(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
  // Writes one line per call: name, phase, group and command without the sinking bit, as in "inner
  // sink 2.1". Several recorders share one log, so the order between elements can be checked.
  bool HandleElementEvent(const ElementPtr&, unsigned group, EventParams& p) override {
    log.push_back(name + (group == kInitialization ? " init" : (p.cmd & kSinking) ? " sink" : " bubble") + ' ' +
                  std::to_string(group) + '.' + std::to_string(p.cmd & ~kSinking));
    // Compares the command with its sinking bit still in place, so stopAt selects one phase. The
    // default, with all bits set, matches no command sent here.
    return p.cmd == stopAt;
  }
  std::string name;
  std::vector<std::string>& log;
  unsigned stopAt = ~0u;
};

TEST_F(PageTest, EventsSinkThenBubbleAndStopWhereHandled) {
  page.SetViewSize(200, 100);
  ASSERT_TRUE(page.LoadHtml("<body style='margin:0'><div id='outer' style='height:50px'>"
                            "<div id='inner' style='height:20px'>x</div></div></body>",
                            "/nowhere/page.html"));
  std::vector<std::string> log;
  auto outer = std::make_shared<Recorder>("outer", log);
  auto inner = std::make_shared<Recorder>("inner", log);
  page.ElementById("outer")->AttachHandler(outer, kMouseEvents | kKeyEvents);
  page.ElementById("inner")->AttachHandler(inner, kKeyEvents);
  page.ElementById("inner")->AttachHandler(inner, kKeyEvents);  // once only
  // Attaching reports to the handler at once, before any event. The second attach of the same
  // handler leaves no entry.
  EXPECT_EQ(log, (std::vector<std::string>{"outer init 0.1", "inner init 0.1"}));

  log.clear();
  page.SetFocus(page.ElementById("inner"));
  page.KeyDown(kVkReturn, 0);
  // The key goes down from the outer element to the focused one and then back up, passing each
  // handler twice.
  EXPECT_EQ(log, (std::vector<std::string>{"outer sink 2.0", "inner sink 2.0", "inner bubble 2.0",
                                           "outer bubble 2.0"}));

  log.clear();
  // The inner handler claims the release on the way down, so neither element sees it bubble.
  inner->stopAt = kKeyUp | kSinking;
  page.KeyUp(kVkReturn, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"outer sink 2.1", "inner sink 2.1"}));

  // The inner element did not ask for mouse events.
  page.MouseMove(Point{5, 5}, 0, 0);
  log.clear();
  page.MouseDown(Point{5, 5}, kMainButton, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"outer sink 1.4", "outer bubble 1.4"}));

  // Leaving the page detaches.
  log.clear();
  // The outer element stays on the page and keeps its handler; the inner one is removed with the
  // old contents and is told so.
  page.ElementById("outer")->SetInnerText("gone");
  EXPECT_EQ(log, (std::vector<std::string>{"inner init 0.0"}));
}

TEST_F(PageTest, PointerEntersLeavesAndIsCaptured) {
  page.SetViewSize(200, 100);
  ASSERT_TRUE(page.LoadHtml("<body style='margin:0'><div id='a' style='height:30px; cursor: pointer'></div>"
                            "<div id='b' style='height:30px'></div></body>",
                            "/nowhere/page.html"));
  std::vector<std::string> log;
  auto a = std::make_shared<Recorder>("a", log);
  auto b = std::make_shared<Recorder>("b", log);
  const ElementPtr ea = page.ElementById("a");
  ea->AttachHandler(a, kMouseEvents);
  page.ElementById("b")->AttachHandler(b, kMouseEvents);
  // Drops the entries written by attaching.
  log.clear();
  page.MouseMove(Point{5, 5}, 0, 0);
  EXPECT_TRUE(ea->State() & kStateHover);
  EXPECT_EQ(host.cursor, "pointer");
  page.MouseMove(Point{5, 40}, 0, 0);
  EXPECT_FALSE(ea->State() & kStateHover);
  // Entering (1.0) and leaving (1.1) come without a sinking pass, while the move itself (1.2)
  // sinks and bubbles. On the second move the old element is left before the new one is entered.
  EXPECT_EQ(log, (std::vector<std::string>{"a bubble 1.0", "a sink 1.2", "a bubble 1.2", "a bubble 1.1",
                                           "b bubble 1.0", "b sink 1.2", "b bubble 1.2"}));

  // Captured: the pointer's events reach the captured element wherever it is.
  page.SetCapture(ea);
  EXPECT_TRUE(host.captured);
  log.clear();
  // This point lies over the second element, whose box runs from 30 to 60, yet the release goes to
  // the captured one.
  page.MouseUp(Point{5, 40}, kMainButton, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"a sink 1.3", "a bubble 1.3"}));
  page.ReleaseCapture();
  EXPECT_FALSE(host.captured);
}

TEST_F(PageTest, DisabledElementsTakeNoPressesClicksOrKeys) {
  page.SetViewSize(200, 200);
  ASSERT_TRUE(page.LoadHtml("<body style='margin:0'>"
                            "<div id='plain' tabindex='0' style='height:20px'>p</div>"
                            "<div id='off' tabindex='0' disabled style='height:20px'>o</div>"
                            "<div id='box' disabled><div id='inner' tabindex='0' style='height:20px'>i</div></div>"
                            "<div id='after' tabindex='0' style='height:20px'>a</div></body>",
                            "/nowhere/page.html"));
  std::vector<std::string> log;
  // Listens on the body, which is above the elements under test, so an event that is delivered to
  // one of them is logged once sinking and once bubbling.
  auto body = std::make_shared<Recorder>("body", log);
  page.SelectFirst(page.Root(), "body")->AttachHandler(body, kMouseEvents | kKeyEvents);
  // Presses, releases, double clicks and moves, and keys; not entering and
  // leaving, which follow the pointer wherever it is.
  auto taken = [&log] {
    int n = 0;
    for (const std::string& line : log) {
      // Adds 1 for a line that holds neither " 1.0" (enter) nor " 1.1" (leave). Key lines start
      // their numbers with 2 and so are counted.
      n += line.find(" 1.0") == std::string::npos && line.find(" 1.1") == std::string::npos;
    }
    return n;
  };
  struct Case {
    const char* id;
    bool enabled;
  };
  // The third element has no disabled attribute of its own; it has to be treated as disabled
  // because its parent is.
  for (const Case& c : {Case{"plain", true}, Case{"off", false}, Case{"inner", false}, Case{"after", true}}) {
    SCOPED_TRACE(c.id);
    const ElementPtr e = page.ElementById(c.id);
    const Rect box = e->BorderBox();
    const Point at{box.x + 5, box.y + 5};
    page.SetFocus(nullptr);
    // The first move brings the pointer in, and hover is expected on disabled elements too. The
    // repeated move after the clear then stands for a plain move.
    page.MouseMove(at, 0, 0);
    EXPECT_TRUE(e->State() & kStateHover);
    log.clear();
    page.MouseMove(at, 0, 0);
    page.MouseDown(at, kMainButton, 0);
    page.MouseUp(at, kMainButton, 0);
    page.MouseDoubleClick(at, kMainButton, 0);
    // Four calls, each seen sinking and bubbling, make 8. A disabled element lets none through to
    // the body either.
    EXPECT_EQ(taken(), c.enabled ? 8 : 0);
    // The press is what moves the focus: it was cleared above, and a disabled element must leave
    // it empty.
    EXPECT_EQ(page.Focus(), c.enabled ? e : nullptr);

    page.SetFocus(e);
    log.clear();
    page.KeyDown(kVkReturn, 0);
    page.Char('x', 0);
    // Two key calls, each seen twice, make 4. The focus is requested explicitly first, so this
    // does not depend on the press.
    EXPECT_EQ(taken(), c.enabled ? 4 : 0);
  }

  // An element disabled while it holds the capture gets no release, and
  // the capture ends.
  const ElementPtr plain = page.ElementById("plain");
  page.SetCapture(plain);
  plain->SetAttribute("disabled", "");
  log.clear();
  // At y 50 the pointer is over the third row, outside the captured element, so the release would
  // reach that element only through the capture.
  page.MouseUp(Point{5, 50}, kMainButton, 0);
  EXPECT_EQ(taken(), 0);
  EXPECT_EQ(page.Capture(), nullptr);
  EXPECT_FALSE(host.captured);
}

}  // namespace
}  // namespace platform::html
