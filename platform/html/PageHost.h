// What a page asks of whoever shows it: answers to its notifications,
// repainting, the pointer's shape and capture. The engine has no window of
// its own; its host feeds it input and has it paint.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/html/Events.h"

namespace platform::html {

// A native control the host puts inside an element. After every layout the
// engine tells it the element's content box in view coordinates, and hides
// it while the element is not rendered.
class EmbeddedControl {
 public:
  virtual ~EmbeddedControl() = default;
  virtual void Place(const Rect& box, bool visible) = 0;
  // The element's value was set through the engine (a text box's text); a
  // control that edits the value hands the user's edits back with
  // Element::SetValue.
  virtual void ValueChanged(const std::string& value) { (void)value; }
};

enum NotificationCode : unsigned {
  kCreateControl = 2816,
  kLoadData = 2817,
  kControlCreated = 2818,
  kDataLoaded = 2819,
  kDocumentComplete = 2820,
  kDestroyControl = 2822,
  kAttachBehavior = 2823,
};

struct Notification {
  unsigned code = 0;
  // The element asking (create, created and destroy control, attach
  // behaviour).
  ElementPtr element;
  // The address of the data (load data, data loaded), combined with the
  // page's address.
  std::string uri;
  // The element's computed "behavior" (attach behaviour).
  std::string behaviorName;

  // Answers. Create control: the control for the element, or none.
  std::shared_ptr<EmbeddedControl> control;
  // Load data: the bytes handed over; none lets the engine read the file.
  std::optional<std::string> data;
  // Load data of a picture: how many of its pixels make one pixel of the
  // page (a picture made for a dense screen shows at its logical size, at
  // full detail).
  int dataScale = 1;
};

class PageHost {
 public:
  // Called synchronously; exceptions from here are caught by the engine.
  virtual long OnNotify(Notification& notification) = 0;
  // `area` in view coordinates needs painting; `now` asks for it before the
  // call returns.
  virtual void Invalidate(const Rect& area, bool now) = 0;
  // A CSS cursor name ("auto", "pointer", ...).
  virtual void SetCursor(const std::string& cursor) = 0;
  // While captured, all pointer input should reach the page.
  virtual void SetCapture(bool captured) = 0;

 protected:
  ~PageHost() = default;
};

}  // namespace platform::html
