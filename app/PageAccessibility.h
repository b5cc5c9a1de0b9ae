// What a page window tells screen readers: its tab strips and tabs, its
// buttons and links, its text fields and check boxes, each named by its
// text (or its "aria-label", or its "title"), at its box in the window.
// Elements that hold a child window are left to that window; hidden
// branches are left out whole. A page host may describe some elements its
// own way (a gallery's cells) through DescribeElement.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/html/Element.h"
#include "platform/window/Accessible.h"

class CHTMLayoutCtrl;

class PageAccessibility : public platform::window::AccessibleSource {
 public:
  explicit PageAccessibility(CHTMLayoutCtrl& host) : host_(host) {}

  platform::window::AccessibleNode AccessibleSelf() override;
  std::vector<platform::window::AccessibleNode> AccessibleNodes() override;
  bool AccessibleActivate(std::uintptr_t key) override;
  bool AccessibleFocus(std::uintptr_t key) override;
  bool AccessibleSetValue(std::uintptr_t key, const std::string& value) override;

  // The text of an element as a reader should say it: white space run
  // together and trimmed.
  static std::string SpokenText(const std::string& text);

 private:
  platform::html::ElementPtr ElementOf(std::uintptr_t key);

  CHTMLayoutCtrl& host_;
};
