// The legal generators. Legality is settled before a move is written: pinned
// men stay on their pin rays, king destinations are attack-tested, castling
// tests the squares the king crosses, en passant tests the one discovered
// check along the rank that pins cannot see, and check has its own generator.
//
// Emission order is part of the behaviour (the search's node counts and the
// move chosen among equals depend on it): pieces in ascending square order,
// then pawn sets, each set in ascending destination order. Pawn sets are
// built with whole-board shifts; the colour is a template parameter so each
// side gets straight-line code without a branch per move.
#include "movegen/movegen.h"

namespace {

constexpr u64 FILE_A = 0x0101010101010101ull;
constexpr u64 FILE_H = FILE_A << 7;

inline MoveEntry* add(MoveEntry* list, Move m) {
  list->move = m;
  return list + 1;
}

// The king destinations among `dests` that the enemy does not attack, with
// the occupancy as it stands (the attacked test, done set-wise for pawns and
// king and square by square only for knights and sliders).
inline u64 safe_king_steps(u64 dests, int them) {
  if (!dests) return 0;
  const u64 pawns = bitboard[them + PAWN];
  const u64 pawn_cover = them == WHITE ? ((pawns & ~FILE_A) << 7) | ((pawns & ~FILE_H) << 9)
                                       : ((pawns & ~FILE_A) >> 9) | ((pawns & ~FILE_H) >> 7);
  dests &= ~(pawn_cover | king_attacks[lsb(bitboard[them + KING])]);
  const u64 men = bitboard[them], knights = bitboard[them + KNIGHT];
  const u64 diag = diag_sliders & men, orth = orth_sliders & men;
  if (!(knights | diag | orth)) return dests;
  u64 safe = dests;
  for (; dests; dests &= dests - 1) {
    const int t = lsb(dests);
    if ((knight_attacks[t] & knights) || ((bishop_rays[t] & diag) && (diag_attacks(t) & diag)) ||
        ((rook_rays[t] & orth) && (orth_attacks(t) & orth)))
      safe &= clear_bit[t];
  }
  return safe;
}

// The man on the destination is the move's captured code; with Quiet every
// destination is known to be empty, and the board is not read.
template <bool Quiet>
inline Move captured_bits(u32 to) {
  return Quiet ? 0 : captured_field(static_cast<Move>(board[to]));
}

// One move per destination of a man whose move word without destination and
// capture is `base`.
template <bool Quiet>
inline MoveEntry* base_targets(MoveEntry* list, Move base, u64 dests) {
  for (; dests; dests &= dests - 1) {
    const u32 t = static_cast<u32>(lsb(dests));
    list = add(list, base | to_field(t) | captured_bits<Quiet>(t));
  }
  return list;
}

inline MoveEntry* piece_targets(MoveEntry* list, int s, int code, u64 dests) {
  return base_targets<false>(list, make_move_word(s, 0, 0, 0, code, NORMAL), dests);
}

// One man's destinations before they are cut to a stage's targets, with the
// move word they share, made once for both stages.
struct PieceSet {
  Move base;
  u64 dests;
};

template <bool Quiet>
inline MoveEntry* emit_sets(MoveEntry* list, const PieceSet* first, const PieceSet* end, u64 targets) {
  for (const PieceSet* set = first; set != end; ++set)
    list = base_targets<Quiet>(list, set->base, set->dests & targets);
  return list;
}

// Bishop, rook and queen attacks of the man `code` on s selected by its type
// bits ((type & 5) == 5 diagonal, (type & 6) == 6 orthogonal).
inline u64 slider_attacks(int s, int code) {
  const u64 diag = -static_cast<u64>((code & 5) == 5), orth = -static_cast<u64>((code & 6) == 6);
  return (diag_attacks(s) & diag) | (orth_attacks(s) & orth);
}

// An unpinned knight, bishop, rook or queen. With Filter, a slider none of
// whose lines holds one of `targets` skips its lookups (worth it for the
// sparse targets of captures and evasions).
template <bool Filter>
inline u64 free_piece_attacks(int s, int code, u64 targets) {
  switch (code & TYPE) {
    case KNIGHT:
      return knight_attacks[s];
    case BISHOP:
      return !Filter || (bishop_rays[s] & targets) ? diag_attacks(s) : 0;
    case ROOK:
      return !Filter || (rook_rays[s] & targets) ? orth_attacks(s) : 0;
    default:
      return !Filter || (queen_rays[s] & targets) ? diag_attacks(s) | orth_attacks(s) : 0;
  }
}

// Hands sink(square, code, destinations) the men of `men` in emission order:
// pinned men first, along their pin rays only (a pinned knight never stays
// on its ray, so only the slider terms count), then the rest in ascending
// square order with the king, whose destinations are attack-tested, taken in
// its place. Only destinations in `targets` matter to the caller; the king's
// are cut to them here. The pinned men handled are cleared from *pinned.
template <bool Filter, class Sink>
inline void for_each_piece(u64* pinned, u64 men, u64 targets, Sink sink) {
  TALVO_CHECK("gen", (men & (w_pawn | b_pawn)) == 0, "(men & (w_pawn | b_pawn))==0");
  while (men & *pinned) {
    const int s = lsb(men & *pinned);
    men &= clear_bit[s];
    *pinned &= clear_bit[s];
    const int code = board[s];
    if ((code & TYPE) == KING) {
      TALVO_CHECK("gen", 0, "0");
    }
    sink(s, code, slider_attacks(s, code) & pin_ray[s]);
  }
  const u64 king = men & (w_king | b_king);
  const u64 below = king ? men & (king - 1) : men;
  for (u64 m = below; m; m &= m - 1) {
    const int s = lsb(m);
    sink(s, board[s], free_piece_attacks<Filter>(s, board[s], targets));
  }
  if (!king) return;
  const int k = lsb(king);
  sink(k, board[k], safe_king_steps(king_attacks[k] & targets, side ^ 8));
  for (u64 m = men & ~below & ~king; m; m &= m - 1) {
    const int s = lsb(m);
    sink(s, board[s], free_piece_attacks<Filter>(s, board[s], targets));
  }
}

// The men's destinations, collected once for both stages of
// captures_and_quiets (kept out of line: inlined, it costs more than the
// call).
[[gnu::noinline]] PieceSet* piece_sets(PieceSet* out, u64* pinned, u64 men, u64 targets) {
  for_each_piece<false>(pinned, men, targets, [&](int s, int code, u64 dests) {
    *out++ = PieceSet{make_move_word(s, 0, 0, 0, code, NORMAL), dests};
  });
  return out;
}

// Pawn geometry of one colour: the shifts towards the a-file and the h-file
// and forward, the ranks a pawn starts from and promotes from.
template <int Us>
struct Pawns {
  static constexpr bool white = Us == WHITE;
  static constexpr int code = Us + PAWN;
  static constexpr int up = white ? 8 : -8;
  static constexpr int to_a = white ? 7 : -9;
  static constexpr int to_h = white ? 9 : -7;
  static constexpr u64 start_rank = white ? 0xFF00ull : 0xFF000000000000ull;
  static constexpr u64 seventh = white ? 0xFF000000000000ull : 0xFF00ull;
  static u64 shift(u64 b, int n) { return n > 0 ? b << n : b >> -n; }
  static u64 push(u64 b) { return shift(b, up); }
  static u64 cap_a(u64 b) { return shift(b & ~FILE_A, to_a); }
  static u64 cap_h(u64 b) { return shift(b & ~FILE_H, to_h); }
};

// Writes one move per destination of `dests`, the origin being `offset`
// behind; a pinned origin keeps only destinations on its ray.
template <bool Quiet = false>
inline MoveEntry* pawn_moves(MoveEntry* list, u64 dests, int offset, int code, int kind, u64 pinned) {
  const Move base = make_move_word(0, 0, 0, 0, code, kind);
  if (pinned) {
    for (; dests; dests &= dests - 1) {
      const u32 to = static_cast<u32>(lsb(dests)), from = to - static_cast<u32>(offset);
      if ((pinned & square_bit[from]) && !(pin_ray[from] & square_bit[to])) continue;
      list = add(list, base | from_field(from) | to_field(to) | captured_bits<Quiet>(to));
    }
  } else {
    for (; dests; dests &= dests - 1) {
      const u32 to = static_cast<u32>(lsb(dests));
      list = add(list, base | from_field(to - static_cast<u32>(offset)) | to_field(to) | captured_bits<Quiet>(to));
    }
  }
  return list;
}

// Promotions onto `dests`, one entry per promotion type of `promos` in order.
template <int N>
inline MoveEntry* promotions(MoveEntry* list, u64 dests, int offset, int code, u64 pinned, const int (&promos)[N]) {
  for (; dests; dests &= dests - 1) {
    const int to = lsb(dests), from = to - offset;
    if (pinned && (pinned & square_bit[from]) && !(pin_ray[from] & square_bit[to])) continue;
    const Move base = make_move_word(from, to, 0, board[to], code, PROMOTION);
    for (int promo : promos) list = add(list, base | promo_field(static_cast<Move>(promo)));
  }
  return list;
}

constexpr int QUEEN_ONLY[1] = {QUEEN};
constexpr int UNDER[3] = {KNIGHT, BISHOP, ROOK};
constexpr int ALL_PROMOS[4] = {QUEEN, KNIGHT, BISHOP, ROOK};

// The three promotion sets in their fixed order: captures towards the a-file,
// pushes, captures towards the h-file.
template <int Us, int N>
inline MoveEntry* promotion_sets(MoveEntry* list, u64 targets, u64 pinned, const int (&promos)[N]) {
  using P = Pawns<Us>;
  const u64 pawns = bitboard[P::code] & P::seventh;
  if (!pawns) return list;
  const u64 enemy = bitboard[Us ^ 8] & targets, empty = ~(w_men | b_men) & targets;
  list = promotions(list, P::cap_a(pawns) & enemy, P::to_a, P::code, pinned, promos);
  list = promotions(list, P::push(pawns) & empty, P::up, P::code, pinned, promos);
  return promotions(list, P::cap_h(pawns) & enemy, P::to_h, P::code, pinned, promos);
}

// The pawn part of the capture stage: captures towards the a-file, then the
// h-file, en passant, queen promotions.
template <int Us>
MoveEntry* pawn_captures(MoveEntry* list, int p, u64 pinned) {
  using P = Pawns<Us>;
  const u64 enemy = bitboard[Us ^ 8];
  const u64 pawns = bitboard[P::code] & ~P::seventh;
  list = pawn_moves(list, P::cap_a(pawns) & enemy, P::to_a, P::code, NORMAL, pinned);
  list = pawn_moves(list, P::cap_h(pawns) & enemy, P::to_h, P::code, NORMAL, pinned);
  if (ep_square[p]) list = gen_ep(list, ep_square[p], pinned);
  return promotion_sets<Us>(list, ~u64{0}, pinned, QUEEN_ONLY);
}

// The squares between king and rook in standard chess, which must be empty
// to castle.
constexpr u64 W_KS_GAP = square_bit[F1] | square_bit[G1];
constexpr u64 W_QS_GAP = square_bit[B1] | square_bit[C1] | square_bit[D1];
constexpr u64 B_KS_GAP = W_KS_GAP << (A8 - A1);
constexpr u64 B_QS_GAP = W_QS_GAP << (A8 - A1);
static_assert(W_KS_GAP == 0x60 && W_QS_GAP == 0x0E);

// Castling by the loader's tables, for rights other than the standard ones
// (Chess960): the squares each right needs empty and safe, and the corner a
// b-file rook shields. Out of line, so that the standard case below stays
// small enough to be inlined into the move counter.
template <int Us>
[[gnu::noinline]] MoveEntry* castles_by_table(MoveEntry* list, int rights, u64 occ) {
  constexpr int first = Us == WHITE ? 0 : 2, them = Us ^ 8;
  for (int i = first; i < first + 2; ++i) {
    if (!(rights & (1 << i)) || (occ & castle_empty[i]) || (castle_guard[i] & orth_sliders & bitboard[them])) continue;
    u64 path = castle_king_path[i];
    while (path && !attacked(lsb(path), them)) path &= path - 1;
    if (!path) list = add(list, castle_move[i]);
  }
  return list;
}

// Castling, king side first. Not in check, so the king's square is not
// tested; a right set implies king and rook at home. While every right is a
// standard one the squares are fixed and tested as such: the move counter
// runs this at every leaf, and the table-driven loop costs it several per
// cent in branch misses.
template <int Us>
[[gnu::always_inline]] inline MoveEntry* castles(MoveEntry* list, int p) {
  const u64 occ = w_men | b_men;
  const int rights = castling[p];
  constexpr int them = Us ^ 8;
  if (!standard_castling) return castles_by_table<Us>(list, rights, occ);
  if (Us == WHITE) {
    if ((rights & CASTLE_WK) && !(occ & W_KS_GAP) && !attacked(F1, them) && !attacked(G1, them))
      list = add(list, W_CASTLE_KS);
    if ((rights & CASTLE_WQ) && !(occ & W_QS_GAP) && !attacked(C1, them) && !attacked(D1, them))
      list = add(list, W_CASTLE_QS);
  } else {
    if ((rights & CASTLE_BK) && !(occ & B_KS_GAP) && !attacked(F8, them) && !attacked(G8, them))
      list = add(list, B_CASTLE_KS);
    if ((rights & CASTLE_BQ) && !(occ & B_QS_GAP) && !attacked(C8, them) && !attacked(D8, them))
      list = add(list, B_CASTLE_QS);
  }
  return list;
}

// The pawn part of the quiet stage: single pushes, double pushes,
// under-promotions.
template <int Us>
MoveEntry* pawn_quiets(MoveEntry* list, u64 pinned) {
  using P = Pawns<Us>;
  const u64 empty = ~(w_men | b_men);
  const u64 pawns = bitboard[P::code];
  const u64 single = P::push(pawns & ~P::seventh) & empty;
  list = pawn_moves<true>(list, single, P::up, P::code, NORMAL, pinned);
  const u64 doubles = P::push(P::push(pawns & P::start_rank) & empty) & empty;
  list = pawn_moves<true>(list, doubles, 2 * P::up, P::code, DOUBLE_PUSH, pinned);
  return promotion_sets<Us>(list, ~u64{0}, pinned, UNDER);
}

template <int Us>
MoveEntry* captures(MoveEntry* list, int p) {
  u64 pinned = find_pins();
  list = gen_piece_moves(list, bitboard[Us ^ 8], &pinned, bitboard[Us] & ~bitboard[Us + PAWN]);
  return pawn_captures<Us>(list, p, pinned);
}

// captures followed by the quiet moves (castling, piece moves, pawn quiets)
// in one pass, with the piece attack sets computed once for both stages.
template <int Us>
MoveEntry* captures_and_quiets(MoveEntry* list, int p) {
  u64 pinned = find_pins();
  PieceSet sets[32];
  const PieceSet* sets_end = piece_sets(sets, &pinned, bitboard[Us] & ~bitboard[Us + PAWN], ~bitboard[Us]);
  list = emit_sets<false>(list, sets, sets_end, bitboard[Us ^ 8]);
  list = pawn_captures<Us>(list, p, pinned);
  list = castles<Us>(list, p);
  list = emit_sets<true>(list, sets, sets_end, ~(w_men | b_men));
  return pawn_quiets<Us>(list, pinned);
}

template <int Us>
MoveEntry* evasions(MoveEntry* list, int p) {
  using P = Pawns<Us>;
  constexpr int them = Us ^ 8;
  const int k = Us == WHITE ? w_king_sq : b_king_sq;
  const u64 own = bitboard[Us], enemy = bitboard[them];
  const u64 pawn_checks = Us == WHITE ? w_pawn_attacks[k] : b_pawn_attacks[k];
  const u64 checkers = enemy & ((pawn_checks & bitboard[them + PAWN]) | (knight_attacks[k] & bitboard[them + KNIGHT]) |
                                (king_attacks[k] & bitboard[them + KING]) | (diag_attacks(k) & diag_sliders) |
                                (orth_attacks(k) & orth_sliders));
  const int c1 = lsb(checkers);
  const bool single_check = (checkers & (checkers - 1)) == 0;
  u64 targets = 0;
  int d1 = direction[c1][k], d2 = 0;
  if (single_check) {
    targets = square_bit[c1];
    if (d1) targets |= between[k][c1];
    if ((board[c1] & TYPE) == PAWN) d1 = 0;
  } else {
    const int c2 = lsb(checkers & (checkers - 1));
    if ((board[c1] & TYPE) == PAWN) d1 = 0;
    d2 = (board[c2] & TYPE) == PAWN ? 0 : direction[c2][k];
  }

  // A step straight away from a checking slider passes the attack test only
  // because the king still blocks the line, hence the direction test.
  for (u64 steps = safe_king_steps(king_attacks[k] & ~own, them); steps; steps &= steps - 1) {
    const int t = lsb(steps);
    const int d = direction[k][t];
    if (d != d1 && d != d2) list = add(list, make_move_word(k, t, 0, board[t], Us + KING, NORMAL));
  }
  if (!single_check) return list;

  u64 pinned = find_pins();
  list = gen_piece_moves(list, targets, &pinned, own & ~bitboard[P::code] & ~bitboard[Us + KING]);
  const u64 empty = ~(w_men | b_men);
  const u64 pawns = bitboard[P::code], movers = pawns & ~P::seventh;
  list = pawn_moves<true>(list, P::push(movers) & empty & targets, P::up, P::code, NORMAL, pinned);
  const u64 doubles = P::push(P::push(pawns & P::start_rank) & empty) & empty & targets;
  list = pawn_moves<true>(list, doubles, 2 * P::up, P::code, DOUBLE_PUSH, pinned);
  const u64 hits = targets & enemy;
  list = pawn_moves(list, P::cap_a(movers) & hits, P::to_a, P::code, NORMAL, pinned);
  list = pawn_moves(list, P::cap_h(movers) & hits, P::to_h, P::code, NORMAL, pinned);
  const int ep = ep_square[p];
  if (ep) {
    const bool pusher_checks =
        Us == WHITE ? (b_pawn_attacks[ep - 8] & square_bit[k]) != 0 : (w_pawn_attacks[ep + 8] & square_bit[k]) != 0;
    if ((targets & square_bit[ep]) || pusher_checks) list = gen_ep(list, ep, pinned);
  }
  return promotion_sets<Us>(list, targets, pinned, ALL_PROMOS);
}

// ---------------------------------------------------------------- counting
// count_legal mirrors captures_and_quiets stage by stage, but where that
// writes one entry per destination it counts a destination set at once.

// pawn_moves, counted: a pinned origin keeps only destinations on its ray.
template <bool Instruction>
inline int count_pawn_moves(u64 dests, int offset, u64 pinned) {
  if (!pinned) return popcount<Instruction>(dests);
  int n = 0;
  for (; dests; dests &= dests - 1) {
    const int to = lsb(dests), from = to - offset;
    if ((pinned & square_bit[from]) && !(pin_ray[from] & square_bit[to])) continue;
    ++n;
  }
  return n;
}

// promotion_sets over every target, counted: each destination is four moves
// (the queen of the capture stage, the three under-promotions of the quiet
// stage).
template <int Us, bool Instruction>
inline int count_promotions(u64 pinned) {
  using P = Pawns<Us>;
  const u64 pawns = bitboard[P::code] & P::seventh;
  if (!pawns) return 0;
  const u64 enemy = bitboard[Us ^ 8], empty = ~(w_men | b_men);
  return 4 * (count_pawn_moves<Instruction>(P::cap_a(pawns) & enemy, P::to_a, pinned) +
              count_pawn_moves<Instruction>(P::push(pawns) & empty, P::up, pinned) +
              count_pawn_moves<Instruction>(P::cap_h(pawns) & enemy, P::to_h, pinned));
}

template <int Us, bool Instruction>
int count_captures_and_quiets(int p) {
  using P = Pawns<Us>;
  u64 pinned = find_pins();
  int n = 0;
  for_each_piece<false>(&pinned, bitboard[Us] & ~bitboard[Us + PAWN], ~bitboard[Us],
                        [&](int, int, u64 dests) { n += popcount<Instruction>(dests & ~bitboard[Us]); });
  const u64 enemy = bitboard[Us ^ 8], empty = ~(w_men | b_men);
  const u64 pawns = bitboard[P::code], movers = pawns & ~P::seventh;
  n += count_pawn_moves<Instruction>(P::cap_a(movers) & enemy, P::to_a, pinned);
  n += count_pawn_moves<Instruction>(P::cap_h(movers) & enemy, P::to_h, pinned);
  MoveEntry scratch[4];
  if (ep_square[p]) n += static_cast<int>(gen_ep(scratch, ep_square[p], pinned) - scratch);
  n += static_cast<int>(castles<Us>(scratch, p) - scratch);
  n += count_pawn_moves<Instruction>(P::push(movers) & empty, P::up, pinned);
  n += count_pawn_moves<Instruction>(P::push(P::push(pawns & P::start_rank) & empty) & empty, 2 * P::up, pinned);
  return n + count_promotions<Us, Instruction>(pinned);
}

template <bool Instruction>
int count_moves(int p) {
  if (in_check()) {
    MoveEntry scratch[MAX_MOVES];
    return static_cast<int>(gen_evasions(scratch, p) - scratch);
  }
  return side == WHITE ? count_captures_and_quiets<WHITE, Instruction>(p)
                       : count_captures_and_quiets<BLACK, Instruction>(p);
}

}  // namespace

