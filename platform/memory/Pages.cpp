#include "platform/memory/Pages.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <utility>

namespace platform::memory {
namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;
constexpr std::size_t kLine = 64;

std::align_val_t AlignmentFor(std::size_t bytes) {
  return std::align_val_t{bytes >= kHugePage ? kHugePage : kLine};
}

}  // namespace

void AdviseHugePages(void* start, std::size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator lays out its own memory; the hint is left to
  // the builds users run.
  (void)start;
  (void)bytes;
#else
  const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(start);
  if (bytes < kHugePage || begin > UINTPTR_MAX - bytes) return;
  const std::uintptr_t from = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t to = (begin + bytes) & ~(kHugePage - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

void ReserveHeap(std::size_t bytes) {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
  // mallopt takes an int; a quarter of its range is more than any batch run
  // wants up front.
  if (bytes < kHugePage || bytes > static_cast<std::size_t>(INT32_MAX / 4)) return;
  const int size = static_cast<int>(bytes);
  // Blocks up to a few huge pages come from the heap, which is grown by
  // `bytes` beyond what the first of them needs, and kept while up to twice
  // that lies free at its top.
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(2 * kHugePage));
  ::mallopt(M_TOP_PAD, size);
  ::mallopt(M_TRIM_THRESHOLD, 2 * size);
  char* const before = static_cast<char*>(::sbrk(0));
  void* const first = ::malloc(kHugePage);
  // The compiler may drop an allocation that is only freed.
  asm volatile("" : : "r"(first) : "memory");
  char* const after = static_cast<char*>(::sbrk(0));
  ::free(first);
  if (before != reinterpret_cast<char*>(-1) && after > before) {
    AdviseHugePages(before, static_cast<std::size_t>(after - before));
  }
#else
  (void)bytes;
#endif
}

// The run comes from the allocator, not straight from the system, so that
// the leak checker scans it as it scans any other memory the items' texts
// are reached from.
Pages::Pages(std::size_t bytes) {
  if (bytes == 0) return;
  data_ = ::operator new(bytes, AlignmentFor(bytes));
  size_ = bytes;
  AdviseHugePages(data_, size_);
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
  ::operator delete(data_, AlignmentFor(size_));
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform::memory
