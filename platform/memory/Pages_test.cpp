#include "platform/memory/Pages.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace platform::memory {
namespace {

#if !defined(__SANITIZE_ADDRESS__) && defined(__GLIBC__)
// Run in a fresh process of its own: the allocator's settings it changes are
// the whole process's, and a heap that earlier tests used may have room
// enough at its top already.
void GrowsTheHeapOnceAndKeepsIt() {
  constexpr std::size_t kBytes = std::size_t{24} << 20;
  char* const before = static_cast<char*>(::sbrk(0));
  ReserveHeap(std::size_t{1} << 20);  // less than a huge page: nothing happens
  if (static_cast<char*>(::sbrk(0)) != before) {
    std::fprintf(stderr, "a small reserve moved the break\n");
    std::exit(1);
  }
  ReserveHeap(kBytes);
  char* const grown = static_cast<char*>(::sbrk(0));
  if (grown < before + kBytes) {
    std::fprintf(stderr, "the break moved by %td bytes\n", grown - before);
    std::exit(1);
  }
  // Filling and emptying the reserve neither grows nor shrinks the heap.
  for (int round = 0; round < 3; ++round) {
    void* blocks[64];
    for (void*& block : blocks) block = std::malloc(256 * 1024);
    for (void* block : blocks) std::free(block);
  }
  if (static_cast<char*>(::sbrk(0)) != grown) {
    std::fprintf(stderr, "the reserve was handed back or outgrown\n");
    std::exit(1);
  }
  std::exit(0);
}
#endif

TEST(PagesTest, ReserveHeapGrowsTheHeapOnceAndKeepsIt) {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
  GTEST_SKIP() << "only under the C library's own allocator";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(GrowsTheHeapOnceAndKeepsIt(), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace platform::memory
