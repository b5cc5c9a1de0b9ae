// Memory for the large tables that a big menu fills at once. Touching fresh
// memory page by page costs a large menu more than filling it, so where the
// system offers transparent huge pages a large run asks for them; elsewhere
// it is ordinary memory.
#pragma once

#include <cstddef>

namespace platform::memory {

// Asks that the whole huge pages inside [start, start + bytes) be backed by
// huge pages. A hint: nothing happens when the system has none to give, or
// the range holds none.
void AdviseHugePages(void* start, std::size_t bytes);

// For a process that does one large piece of work and then ends (a batch
// run): the allocator's heap grows at once by about `bytes`, asks for huge
// pages, and is kept to the end rather than handed back as it empties, so
// that filling it costs a fault per huge page rather than per page. Call it
// before any other thread starts. Nothing happens under another allocator
// than the C library's, or for less than a huge page.
void ReserveHeap(std::size_t bytes);

// A run of memory from the allocator, uninitialised, handed back when the
// object goes; a run of a huge page or more begins on a huge page's bound.
// Throws std::bad_alloc when the allocator refuses.
class Pages {
 public:
  Pages() = default;
  explicit Pages(std::size_t bytes);
  ~Pages() { Release(); }
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;
  Pages(Pages&& other) noexcept : data_(other.data_), size_(other.size_) {
    other.data_ = nullptr;
    other.size_ = 0;
  }
  Pages& operator=(Pages&& other) noexcept;

  void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void Release();

  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace platform::memory
