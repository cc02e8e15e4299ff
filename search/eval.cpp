// Static evaluation: material plus five small terms (centre pawns, pawn
// advancement, doubled pawns, minor-piece centralisation and, with few pieces
// left, king centralisation). Everything comes from incrementally kept state
// (material sums, pawn counts, piece bitboards, king squares), so a call is a
// few whole-board bit operations and two short loops over the minor pieces,
// with no branch on where the pawns stand. Scored for white, then turned to
// the side to move. The same score is also worked out for the position after
// a move, from what the move changes, so that the search need not play a
// move whose quiescence node only stands pat.
#include <array>

#include "search/search.h"

namespace {
constexpr u64 CENTRE = 0x0000001818000000;  // d4, e4, d5, e5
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

// The sum of the ranks (0..7) of the men of b: from the men counted per rank,
// one multiply weights byte r by r and gathers the products in the top byte. No byte of the product reaches
// 256 even with every square taken, so nothing carries.
constexpr int rank_sum(u64 b) { return static_cast<int>((byte_counts(b) * 0x0001020304050607) >> 56); }
static_assert(rank_sum(0xFF00) == 8 && rank_sum(u64{1} << 63) == 7 && rank_sum(~u64{0}) == 224);

// The files holding at least one man of b, one bit per file.
constexpr int occupied_files(u64 b) {
  b |= b >> 32;
  b |= b >> 16;
  b |= b >> 8;
  return static_cast<int>(b & 0xFF);
}

// Pawns standing behind another pawn of their colour on the same file: every
// pawn but the first on each file it holds.
template <bool Instruction>
int doubled_pawns(u64 pawns, int count) {
  return count - popcount<Instruction>(static_cast<u64>(occupied_files(pawns)));
}

// The centralisation of the men of b: by rings with the population count
// instruction, otherwise a short loop over the (at most four) men.
template <bool Instruction>
int minor_centralisation(u64 men) {
  if (Instruction)
    return 8 * popcount<true>(men & CENTRE) + 4 * popcount<true>(men & INNER_RING) +
           2 * popcount<true>(men & OUTER_RING);
  int sum = 0;
  for (; men; men &= men - 1) sum += centralisation(lsb(men));
  return sum;
}

// Everything the evaluation reads, per colour (index side >> 3). Taken from
// the position as it stands, or worked out for the position after a move
// without playing it; both are scored by the same function.
struct EvalInputs {
  u64 pawns[2];
  u64 minors[2];
  int pawn_count[2];
  int material[2];
  int pieces;  // both sides' knights, bishops, rooks and queens
  int king_sq[2];
  int side;
};

EvalInputs inputs_now() {
  return {{w_pawn, b_pawn},
          {w_knight | w_bishop, b_knight | b_bishop},
          {piece_count[WHITE + PAWN], piece_count[BLACK + PAWN]},
          {w_material, b_material},
          w_pieces + b_pieces,
          {w_king_sq, b_king_sq},
          side};
}

// Per man code: all ones for a pawn, all ones for a knight or bishop, 1 for
// a man counted among the pieces (what a capture of it takes away; ESQ, the
// code of no capture, takes nothing).
constexpr auto code_table = [](auto test) {
  std::array<u64, 16> a{};
  for (int c = 0; c < 16; ++c) a[c] = test(c & TYPE);
  return a;
};
constexpr auto PAWN_BITS = code_table([](int t) { return t == PAWN ? ~u64{0} : 0; });
constexpr auto MINOR_BITS = code_table([](int t) { return t == KNIGHT || t == BISHOP ? ~u64{0} : 0; });
constexpr auto COUNTED = code_table([](int t) { return u64{t != ESQ && t != PAWN}; });

// The inputs as make_move would leave them after m, by side Us: the mover's
// and the victim's sets, counts and material, the king square, the side to
// move. Castling's rook is neither scored nor counted apart, so only its king
// moves here. Masks rather than a branch on the mover's and the victim's
// kind, which the processor cannot foresee.
template <int Us>
EvalInputs inputs_after(Move m) {
  constexpr int us = Us >> 3, them = us ^ 1;
  EvalInputs in = inputs_now();
  const int from = move_from(m), to = move_to(m), kind = move_kind(m);
  const int piece = move_piece_code(m), captured = move_captured(m);
  const u64 from_to = square_bit[from] | square_bit[to];
  if (kind == PROMOTION) [[unlikely]] {
    const int promo = move_promo(m);
    in.pawns[us] &= clear_bit[from];
    --in.pawn_count[us];
    in.material[us] += piece_value[promo] - piece_value[PAWN];
    ++in.pieces;
    in.minors[us] |= square_bit[to] & MINOR_BITS[promo];
  } else {
    in.pawns[us] ^= from_to & PAWN_BITS[piece];
    in.minors[us] ^= from_to & MINOR_BITS[piece];
    if (piece == Us + KING) in.king_sq[us] = to;
  }
  const int victim = kind == EN_PASSANT ? square_behind(to) : to;
  in.material[them] -= piece_value[captured];
  in.pawns[them] &= ~(square_bit[victim] & PAWN_BITS[captured]);
  in.pawn_count[them] -= static_cast<int>(PAWN_BITS[captured] & 1);
  in.minors[them] &= ~(square_bit[to] & MINOR_BITS[captured]);
  in.pieces -= static_cast<int>(COUNTED[captured]);
  in.side = Us ^ 8;
  return in;
}

template <bool Instruction>
int evaluate_inputs(const EvalInputs& in) {
  const u64 w_pawns = in.pawns[0], b_pawns = in.pawns[1];
  int score = in.material[0] - in.material[1];
  score += CENTRE_PAWN_BONUS * (popcount<Instruction>(w_pawns & CENTRE) - popcount<Instruction>(b_pawns & CENTRE));

  // Advancement: a white pawn scores its rank, a black pawn its distance from
  // the eighth rank.
  const int w_count = in.pawn_count[0], b_count = in.pawn_count[1];
  score += rank_sum(w_pawns) - (7 * b_count - rank_sum(b_pawns));
  score -= DOUBLED_PAWN_PENALTY *
           (doubled_pawns<Instruction>(w_pawns, w_count) - doubled_pawns<Instruction>(b_pawns, b_count));

  score += minor_centralisation<Instruction>(in.minors[0]) - minor_centralisation<Instruction>(in.minors[1]);
  if (in.pieces <= KING_TERM_MAX_PIECES) score += centralisation(in.king_sq[0]) - centralisation(in.king_sq[1]);
  return in.side == BLACK ? -score : score;
}

int evaluate_with(const EvalInputs& in) {
  return popcount_instruction ? evaluate_inputs<true>(in) : evaluate_inputs<false>(in);
}
// The full evaluation of the position after m (kept out of line, so that
// the quick cases of evaluate_after need no registers saved).
[[gnu::noinline]] int evaluate_moved(Move m) {
  return evaluate_with(side == WHITE ? inputs_after<WHITE>(m) : inputs_after<BLACK>(m));
}
}  // namespace

int evaluate() { return evaluate_with(inputs_now()); }
int evaluate_after(Move m, int now) {
  // Rooks and queens are scored by material only, and kings only while few
  // pieces are left: a quiet move of one of those just hands the score to
  // the other side, and a quiet minor or scored king move changes its
  // centralisation alone (masked in rather than branched on: the kind of
  // the mover cannot be foreseen).
  const int piece = move_piece_code(m);
  if (!is_tactical(m) && (piece & TYPE) != PAWN) {
    const bool scored = MINOR_BITS[piece] || ((piece & TYPE) == KING && w_pieces + b_pieces <= KING_TERM_MAX_PIECES);
    const int gain = centralisation(move_to(m)) - centralisation(move_from(m));
    return -(now + (gain & -static_cast<int>(scored)));
  }
  return evaluate_moved(m);
}
