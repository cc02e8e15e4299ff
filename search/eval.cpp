// Static evaluation: material plus five small terms (centre pawns, pawn
// advancement, doubled pawns, minor-piece centralisation and, with few pieces
// left, king centralisation). Everything comes from incrementally kept state
// (material sums, piece bitboards, king squares), so a call is a handful of
// population counts and short bit loops. Scored for white, then turned to the
// side to move.
#include <array>

#include "search/search.h"

namespace {
constexpr u64 CENTRE = 0x0000001818000000;  // d4, e4, d5, e5
constexpr u64 INNER_RING = 0x00003C24243C0000;
constexpr u64 OUTER_RING = 0x007E424242427E00;
constexpr int KING_TERM_MAX_PIECES = 4;

// 8 in the centre, 4 on the ring around it, 2 on the next ring, 0 on the
// border; the same for both colours.
constexpr auto CENTRALISATION = [] {
  std::array<int, 64> a{};
  for (int s = 0; s < 64; ++s) {
    const u64 b = u64{1} << s;
    a[s] = (b & CENTRE) ? 8 : (b & INNER_RING) ? 4 : (b & OUTER_RING) ? 2 : 0;
  }
  return a;
}();
static_assert(CENTRALISATION[27] == 8 && CENTRALISATION[18] == 4 && CENTRALISATION[9] == 2 && CENTRALISATION[0] == 0);

int centralisation(int s) { return CENTRALISATION[s]; }

// At most four bits: a short loop beats a library population count on
// targets without the instruction.
int count_few(u64 b) {
  int n = 0;
  for (; b; b &= b - 1) ++n;
  return n;
}

int minor_centralisation(u64 men) {
  int sum = 0;
  for (; men; men &= men - 1) sum += centralisation(__builtin_ctzll(men));
  return sum;
}
}  // namespace

u64 centre_squares = CENTRE;

int evaluate() {
  int score = w_material - b_material;
  score += 5 * (count_few(w_pawn & centre_squares) - count_few(b_pawn & centre_squares));

  // Advancement and doubled pawns in one pass per colour; a pawn is charged
  // when another of its colour stands on its file higher up the board.
  for (u64 p = w_pawn; p; p &= p - 1) {
    const int s = __builtin_ctzll(p);
    score += s >> 3;
    if ((p & (p - 1)) & file_mask[s & 7]) score -= 10;
  }
  for (u64 p = b_pawn; p; p &= p - 1) {
    const int s = __builtin_ctzll(p);
    score -= 7 - (s >> 3);
    if ((p & (p - 1)) & file_mask[s & 7]) score += 10;
  }

  score += minor_centralisation(w_knight | w_bishop) - minor_centralisation(b_knight | b_bishop);
  if (w_pieces + b_pieces <= KING_TERM_MAX_PIECES) score += centralisation(w_king_sq) - centralisation(b_king_sq);
  return side == BLACK ? -score : score;
}
