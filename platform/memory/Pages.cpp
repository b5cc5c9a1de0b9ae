#include "platform/memory/Pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <utility>

// Pointers kept in these pages (items own their texts and properties) are
// live to the leak checker, which otherwise sees only the heap.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define VELLIARD_LEAK_ROOTS 1
#endif

namespace platform::memory {
namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;

std::size_t PageSize() {
  static const std::size_t size = [] {
    const long value = ::sysconf(_SC_PAGESIZE);
    return value > 0 ? static_cast<std::size_t>(value) : std::size_t{4096};
  }();
  return size;
}

}  // namespace

void AdviseHugePages(void* start, std::size_t bytes) {
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(start);
  if (bytes < kHugePage || begin > UINTPTR_MAX - bytes) return;
  const std::uintptr_t from = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t to = (begin + bytes) & ~(kHugePage - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

Pages::Pages(std::size_t bytes) {
  if (bytes == 0) return;
  const std::size_t page = PageSize();
  if (bytes > SIZE_MAX - page) throw std::bad_alloc();
  const std::size_t size = (bytes + page - 1) / page * page;
  // A run of a huge page or more begins on a huge page's bound, so that all
  // of its whole huge pages can be had: the slack around it is handed back.
  const std::size_t slack = size >= kHugePage && size <= SIZE_MAX - kHugePage ? kHugePage : 0;
  void* mapped = ::mmap(nullptr, size + slack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t begin = slack == 0 ? at : (at + kHugePage - 1) & ~(kHugePage - 1);
  if (begin > at) ::munmap(mapped, begin - at);
  if (at + slack > begin) ::munmap(reinterpret_cast<void*>(begin + size), at + slack - begin);
  data_ = reinterpret_cast<void*>(begin);
  size_ = size;
  AdviseHugePages(data_, size_);
#if defined(VELLIARD_LEAK_ROOTS)
  __lsan_register_root_region(data_, size_);
#endif
}

Pages& Pages::operator=(Pages&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void Pages::Release() {
  if (data_ == nullptr) return;
#if defined(VELLIARD_LEAK_ROOTS)
  __lsan_unregister_root_region(data_, size_);
#endif
  ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform::memory
