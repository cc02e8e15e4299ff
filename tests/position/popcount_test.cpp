// The bit-parallel count and the processor's instruction against the
// standard library, on sets whose faults a carry between bytes or a lost top
// bit would show.
#include <gtest/gtest.h>

#include <bit>

#include "position/position.h"

namespace {

TEST(Popcount, BothVariantsCount) {
  const bool found = popcount_instruction;
  const u64 cases[] = {0,
                       1,
                       u64{1} << 63,
                       0x8000000000000001,
                       0xFF00000000000000,
                       0x5555555555555555,
                       0xAAAAAAAAAAAAAAAA,
                       0x0123456789ABCDEF,
                       ~u64{0},
                       ~u64{0} - 1};
  for (u64 b : cases) {
    const int want = std::popcount(b);
    EXPECT_EQ(popcount<false>(b), want) << std::hex << b;
    if (found) {
      EXPECT_EQ(popcount<true>(b), want) << std::hex << b;
    }
    use_popcount_instruction(false);
    EXPECT_EQ(popcount(b), want) << std::hex << b;
    use_popcount_instruction(true);
    EXPECT_EQ(popcount(b), want) << std::hex << b;
    for (int byte = 0; byte < 8; ++byte)
      EXPECT_EQ((byte_counts(b) >> 8 * byte) & 0xFF, static_cast<u64>(std::popcount((b >> 8 * byte) & 0xFF)))
          << std::hex << b << " byte " << byte;
  }
  // Turning the instruction back on never claims it where start-up found none.
  EXPECT_EQ(popcount_instruction, found);
}

}  // namespace
