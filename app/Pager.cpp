/*
 * Keeps a current page and a page count and shows them in a small HTML page of its own. Button
 * commands and keys both come to Go, which works out the target page and hands it to GoTo; there
 * the number is stored, the shown page is brought up to date and the signal fires. SetPage takes
 * the same way, while SetPageCount changes the numbers silently. Changes of number touch only
 * elements of the loaded page; Refresh builds and loads it anew.
 */
#include "app/Pager.h"

#include <boost/format.hpp>
#include <utility>

#include "platform/window/Keys.h"

namespace win = platform::window;

Pager::Pager() = default;

// Destroyed here because by the time a base destructor runs, the signal, the strings and this
// class's overrides are gone.
Pager::~Pager() { Destroy(); }

bool Pager::Create(std::uint32_t style, const win::Rect& rect, win::Window* parent, int id) {
  if (!CHTMLayoutCtrl::Create(style, rect, parent, id)) return false;
  // Takes up a style and base folder set before this call; set later, they show only after another
  // Refresh.
  Refresh();
  return true;
}

std::string Pager::BuildPage() const {
  const std::string body =
      (boost::format("<div id='pager'><div id='first' style='behavior: command;'></div>"
                     "<div id='previous' style='behavior: command;'></div>"
                     "<div id='display'><span id='page'>%1%</span> of <span id='pagecount'>%2%</span></div>"
                     "<div id='next' style='behavior: command;'></div>"
                     "<div id='last' style='behavior: command;'></div></div>") %
       page_ % count_)
          .str();
  // The style text is an argument, never a format: it may hold '%'.
  return (boost::format("<html><head><style type='text/css'>%1%</style></head><body>%2%</body></html>") % style_ %
          body)
      .str();
}

void Pager::Refresh() {
  LoadHtml(BuildPage(), baseFolder_);
  // BuildPage writes the numbers but no disabled attributes, so each load needs this call, or all
  // four buttons would look enabled.
  UpdateControls();
}

void Pager::SetPageCount(int count) {
  if (count < 0) count = 0;
  if (count == count_) return;
  count_ = count;
  // From page 3 of 3, a count of 2 gives page 2 and a count of 0 gives page 0; a later count of 3
  // then lifts 0 to page 1.
  if (page_ > count_) page_ = count_;
  if (page_ == 0 && count_ > 0) page_ = 1;
  UpdateControls();
}

void Pager::SetPage(int page) {
  if (page == page_) return;
  GoTo(page);
}

// Callers test for a change first. The signal goes last, so a slot that asks for the page or looks
// at the buttons finds the new state.
void Pager::GoTo(int page) {
  page_ = page;
  UpdateControls();
  PageChanged(page_);
}

bool Pager::OnCommandElement(const HostNotification& record) {
  const std::string& id = record.text;
  if (id != "first" && id != "previous" && id != "next" && id != "last") return false;
  // A disabled button is only a picture.
  if (record.element && !record.element->IsEnabled()) return true;
  Go(id);
  return true;
}

bool Pager::OnKey(const win::KeyEvent& e) {
  namespace vk = win::vk;
  if (e.action == win::KeyAction::Down && (e.modifiers & (win::modifier::kControl | win::modifier::kAlt)) == 0) {
    switch (e.vk) {
      case vk::kLeft:
      case vk::kPageUp: Go("previous"); return true;
      case vk::kRight:
      case vk::kPageDown: Go("next"); return true;
      case vk::kHome: Go("first"); return true;
      case vk::kEnd: Go("last"); return true;
      default: break;
    }
  }
  // Reached by other keys, by key releases and by anything with Control or Alt held. A paging key
  // is taken even where it changes nothing, such as Right on the last page.
  return CHTMLayoutCtrl::OnKey(e);
}

bool Pager::DescribeElement(const ElementPtr& element, win::AccessibleNode& node) {
  static const std::pair<const char*, const char*> kButtons[] = {
      {"first", "First page"}, {"previous", "Previous page"}, {"next", "Next page"}, {"last", "Last page"}};
  const std::string id = element->GetAttribute("id");
  for (const auto& [button, name] : kButtons) {
    if (id != button) continue;
    // The keys of the pager itself work them; a reader clicks them.
    node.role = win::AccessibleRole::PushButton;
    node.name = name;
    return true;
  }
  // Other elements, the two number spans among them, are left undescribed, as "display" already
  // reads both numbers as one text.
  if (id != "display") return false;
  node.role = win::AccessibleRole::Label;
  node.name = (boost::format("Page %1% of %2%") % page_ % count_).str();
  return true;
}

void Pager::DescribeWindow(win::AccessibleNode& self) {
  // Named by where it stands, and a number that Left and Right change, as
  // a slider is read.
  self.name = (boost::format("Page %1% of %2%") % page_ % count_).str();
  self.current = page_;
  // An empty pager has the range 0 to 0, so that its page 0 still lies within it.
  self.minimum = count_ > 0 ? 1 : 0;
  self.maximum = count_;
}

void Pager::Go(const std::string& id) {
  if (id == "first") {
    if (page_ != 1) GoTo(1);
  } else if (id == "previous") {
    if (page_ > 1) GoTo(page_ - 1);
  } else if (id == "next") {
    if (page_ < count_) GoTo(page_ + 1);
  } else if (id == "last" && page_ != count_) {
    GoTo(count_);
  }
}

void Pager::UpdateControls() {
  // Page 0 needs its own test: at 0 of 0 the comparison with 1 alone would enable "first" and
  // "previous". Page 2 of 3 enables both pairs, page 1 of 1 neither.
  const bool back = page_ != 0 && page_ != 1;
  const bool forward = page_ != 0 && page_ != count_;
  for (const char* id : {"first", "previous"}) {
    const ElementPtr e = GetElementById(id);
    if (back) {
      RemoveAttribute(e, "disabled");
    } else {
      SetAttribute(e, "disabled", "");
    }
  }
  for (const char* id : {"next", "last"}) {
    const ElementPtr e = GetElementById(id);
    if (forward) {
      RemoveAttribute(e, "disabled");
    } else {
      SetAttribute(e, "disabled", "");
    }
  }
  if (const ElementPtr e = GetElementById("page")) e->SetInnerText(std::to_string(page_));
  if (const ElementPtr e = GetElementById("pagecount")) e->SetInnerText(std::to_string(count_));
  if (const ElementPtr root = GetRootElement()) root->Update();
}
