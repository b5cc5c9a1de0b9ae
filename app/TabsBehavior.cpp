/*
 * Moves the "selected" attribute between tabs and their panels. Mouse and key handling each work
 * out which tab is meant and pass it to one selection routine, which changes the attributes,
 * updates the element and then notifies the host.
 */
#include "app/TabsBehavior.h"

#include "app/HostNotification.h"
#include "platform/html/Page.h"

namespace html = platform::html;

void TabsBehavior::Select(const html::ElementPtr& element, const html::ElementPtr& tab) {
  html::Page* page = element->OwnerPage();
  if (page == nullptr || !tab || tab->HasAttribute("selected")) return;
  const html::ElementPtr oldTab = page->SelectFirst(element, "[panel][selected]");
  const html::ElementPtr oldPanel = page->SelectFirst(element, "[name][selected]");
  const html::ElementPtr newPanel = page->SelectFirst(element, "[name=\"" + tab->GetAttribute("panel") + "\"]");
  // All three are looked up before anything changes, so a tab without a matching panel leaves the
  // old selection whole.
  if (!oldTab || !oldPanel || !newPanel) return;
  oldTab->RemoveAttribute("selected");
  oldPanel->RemoveAttribute("selected");
  newPanel->SetAttribute("selected", "");
  tab->SetAttribute("selected", "");
  element->Update(true);
  const std::string id = tab->GetAttribute("id");
  if (!id.empty()) {
    HostNotification record;
    record.code = HostNotification::kCommand;
    record.text = id;
    HostNotification::Send(tab, record);
  }
}

bool TabsBehavior::HandleMouse(const html::ElementPtr& element, html::MouseParams& params) {
  if (params.cmd != html::kMouseDown && params.cmd != html::kMouseDoubleClick) return false;
  // Climbs from the element hit to the nearest tab, so a click on content inside a tab counts; the
  // container itself is not tried.
  for (html::ElementPtr e = params.target; e && e != element; e = e->Parent()) {
    if (e->HasAttribute("panel")) {
      Select(element, e);
      return true;
    }
  }
  return false;
}

bool TabsBehavior::HandleKey(const html::ElementPtr& element, html::KeyParams& params) {
  html::Page* page = element->OwnerPage();
  if (params.cmd != html::kKeyDown || page == nullptr) return false;
  const bool ctrl = (params.modifiers & html::kCtrl) != 0;
  const bool shift = (params.modifiers & html::kShift) != 0;
  switch (params.keyCode) {
    case html::kVkHome:
    case html::kVkEnd:
    case html::kVkLeft:
    case html::kVkRight:
      break;
    case html::kVkTab:
      if (!ctrl) return false;  // plain Tab moves the focus
      break;
    default:
      return false;
  }
  const std::vector<html::ElementPtr> tabs = page->SelectAll(element, "[panel]");
  if (tabs.empty()) return true;
  // The number of tabs stands for "none selected"; Home and End still work then, but the other
  // keys do nothing.
  std::size_t current = tabs.size();
  for (std::size_t i = 0; i < tabs.size() && current == tabs.size(); ++i) {
    if (tabs[i]->HasAttribute("selected")) current = i;
  }
  const bool any = current < tabs.size();
  const bool previous = params.keyCode == html::kVkLeft || (params.keyCode == html::kVkTab && shift);
  const bool next = params.keyCode == html::kVkRight || (params.keyCode == html::kVkTab && !shift);
  if (params.keyCode == html::kVkHome) {
    Select(element, tabs.front());
  } else if (params.keyCode == html::kVkEnd) {
    Select(element, tabs.back());
  } else if (previous && any && current > 0) {
    Select(element, tabs[current - 1]);
  } else if (next && any && current + 1 < tabs.size()) {
    // There is no wrapping: on the last of three tabs, 2 + 1 < 3 fails and the selection stays,
    // though the key still counts as handled.
    Select(element, tabs[current + 1]);
  }
  return true;
}
