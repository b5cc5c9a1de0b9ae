/*
 * Resolves handles through one process-wide table of slots. Adding a window reuses a freed slot or
 * appends one, and raises the slot's generation; removing it clears the pointers and puts the
 * index on the free list. Lookups compare the handle's generation with the slot's under a single
 * mutex, so a handle to an earlier window does not match a later one.
 */
#include "platform/window/WindowHandle.h"

#include <mutex>
#include <thread>
#include <vector>

namespace platform::window {
namespace {

struct Slot {
  Window* window = nullptr;
  WindowSystem* system = nullptr;
  std::thread::id thread;
  std::uint32_t generation = 0;  // of the last window that had the slot
};

struct Table {
  std::mutex lock;
  std::vector<Slot> slots{1};  // slot 0 is never used
  std::vector<std::uint32_t> free;
};

Table& TheTable() {
  static Table* table = new Table;  // outlives every static window
  return *table;
}

}  // namespace

bool WindowHandle::IsAlive() const {
  if (IsNull()) return false;
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  // Removal leaves the generation as it was, so until the slot is reused only the null pointer
  // tells that the window is gone.
  return index_ < t.slots.size() && t.slots[index_].generation == generation_ && t.slots[index_].window != nullptr;
}

Window* WindowHandle::Get() const {
  if (IsNull()) return nullptr;
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  if (index_ >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[index_];
  // The lock ends with this call, so the bare pointer goes only to the thread that added the
  // window.
  if (s.generation != generation_ || s.thread != std::this_thread::get_id()) return nullptr;
  return s.window;
}

WindowHandle HandleTable::Add(Window* window, WindowSystem* system) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  std::uint32_t index;
  if (!t.free.empty()) {
    // If slot 3 was freed at generation 5, its next window gets generation 6 and old handles (3,
    // 5) stop matching.
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  Slot& s = t.slots[index];
  s.window = window;
  s.system = system;
  s.thread = std::this_thread::get_id();
  // Generation 0 means "no window"; skip it when the count wraps.
  if (++s.generation == 0) s.generation = 1;
  return WindowHandle(index, s.generation);
}

void HandleTable::Remove(WindowHandle handle) {
  if (handle.IsNull()) return;
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  if (handle.Index() >= t.slots.size()) return;
  Slot& s = t.slots[handle.Index()];
  // A second removal stops here; otherwise the index would be on the free list twice and two
  // windows could share a slot.
  if (s.generation != handle.Generation() || s.window == nullptr) return;
  s.window = nullptr;
  s.system = nullptr;
  t.free.push_back(handle.Index());
}

bool HandleTable::WithSystem(WindowHandle handle, const std::function<void(WindowSystem&)>& use) {
  if (handle.IsNull()) return false;
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  if (handle.Index() >= t.slots.size()) return false;
  const Slot& s = t.slots[handle.Index()];
  if (s.generation != handle.Generation() || s.window == nullptr || s.system == nullptr) return false;
  // Runs with the table's lock held, and the mutex is not recursive: `use` must not resolve, add
  // or remove handles.
  use(*s.system);
  return true;
}

}  // namespace platform::window