MoveEntry* gen_piece_moves(MoveEntry* list, u64 targets, u64* pinned, u64 men) {
  for_each_piece<true>(pinned, men, targets,
                       [&](int s, int code, u64 dests) { list = piece_targets(list, s, code, dests & targets); });
  return list;
}

MoveEntry* gen_ep(MoveEntry* list, int ep, u64 pinned) {
  const bool white = side == WHITE;
  u64 capturers = white ? w_pawn & b_pawn_attacks[ep] : b_pawn & w_pawn_attacks[ep];
  const int v = white ? ep - 8 : ep + 8;
  const int k = white ? w_king_sq : b_king_sq;
  const u64 occ = w_men | b_men;
  // Capturer and victim leave the rank together: if they are the only men
  // between the king and an enemy rook or queen there, the capture is illegal.
  const u64 r = (v >> 3) == (k >> 3) ? orth_sliders & bitboard[side ^ 8] & rank_mask[k >> 3] : 0;
  const Move base = white ? make_move_word(0, 0, 0, BLACK + PAWN, WHITE + PAWN, EN_PASSANT)
                          : make_move_word(0, 0, 0, WHITE + PAWN, BLACK + PAWN, EN_PASSANT);
  for (; capturers; capturers &= capturers - 1) {
    const int c = lsb(capturers);
    if ((pinned & square_bit[c]) && !(pin_ray[c] & square_bit[ep])) continue;
    if (r) {
      const bool c_shielded = (occ & between[c][k]) || !(rank_reach(v, occ) & r);
      const bool v_shielded = (occ & between[v][k]) || !(rank_reach(c, occ) & r);
      if (!(c_shielded && v_shielded)) continue;
    }
    list = add(list, base | from_field(static_cast<Move>(c)) | to_field(static_cast<Move>(ep)));
  }
  return list;
}

MoveEntry* gen_captures(MoveEntry* list, int p) {
  return side == WHITE ? captures<WHITE>(list, p) : captures<BLACK>(list, p);
}
MoveEntry* gen_evasions(MoveEntry* list, int p) {
  return side == WHITE ? evasions<WHITE>(list, p) : evasions<BLACK>(list, p);
}

MoveEntry* gen_captures_and_quiets(MoveEntry* list, int p) {
  return side == WHITE ? captures_and_quiets<WHITE>(list, p) : captures_and_quiets<BLACK>(list, p);
}

MoveEntry* gen_legal(MoveEntry* list, int p) {
  if (in_check()) return gen_evasions(list, p);
  return gen_captures_and_quiets(list, p);
}

int count_legal(int p) { return popcount_instruction ? count_moves<true>(p) : count_moves<false>(p); }
