// The computed geometry and rotated attack tables, checked against a plain
// ray walk on the real board so that a fault in any rotated layout shows.
#include <gtest/gtest.h>

#include "position/board_check.h"

namespace {

constexpr u64 sq(int s) { return u64{1} << s; }
u64 squares(std::initializer_list<const char*> names) {
  u64 b = 0;
  for (const char* n : names) b |= sq(at(n));
  return b;
}

// Slider attacks along the given steps by walking the board.
u64 walk(int s, u64 occ, std::initializer_list<std::pair<int, int>> steps) {
  u64 set = 0;
  for (auto [df, dr] : steps) {
    for (int f = (s & 7) + df, r = (s >> 3) + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
      set |= sq(8 * r + f);
      if (occ & sq(8 * r + f)) break;
    }
  }
  return set;
}

u64 rotate(u64 occ, const std::array<u64, 64>& rot) {
  u64 r = 0;
  for (int s = 0; s < 64; ++s)
    if (occ & sq(s)) r |= rot[s];
  return r;
}

TEST(Tables, NamedEntries) {
  init_tables_once();
  struct Case {
    const char* what;
    u64 got, want;
  } cases[] = {
      {"rook a1, h1 occupied", rank_attacks[at("a1")][0x00], squares({"b1", "c1", "d1", "e1", "f1", "g1", "h1"})},
      {"rook a1, b1 occupied", rank_attacks[at("a1")][0x02], squares({"b1"})},
      {"d4 a1-h8 diagonal, empty", diag9_attacks[at("d4")][0], squares({"a1", "b2", "c3", "e5", "f6", "g7", "h8"})},
      {"between e1 e8", between[at("e1")][at("e8")], squares({"e2", "e3", "e4", "e5", "e6", "e7"})},
      {"between e1 e2", between[at("e1")][at("e2")], 0},
      {"between b1 c3", between[at("b1")][at("c3")], ~u64{0}},
      {"between e4 e4", between[at("e4")][at("e4")], ~u64{0}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  for (int j = 0; j < 128; ++j) EXPECT_EQ(diag7_attacks[at("a1")][j], 0u) << j;

  EXPECT_EQ(direction[at("e1")][at("e8")], 8);
  EXPECT_EQ(direction[at("e8")][at("e1")], -8);
  EXPECT_EQ(direction[at("a1")][at("h8")], 9);
  EXPECT_EQ(direction[at("h1")][at("a8")], 7);
  EXPECT_EQ(direction[at("b1")][at("c3")], 0);
  EXPECT_EQ(direction[at("c3")][at("c3")], 0);
}

// Every square under pseudo-random occupancies, through the same lookups the
// engine uses: catches a wrong window, shift or unrotation on any line.
TEST(Tables, LookupsMatchRayWalk) {
  init_tables_once();
  u64 x = 0x9E3779B97F4A7C15ull;
  for (int round = 0; round < 400; ++round) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    const u64 occ = x & (x >> 3);
    const u64 files = rotate(occ, file_rot), d7 = rotate(occ, diag7_rot), d9 = rotate(occ, diag9_rot);
    for (int s = 0; s < 64; ++s) {
      const u64 rank = rank_reach(s, occ);
      const u64 file = file_reach(s, files);
      const u64 a8h1 = diag7_reach(s, d7);
      const u64 a1h8 = diag9_reach(s, d9);
      ASSERT_EQ(rank, walk(s, occ, {{1, 0}, {-1, 0}})) << s;
      ASSERT_EQ(file, walk(s, occ, {{0, 1}, {0, -1}})) << s;
      ASSERT_EQ(a8h1, walk(s, occ, {{1, -1}, {-1, 1}})) << s;
      ASSERT_EQ(a1h8, walk(s, occ, {{1, 1}, {-1, -1}})) << s;
    }
  }
}

}  // namespace
