// The page engine: one HTML page with its elements, layout, painting and
// event routing. Our element tree is the source of truth; layout and painting
// are done by litehtml on a document rebuilt from that tree whenever its
// structure changed (never per query); a changed attribute or state restyles
// the document in place. The engine has no window: its host feeds it
// input in view coordinates, has it paint into a cairo context and answers
// its notifications.
//
// GUI thread only. Exceptions thrown by the host or by handlers propagate
// out of the entry point that caused them, except where the engine is called
// back by litehtml, where they are caught.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/html/Element.h"
#include "platform/html/Events.h"
#include "platform/html/PageHost.h"

typedef struct _cairo cairo_t;

namespace litehtml {
class html_tag;
}

namespace platform::html {

class Container;

class Page {
 public:
  explicit Page(PageHost& host);
  ~Page();
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  PageHost& Host() const { return host_; }

  // Replaces the page by `bytes`, addresses resolved against `baseUrl`.
  // Style sheets and images are requested from the host first (load data)
  // and otherwise read from their files. False, and an empty page, when
  // nothing can be made of the bytes. Ends with the document-complete
  // notification.
  bool LoadHtml(std::string_view bytes, const std::string& baseUrl);
  const std::string& Url() const { return url_; }
  std::string CombineUrl(const std::string& relative) const;

  // The html element; null when no page is loaded.
  ElementPtr Root() const { return root_; }
  ElementPtr ElementById(const std::string& id) const;

  // Matches below `root` (not `root` itself), in document order. `each`
  // answers true to stop the walk.
  void Select(const ElementPtr& root, std::string_view selector,
              const std::function<bool(const ElementPtr&)>& each) const;
  std::vector<ElementPtr> SelectAll(const ElementPtr& root, std::string_view selector) const;
  ElementPtr SelectFirst(const ElementPtr& root, std::string_view selector) const;
  ElementPtr SelectFirstEnabledVisible(const ElementPtr& root, std::string_view selector);

  // The view: its size, and which part of the page it shows.
  void SetViewSize(int width, int height);
  Rect View() const { return {scroll_.x, scroll_.y, viewWidth_, viewHeight_}; }
  void ScrollTo(Point position);
  // The laid-out page's size.
  Rect DocumentBox();
  // How many documents litehtml has been given to lay out, for tests: a
  // new one follows a change of the tree, not of an attribute or a text.
  unsigned DocumentsMade() const { return documentsMade_; }
  // Brings the layout up to date: rebuilds after changes, attaches
  // behaviours, asks for controls and places them.
  void Layout();
  // Paints the part `area` (view coordinates) of the view.
  void Paint(cairo_t* cr, const Rect& area);

  // Pointer input in view coordinates. True when a handler took the event.
  bool MouseMove(Point at, unsigned buttons, unsigned modifiers);
  bool MouseDown(Point at, unsigned button, unsigned modifiers);
  bool MouseUp(Point at, unsigned button, unsigned modifiers);
  bool MouseDoubleClick(Point at, unsigned button, unsigned modifiers);
  // The pointer left the view.
  void MouseLeave();
  ElementPtr HoverElement() const { return hover_; }

  // Key input, delivered to the focus element (or the body).
  bool KeyDown(unsigned virtualKey, unsigned modifiers);
  bool KeyUp(unsigned virtualKey, unsigned modifiers);
  bool Char(char32_t character, unsigned modifiers);

  void SetFocus(const ElementPtr& element);
  ElementPtr Focus() const { return focus_; }
  void SetCapture(const ElementPtr& element);
  void ReleaseCapture();
  ElementPtr Capture() const { return capture_; }

  // Behaviour events: sent at once (answering whether a handler took it) or
  // posted and delivered once the current input has been handled.
  bool SendEvent(const ElementPtr& target, unsigned cmd, const ElementPtr& source);
  void PostEvent(const ElementPtr& target, unsigned cmd, const ElementPtr& source);
  // Calls a method of the element's own handlers; false when none took it.
  bool CallMethod(const ElementPtr& element, MethodParams& params);
  // Replaces the content of `element` by the HTML at `url`; false when there
  // is no such data.
  bool LoadInto(const ElementPtr& element, const std::string& url);

 private:
  friend class Element;
  friend class Container;

  struct Layer;

  // Services of Element.
  void ElementChanged();
  void IdsChanged() { idsDirty_ = true; }
  void ElementRepaint(const Element& element);
  // An attribute, inline style or state of `element` changed.
  void ElementRestyled(Element& element);
  // The text that is all `element` holds changed.
  void ElementTextChanged(Element& element);
  void Adopt(const ElementPtr& subtree);
  void Release(const ElementPtr& subtree);
  std::string ComputedStyleOf(const Element& element, const std::string& name);
  std::string RenderedTextOf(const Element& element);
  bool IsVisibleElement(const Element& element);
  Rect BoxOf(const Element& element, bool border);
  static Rect InlineBox(const void* rendered);
  void ScrollIntoView(const Element& element);
  void UpdateElement(const Element& element, bool now);

  // Services of Container.
  // `scale`, when given, receives the picture density the host named.
  std::string LoadData(const std::string& url, bool* found, int* scale = nullptr);

  void Clear();
  void Rebuild();
  bool Restyle();
  void DropRestyles();
  bool MirrorAttributes(const Element& element, litehtml::html_tag& tag);
  bool MirrorText(const Element& element, litehtml::html_tag& tag);
  void Render();
  void PlaceControls();
  void RunPendingCallbacks();
  void InvalidateAll(bool now = false);
  Element* ElementOf(const void* rendered) const;
  ElementPtr HitTest(Point view);
  void UpdateHover(Point view, unsigned buttons, unsigned modifiers);
  bool Route(const ElementPtr& target, unsigned group, EventParams& params);
  bool Deliver(const ElementPtr& element, unsigned group, EventParams& params);
  bool Mouse(unsigned cmd, Point at, unsigned buttons, unsigned modifiers);
  bool Key(unsigned cmd, unsigned code, unsigned modifiers);
  void DeliverPosted();
  void PaintControls(cairo_t* cr);

  PageHost& host_;
  std::unique_ptr<Layer> layer_;
  std::unique_ptr<Container> container_;
  std::string url_;
  ElementPtr root_;
  // The tree changed: the next layout makes a new document.
  bool dirty_ = false;
  // Elements whose attributes or states changed since the last layout,
  // each once; the document takes them in without being made anew.
  std::vector<ElementPtr> restyle_;
  unsigned documentsMade_ = 0;
  bool renderDirty_ = false;
  bool inLayout_ = false;
  int viewWidth_ = 800;
  int viewHeight_ = 600;
  Point scroll_;
  bool pointerInside_ = false;
  Point pointer_;
  ElementPtr hover_;
  ElementPtr focus_;
  ElementPtr capture_;
  // Elements by id, the first in document order for each; rebuilt after
  // the tree or an id changed.
  mutable std::unordered_map<std::string, Element*> ids_;
  mutable bool idsDirty_ = true;
  std::vector<ElementPtr> controlled_;
  std::vector<ElementPtr> pendingChecks_;
  std::deque<BehaviorEventParams> posted_;
  int dispatchDepth_ = 0;
};

}  // namespace platform::html
