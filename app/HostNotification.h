// The record a behaviour sends to the window that shows its page: a command
// element was clicked (code 1, with the element's id), or something happened
// to a link (code 2, with the kind, the combined URL and the target).
#pragma once

#include <string>

#include "platform/html/Element.h"

class HtmlHost;

struct HostNotification {
  // The private message that carries the record (WM_USER + 100).
  static constexpr unsigned kMessage = 1124;
  enum Code : unsigned { kCommand = 1, kHyperlink = 2 };
  enum Kind : unsigned { kPointerEntered = 1, kPointerLeft = 2, kClicked = 3 };

  HtmlHost* window = nullptr;
  unsigned controlId = 0;
  unsigned code = 0;
  // Code 1: the element's "id".
  std::string text;
  // Code 2.
  unsigned kind = 0;
  std::string url;
  std::string target;
  platform::html::ElementPtr element;

  // Fills in the window of the element's page and delivers the record to
  // it; 0 when the element is on no page of ours.
  static long Send(const platform::html::ElementPtr& element, HostNotification& record);
};
