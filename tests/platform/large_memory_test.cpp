// The transposition table's block: backed by memory before the allocation
// returns, so that no search pays for its pages, and wholly given back when
// it is freed, so that resizing never piles up memory.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>

#include "platform/platform.h"

#ifdef __linux__
#include <unistd.h>
#endif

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

}  // namespace
