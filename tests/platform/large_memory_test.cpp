// The transposition table's block: backed by memory before the allocation
// returns, so that no search pays for its pages, and wholly given back when
// it is freed, so that resizing never piles up memory.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

#include "platform/platform.h"

#ifdef __linux__
#include <unistd.h>
#endif

// The replacements below pair malloc with free; once inlined into a test's
// construction, GCC sees only the free and reports it as mismatched.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// While set, every allocation through operator new fails, as on a machine
// whose memory has run out.
std::atomic<bool> refuse_allocations{false};

void* operator new(std::size_t bytes) {
  if (!refuse_allocations)
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return refuse_allocations ? nullptr : std::malloc(bytes ? bytes : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

#ifdef __linux__
long long resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  long long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}
#endif

TEST(LargeMemory, BlockIsBackedWhenHandedOutAndWhollyGivenBack) {
  // Several threads' shares of faulting-in, and not a whole number of pages,
  // so that the last share ends inside a page.
  constexpr std::size_t bytes = (std::size_t{300} << 20) + 12345;
#ifdef __linux__
  const long long before = resident_bytes();
#endif
  char* const block = static_cast<char*>(alloc_large(bytes));
  ASSERT_NE(block, nullptr);
#ifdef __linux__
  EXPECT_GE(resident_bytes() - before, static_cast<long long>(bytes));
#endif
  std::memset(block, 0x5a, bytes);
  EXPECT_EQ(block[0], 0x5a);
  EXPECT_EQ(block[bytes - 1], 0x5a);
  free_large(block, bytes);
#ifdef __linux__
  EXPECT_LT(resident_bytes() - before, 16LL << 20);
#endif
}

// A block large enough for a helper thread, which cannot be had when no
// memory is left for its state: the calling thread faults the whole block in
// by itself instead of letting the failure out of the allocation.
TEST(LargeMemory, BlockIsBackedWithoutHelpersWhenMemoryHasRunOut) {
  constexpr std::size_t bytes = std::size_t{130} << 20;
#ifdef __linux__
  const long long before = resident_bytes();
#endif
  refuse_allocations = true;
  char* block = nullptr;
  bool threw = false;
  try {
    block = static_cast<char*>(alloc_large(bytes));
  } catch (...) {
    threw = true;
  }
  refuse_allocations = false;  // before anything reports
  EXPECT_FALSE(threw);
  ASSERT_NE(block, nullptr);
#ifdef __linux__
  EXPECT_GE(resident_bytes() - before, static_cast<long long>(bytes));
#endif
  free_large(block, bytes);
}

}  // namespace
