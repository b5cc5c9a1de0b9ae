// Tells when the desktop's work area changes (a panel added, moved or
// grown). GDK tells of no such change: it is the root window's
// _NET_WORKAREA property, watched here while the object lives. GTK must be
// initialised; GUI thread.
#pragma once

#include <functional>

namespace platform::window {

class WorkAreaWatch {
 public:
  explicit WorkAreaWatch(std::function<void()> changed);
  ~WorkAreaWatch();
  WorkAreaWatch(const WorkAreaWatch&) = delete;
  WorkAreaWatch& operator=(const WorkAreaWatch&) = delete;

  struct Impl;

 private:
  Impl* impl_;
};

}  // namespace platform::window
