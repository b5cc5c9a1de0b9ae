// A weak reference to a window: a slot number and the generation of the
// window that had the slot. A handle outlives its window safely: once the
// window is destroyed the handle resolves to nothing, and a later window in
// the same slot has another generation. Handles may be copied to and
// checked on any thread; the window itself is reached only on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace platform::window {

class Window;
class WindowSystem;

class WindowHandle {
 public:
  WindowHandle() = default;

  bool IsNull() const { return generation_ == 0; }
  // Whether the window still exists (any thread).
  bool IsAlive() const;
  // The window when it exists and belongs to the calling thread, else null.
  Window* Get() const;

  friend bool operator==(WindowHandle a, WindowHandle b) {
    return a.index_ == b.index_ && a.generation_ == b.generation_;
  }
  friend bool operator!=(WindowHandle a, WindowHandle b) { return !(a == b); }

  std::uint32_t Index() const { return index_; }
  std::uint32_t Generation() const { return generation_; }

 private:
  friend class HandleTable;
  WindowHandle(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}

  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

// The process-wide table behind handles.
class HandleTable {
 public:
  static WindowHandle Add(Window* window, WindowSystem* system);
  static void Remove(WindowHandle handle);
  // Runs `use` with the window's system while the window cannot go away;
  // false (and `use` not run) when the window is gone.
  static bool WithSystem(WindowHandle handle, const std::function<void(WindowSystem&)>& use);
};

}  // namespace platform::window

template <>
struct std::hash<platform::window::WindowHandle> {
  std::size_t operator()(platform::window::WindowHandle h) const noexcept {
    return (std::size_t{h.Index()} << 32) ^ h.Generation();
  }
};
