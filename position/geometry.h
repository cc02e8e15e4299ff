// talvo position, the geometry: masks and attack tables made by the compiler,
// and the attack tables computed once at start-up, with the one-lookup reach
// of a slider along a line.
#pragma once

#include <array>
#include <cstdint>

#include "board.h"

// ---------------------------------------------------------------- constant tables
namespace tables_detail {
constexpr u64 bit(int s) { return u64{1} << s; }
constexpr bool on_board(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }
constexpr u64 leaper(int s, const int (&df)[8], const int (&dr)[8]) {
  u64 b = 0;
  for (int i = 0; i < 8; ++i) {
    int f = (s & 7) + df[i], r = (s >> 3) + dr[i];
    if (on_board(f, r)) b |= bit(8 * r + f);
  }
  return b;
}
constexpr int knight_df[8] = {1, 2, 2, 1, -1, -2, -2, -1};
constexpr int knight_dr[8] = {2, 1, -1, -2, -2, -1, 1, 2};
constexpr int king_df[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int king_dr[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int diag_run_start[15] = {0, 1, 3, 6, 10, 15, 21, 28, 36, 43, 49, 54, 58, 61, 63};
// serial number of a square in the three rotated layouts
constexpr int file_bit(int s) { return 8 * (s & 7) + (7 - (s >> 3)); }
constexpr int diag7_bit(int s) {
  int f = s & 7, r = s >> 3, d = f + r;
  return diag_run_start[d] + (d <= 7 ? f : 7 - r);
}
constexpr int diag9_bit(int s) {
  int f = s & 7, r = s >> 3;
  return diag_run_start[7 - (f - r)] + (f < r ? f : r);
}
template <class T, class F>
constexpr std::array<T, 64> make64(F fn) {
  std::array<T, 64> a{};
  for (int s = 0; s < 64; ++s) a[s] = fn(s);
  return a;
}
template <int (*Bit)(int)>
constexpr std::array<std::uint8_t, 64> make_unrot() {
  std::array<std::uint8_t, 64> a{};
  for (int s = 0; s < 64; ++s) a[Bit(s)] = static_cast<std::uint8_t>(s);
  return a;
}
}  // namespace tables_detail

inline constexpr auto square_bit = tables_detail::make64<u64>([](int s) { return u64{1} << s; });
inline constexpr auto clear_bit = tables_detail::make64<u64>([](int s) { return ~(u64{1} << s); });
inline constexpr auto knight_attacks = tables_detail::make64<u64>(
    [](int s) { return tables_detail::leaper(s, tables_detail::knight_df, tables_detail::knight_dr); });
inline constexpr auto king_attacks = tables_detail::make64<u64>(
    [](int s) { return tables_detail::leaper(s, tables_detail::king_df, tables_detail::king_dr); });
inline constexpr auto w_pawn_attacks = tables_detail::make64<u64>([](int s) {
  u64 b = 0;
  if (s >= 56) return b;
  if (s & 7) b |= u64{1} << (s + 7);
  if ((s & 7) != 7) b |= u64{1} << (s + 9);
  return b;
});
inline constexpr auto b_pawn_attacks = tables_detail::make64<u64>([](int s) {
  u64 b = 0;
  if (s < 8) return b;
  if (s & 7) b |= u64{1} << (s - 9);
  if ((s & 7) != 7) b |= u64{1} << (s - 7);
  return b;
});
inline constexpr auto queen_rays = tables_detail::make64<u64>([](int s) {
  u64 b = 0;
  int f = s & 7, r = s >> 3;
  for (int t = 0; t < 64; ++t) {
    int tf = t & 7, tr = t >> 3;
    if (t != s && (tf == f || tr == r || tf - tr == f - r || tf + tr == f + r)) b |= u64{1} << t;
  }
  return b;
});
// The diagonal and orthogonal halves of queen_rays: a slider can only attack
// along a line it stands on, which lets attack tests skip the lookups.
inline constexpr auto bishop_rays = tables_detail::make64<u64>([](int s) {
  u64 b = 0;
  for (int t = 0; t < 64; ++t)
    if (t != s && ((t & 7) - (t >> 3) == (s & 7) - (s >> 3) || (t & 7) + (t >> 3) == (s & 7) + (s >> 3)))
      b |= u64{1} << t;
  return b;
});
inline constexpr auto rook_rays = tables_detail::make64<u64>([](int s) {
  u64 b = 0;
  for (int t = 0; t < 64; ++t)
    if (t != s && ((t & 7) == (s & 7) || (t >> 3) == (s >> 3))) b |= u64{1} << t;
  return b;
});
static_assert((bishop_rays[27] | rook_rays[27]) == queen_rays[27] && (bishop_rays[0] & rook_rays[0]) == 0);
inline constexpr auto file_rot = tables_detail::make64<u64>([](int s) { return u64{1} << tables_detail::file_bit(s); });
inline constexpr auto diag7_rot =
    tables_detail::make64<u64>([](int s) { return u64{1} << tables_detail::diag7_bit(s); });
inline constexpr auto diag9_rot =
    tables_detail::make64<u64>([](int s) { return u64{1} << tables_detail::diag9_bit(s); });
inline constexpr auto diag7_shift = tables_detail::make64<std::uint8_t>(
    [](int s) { return static_cast<std::uint8_t>(tables_detail::diag_run_start[(s & 7) + (s >> 3)]); });
inline constexpr auto diag9_shift = tables_detail::make64<std::uint8_t>(
    [](int s) { return static_cast<std::uint8_t>(tables_detail::diag_run_start[7 - ((s & 7) - (s >> 3))]); });
inline constexpr auto file_unrot = tables_detail::make_unrot<tables_detail::file_bit>();
inline constexpr auto diag7_unrot = tables_detail::make_unrot<tables_detail::diag7_bit>();
inline constexpr auto diag9_unrot = tables_detail::make_unrot<tables_detail::diag9_bit>();
inline constexpr auto run_start = [] {
  std::array<std::uint8_t, 64> a{};
  for (int d = 0; d < 15; ++d) {
    int len = d <= 7 ? d + 1 : 15 - d;
    for (int i = 0; i < len; ++i)
      a[tables_detail::diag_run_start[d] + i] = static_cast<std::uint8_t>(tables_detail::diag_run_start[d]);
  }
  return a;
}();
inline constexpr int piece_value[16] = {0, 100, 0, 300, 0, 300, 500, 900, 0, 100, 0, 300, 0, 300, 500, 900};
inline constexpr auto rank_mask = [] {
  std::array<u64, 8> a{};
  for (int r = 0; r < 8; ++r) a[r] = u64{0xFF} << (8 * r);
  return a;
}();
inline constexpr auto file_mask = [] {
  std::array<u64, 8> a{};
  for (int f = 0; f < 8; ++f) a[f] = u64{0x0101010101010101} << f;
  return a;
}();

static_assert(diag7_rot[0] == 1 && diag7_rot[8] == 2 && diag7_rot[1] == 4 && diag7_rot[7] == u64{1} << 35);
static_assert(diag9_rot[7] == 1 && diag9_rot[6] == 2 && diag9_rot[15] == 4 && diag9_rot[0] == u64{1} << 28);
static_assert(diag9_rot[63] == u64{1} << 35 && diag9_rot[56] == u64{1} << 63 && diag7_rot[63] == u64{1} << 63);
static_assert(diag7_shift[7] == 28 && diag9_shift[1] == 21 && diag9_shift[7] == 0);

// ---------------------------------------------------------------- computed tables
// Allocated once at the very start of start-up (alloc_tables), filled after the
// hash-size line (build_tables), released at exit (free_tables).
extern int (*direction)[64];
extern u64 (*between)[64];
extern u64 (*rank_attacks)[128];
extern u64 (*file_attacks)[128];
extern u64 (*diag7_attacks)[128];
extern u64 (*diag9_attacks)[128];
void alloc_tables();
void build_tables();
void free_tables();

// The squares a slider on s reaches along one line: the line's occupancy is
// shifted down to its own 7-bit pattern and looked up. `occ` is the normal
// occupancy for the rank, the rotated one of the same line otherwise.
inline u64 rank_reach(int s, u64 occ) { return rank_attacks[s][(occ >> (s & 56)) & 127]; }
inline u64 file_reach(int s, u64 rotated) { return file_attacks[s][(rotated >> ((s & 7) * 8)) & 127]; }
inline u64 diag7_reach(int s, u64 rotated) { return diag7_attacks[s][(rotated >> diag7_shift[s]) & 127]; }
inline u64 diag9_reach(int s, u64 rotated) { return diag9_attacks[s][(rotated >> diag9_shift[s]) & 127]; }
