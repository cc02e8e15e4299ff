// Static evaluation: material plus five small terms (centre pawns, pawn
// advancement, doubled pawns, minor-piece centralisation and, with few pieces
// left, king centralisation). Everything comes from incrementally kept state
// (material sums, pawn counts, piece bitboards, king squares), so a call is a
// few whole-board bit operations and two short loops over the minor pieces,
// with no branch on where the pawns stand. Scored for white, then turned to
// the side to move.
#include <array>

#include "search/search.h"

namespace {
constexpr u64 CENTRE = 0x0000001818000000;  // d4, e4, d5, e5
constexpr u64 centre_squares = CENTRE;
constexpr u64 INNER_RING = 0x00003C24243C0000;
constexpr u64 OUTER_RING = 0x007E424242427E00;
constexpr int KING_TERM_MAX_PIECES = 4;
constexpr int CENTRE_PAWN_BONUS = 5;
constexpr int DOUBLED_PAWN_PENALTY = 10;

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

// The men of b counted per rank, one count in each byte (a bit-parallel
// population count stopped before the bytes are summed).
constexpr u64 rank_counts(u64 b) {
  b -= (b >> 1) & 0x5555555555555555;
  b = (b & 0x3333333333333333) + ((b >> 2) & 0x3333333333333333);
  return (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0F;
}

// The sum of the ranks (0..7) of the men of b: one multiply weights byte r by
// r and gathers the products in the top byte. No byte of the product reaches
// 256 even with every square taken, so nothing carries.
constexpr int rank_sum(u64 b) { return static_cast<int>((rank_counts(b) * 0x0001020304050607) >> 56); }
static_assert(rank_sum(0xFF00) == 8 && rank_sum(u64{1} << 63) == 7 && rank_sum(~u64{0}) == 224);

// The files holding at least one man of b, one bit per file.
constexpr int occupied_files(u64 b) {
  b |= b >> 32;
  b |= b >> 16;
  b |= b >> 8;
  return static_cast<int>(b & 0xFF);
}
constexpr auto BITS_IN_BYTE = [] {
  std::array<std::uint8_t, 256> a{};
  for (int i = 1; i < 256; ++i) a[i] = static_cast<std::uint8_t>(a[i >> 1] + (i & 1));
  return a;
}();
static_assert(BITS_IN_BYTE[0xFF] == 8 && BITS_IN_BYTE[0x81] == 2);

// Pawns standing behind another pawn of their colour on the same file: every
// pawn but the first on each file it holds.
int doubled_pawns(u64 pawns, int count) { return count - BITS_IN_BYTE[occupied_files(pawns)]; }

// The centralisation of the men of b: by rings with the population count
// instruction, otherwise a short loop over the (at most four) men.
template <bool Hardware>
int minor_centralisation(u64 men) {
  if (Hardware)
    return 8 * popcount<true>(men & CENTRE) + 4 * popcount<true>(men & INNER_RING) +
           2 * popcount<true>(men & OUTER_RING);
  int sum = 0;
  for (; men; men &= men - 1) sum += centralisation(__builtin_ctzll(men));
  return sum;
}

template <bool Hardware>
int centre_pawns(u64 pawns) {
  return Hardware ? popcount<true>(pawns & centre_squares) : count_few(pawns & centre_squares);
}

template <bool Hardware>
int evaluate_with() {
  int score = w_material - b_material;
  score += CENTRE_PAWN_BONUS * (centre_pawns<Hardware>(w_pawn) - centre_pawns<Hardware>(b_pawn));

  // Advancement: a white pawn scores its rank, a black pawn its distance from
  // the eighth rank.
  const int w_count = piece_count[WHITE + PAWN], b_count = piece_count[BLACK + PAWN];
  score += rank_sum(w_pawn) - (7 * b_count - rank_sum(b_pawn));
  score -= DOUBLED_PAWN_PENALTY * (doubled_pawns(w_pawn, w_count) - doubled_pawns(b_pawn, b_count));

  score += minor_centralisation<Hardware>(w_knight | w_bishop) - minor_centralisation<Hardware>(b_knight | b_bishop);
  if (w_pieces + b_pieces <= KING_TERM_MAX_PIECES) score += centralisation(w_king_sq) - centralisation(b_king_sq);
  return side == BLACK ? -score : score;
}
}  // namespace

int evaluate(bool hardware) { return hardware ? evaluate_with<true>() : evaluate_with<false>(); }
