// The six computed tables: line geometry (direction, between) and the rotated
// slider attack tables, 128 occupancy patterns per square and line.
#include "position/position.h"

// Owns the heap storage behind six lookup tables and fills it. alloc_tables must run before
// build_tables, which writes every entry; free_tables resets the pointers to null. The geometry
// comes from walking queen rays, the attack sets from line_attacks run over every square and
// pattern.
int (*direction)[64];
u64 (*between)[64];
u64 (*rank_attacks)[128];
u64 (*file_attacks)[128];
u64 (*diag7_attacks)[128];
u64 (*diag9_attacks)[128];

namespace {

int sign(int x) { return (x > 0) - (x < 0); }

// Attack set of a slider at position `pos` of a line of length `len` whose
// occupancy pattern is `occ`; `square_at` maps a line position to its square.
template <class F>
u64 line_attacks(int pos, int len, int occ, F square_at) {
  u64 set = 0;
  // The bit is set before the break, so the first blocker is included: pos 3 with occ bits 1 and 5
  // gives positions 1, 2, 4 and 5.
  for (int i = pos - 1; i >= 0; --i) {
    if (i < len) set |= square_bit[square_at(i)];
    if (occ & (1 << i)) break;
  }
  for (int i = pos + 1; i < 8; ++i) {
    // A pattern may have bits beyond a short diagonal's end; the len test keeps those positions
    // out of the set.
    if (i < len) set |= square_bit[square_at(i)];
    if (occ & (1 << i)) break;
  }
  return set;
}

// Runs are numbered 0 to 14, the longest being 7: run 9 has 6 squares.
int diag_length(int run) { return run <= 7 ? run + 1 : 15 - run; }

}  // namespace

void alloc_tables() {
  direction = new int[64][64];
  between = new u64[64][64];
  diag7_attacks = new u64[64][128];
  diag9_attacks = new u64[64][128];
  file_attacks = new u64[64][128];
  rank_attacks = new u64[64][128];
}

void build_tables() {
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) {
      direction[a][b] = 0;
      // All ones marks a pair on no common line, distinct from the 0 of adjacent squares.
      between[a][b] = ~u64{0};
    }
    for (u64 rays = queen_rays[a]; rays;) {
      int b = pop_lsb(rays);
      int step = 8 * sign((b >> 3) - (a >> 3)) + sign((b & 7) - (a & 7));
      direction[a][b] = step;
      u64 squares = 0;
      // Ends only because b lies on a ray from a: from 0 to 18 the step is 9 and the set holds
      // square 9.
      for (int s = a + step; s != b; s += step) squares |= square_bit[s];
      between[a][b] = squares;
    }
  }
  for (int s = 0; s < 64; ++s) {
    int file = s & 7, rank = s >> 3, d7 = file + rank, d9 = 7 - (file - rank);
    // Both positions count from the diagonal's lowest file: square 45 (file 5, rank 5) is at 2 on
    // d7 run 10.
    int d7_pos = d7 <= 7 ? file : 7 - rank, d9_pos = file < rank ? file : rank;
    int d7_start = run_start[tables_detail::diag7_bit(s)], d9_start = run_start[tables_detail::diag9_bit(s)];
    for (int j = 0; j < 128; ++j) {
      rank_attacks[s][j] = line_attacks(file, 8, j, [&](int i) { return 8 * rank + i; });
      // File positions count down from the eighth rank, hence 7 - rank.
      file_attacks[s][j] = line_attacks(7 - rank, 8, j, [&](int i) { return file_unrot[8 * file + i]; });
      diag7_attacks[s][j] = line_attacks(d7_pos, diag_length(d7), j, [&](int i) { return diag7_unrot[d7_start + i]; });
      diag9_attacks[s][j] = line_attacks(d9_pos, diag_length(d9), j, [&](int i) { return diag9_unrot[d9_start + i]; });
    }
  }
}

void free_tables() {
  delete[] direction;
  delete[] between;
  delete[] diag7_attacks;
  delete[] diag9_attacks;
  delete[] file_attacks;
  delete[] rank_attacks;
  // Null pointers make a repeated call harmless, since delete[] ignores null.
  direction = nullptr;
  between = nullptr;
  diag7_attacks = diag9_attacks = file_attacks = rank_attacks = nullptr;
}
