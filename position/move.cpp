// Placement primitives and make/unmake. Every change of the board goes through
// five inline steps (drop, lift, step, take, untake) that keep the mailbox,
// the sixteen bitboards, the rotated occupancies, counts and material in step;
// put_piece, remove_piece and move_piece add the piece terms of the key. A
// Move carries its captured and moving codes, so nothing here reads the board
// except to check it agrees with the move; a failed check reports the text
// given with it.
#include "position/position.h"

namespace {

// Per-code masks so that the slider unions and the piece counts are updated
// without a branch on the (unpredictable) type of the man: all ones for a
// diagonal or orthogonal slider, 1 for a man counted in w_pieces/b_pieces.
constexpr auto by_code = [](auto test) {
  std::array<u64, 16> a{};
  for (int c = 0; c < 16; ++c) a[c] = test(c);
  return a;
};
constexpr auto diag_mask = by_code([](int c) { return (c & 7) && (c & 5) == 5 ? ~u64{0} : 0; });
constexpr auto orth_mask = by_code([](int c) { return (c & 7) && (c & 6) == 6 ? ~u64{0} : 0; });
constexpr auto counted = by_code([](int c) { return u64{(c & 7) != PAWN && (c & 3) != 0}; });
static_assert(diag_mask[QUEEN] != 0 && orth_mask[BLACK + QUEEN] != 0 && diag_mask[ROOK] == 0 && orth_mask[BISHOP] == 0);
static_assert(counted[KNIGHT] == 1 && counted[BLACK + KING] == 1 && counted[PAWN] == 0 && counted[QUEEN] == 1 &&
              counted[BISHOP] == 1);

// The board side of the changes a move is made of: mailbox, bitboards, slider
// unions, rotated occupancies and counts, but not the key. make_move
// keeps the key in a register and writes it once, unmake_move puts back the
// key make found, so neither pays for the key term by term through memory.
// The public placement primitives below add the key term to these.

// The squares of `m` change membership in the sets of a man of code c: its
// code's set, its colour's set and its slider union, if any.
[[gnu::always_inline]] inline void flip_sets(int c, u64 m) {
  bitboard[c] ^= m;
  bitboard[c & 8] ^= m;
  diag_sliders ^= m & diag_mask[c];
  orth_sliders ^= m & orth_mask[c];
}

// A man of code c joins (one) or leaves (minus one) the counts: its code's,
// its colour's material and its colour's piece count.
[[gnu::always_inline]] inline void count_man(int c, int one) {
  piece_count[c] += one;
  piece_count[c & 8] += one * piece_value[c];
  piece_count[(c & 8) + 4] += one * static_cast<int>(counted[c]);
}

// A man is set down on an empty square.
[[gnu::always_inline]] inline void drop_man(int c1, u32 b1) {
  TALVO_CHECK("move", board[b1] == ESQ, "board[b1]==ESQ");
  board[b1] = c1;
  flip_sets(c1, square_bit[b1]);
  occ_file |= file_rot[b1];
  occ_diag7 |= diag7_rot[b1];
  occ_diag9 |= diag9_rot[b1];
  count_man(c1, 1);
}

// A man other than a king is lifted off its square.
[[gnu::always_inline]] inline void lift_man(int c1, u32 b2) {
  TALVO_CHECK("move", board[b2] == c1 && (c1 & TYPE) != KING, "(board[b2]==c1) && ((c1 & TYPE) != KING)");
  board[b2] = ESQ;
  flip_sets(c1, square_bit[b2]);
  occ_file &= ~file_rot[b2];
  occ_diag7 &= ~diag7_rot[b2];
  occ_diag9 &= ~diag9_rot[b2];
  count_man(c1, -1);
}

// A man steps from b1 to the empty square b2.
[[gnu::always_inline]] inline void step_man(int c1, u32 b1, u32 b2) {
  TALVO_CHECK("move", board[b1] == c1 && board[b2] == ESQ, "board[b1]==c1 && board[b2]==ESQ");
  board[b1] = ESQ;
  board[b2] = c1;
  flip_sets(c1, square_bit[b1] | square_bit[b2]);
  occ_file ^= file_rot[b1] | file_rot[b2];
  occ_diag7 ^= diag7_rot[b1] | diag7_rot[b2];
  occ_diag9 ^= diag9_rot[b1] | diag9_rot[b2];
}

// A capture keeps the victim's square occupied, so of the three rotated
// occupancies only the taker's origin changes: half the work of removing the
// victim and then moving the taker in. The victim leaves the sets first, as a
// taker of the same slider kind must stay in them on b2.
[[gnu::always_inline]] inline void take_man(int c1, int c2, u32 b1, u32 b2) {
  TALVO_CHECK("move", board[b1] == c1 && board[b2] == c2 && (c2 & TYPE) != KING,
              "board[b1]==c1 && board[b2]==c2 && (c2 & TYPE) != KING");
  board[b1] = ESQ;
  board[b2] = c1;
  flip_sets(c2, square_bit[b2]);
  flip_sets(c1, square_bit[b1] | square_bit[b2]);
  occ_file &= ~file_rot[b1];
  occ_diag7 &= ~diag7_rot[b1];
  occ_diag9 &= ~diag9_rot[b1];
  count_man(c2, -1);
}

// The taker goes back from b2 to b1 and the victim reappears on b2.
[[gnu::always_inline]] inline void untake_man(int c1, int c2, u32 b1, u32 b2) {
  TALVO_CHECK("move", board[b2] == c1 && board[b1] == ESQ, "board[b2]==c1 && board[b1]==ESQ");
  board[b2] = c2;
  board[b1] = c1;
  flip_sets(c1, square_bit[b1] | square_bit[b2]);
  flip_sets(c2, square_bit[b2]);
  occ_file |= file_rot[b1];
  occ_diag7 |= diag7_rot[b1];
  occ_diag9 |= diag9_rot[b1];
  count_man(c2, 1);
}

// The key term of a man on a square, read from the key table in place (the
// piece_keys view costs a load of its pointer on every use).
inline u64 piece_key(int code, u32 square) { return zobrist_table[code * 64 + square]; }

// A double push records the square it crossed only when an enemy pawn can
// really take there, so that transpositions with and without a dead ep
// square share a key.
[[gnu::always_inline]] inline u64 crossed_square_key(int us, int to, int p) {
  const int e = square_behind(to);
  if (!(us == WHITE ? (w_pawn_attacks[e] & b_pawn) : (b_pawn_attacks[e] & w_pawn))) return 0;
  ep_square[p + 1] = e;
  return state_keys[e];
}

// The moves make_extras and unmake_extras are for: en passant and promotion
// (castling has a shape of its own).
constexpr bool has_extra_steps(int kind) { return kind != NORMAL && kind != DOUBLE_PUSH; }

// The extra steps of en passant and promotion, out of line and after the
// mover has stepped, so that every other move runs straight through
// make_move. A promotion has stepped the pawn; it turns into the new
// man on the destination. The side to move has already changed, so the
// mover's colour is read from the move.
[[gnu::noinline]] void make_extras(Move move) {
  const int to = move_to(move), captured = move_captured(move);
  const int piece = move_piece_code(move), kind = move_kind(move), us = piece & 8;
  u64 key = hash_key;

  switch (kind) {
    case EN_PASSANT: {
      const int victim = square_behind(to);
      lift_man(captured, victim);
      key ^= piece_key(captured, victim);
      break;
    }
    case PROMOTION: {
      const int man = us + move_promo(move);
      lift_man(piece, to);
      drop_man(man, to);
      key ^= piece_key(piece, to) ^ piece_key(man, to);
      break;
    }
  }
  hash_key = key;
}

// The mirror image for unmake_move, after the mover has stepped back: the
// extra steps of en passant and promotion. A promotion has stepped
// the new man back; it turns into the pawn again on the origin.
[[gnu::noinline]] void unmake_extras(Move move) {
  const int from = move_from(move), to = move_to(move), captured = move_captured(move);
  const int piece = move_piece_code(move), kind = move_kind(move), us = piece & 8;

  switch (kind) {
    case EN_PASSANT:
      drop_man(captured, square_behind(to));
      break;
    case PROMOTION:
      lift_man(us + move_promo(move), from);
      drop_man(piece, from);
      break;
  }
}

// Castling's king and rook from (k1, r1) to (k2, r2), whatever their files:
// either man may start on the other's destination or already stand on its
// own, so both leave their squares before either is set down, and the sets
// are flipped by the XOR of the two squares (nothing for a man that stays).
// Unmake is the same move backwards.
[[gnu::always_inline]] inline void shift_castling_men(int king, int rook, u32 k1, u32 r1, u32 k2, u32 r2) {
  TALVO_CHECK("move", board[k1] == king && board[r1] == rook, "board[k1]==king && board[r1]==rook");
  board[k1] = board[r1] = ESQ;
  board[r2] = rook;
  board[k2] = king;
  flip_sets(king, square_bit[k1] ^ square_bit[k2]);
  flip_sets(rook, square_bit[r1] ^ square_bit[r2]);
  occ_file = (occ_file & ~(file_rot[k1] | file_rot[r1])) | file_rot[k2] | file_rot[r2];
  occ_diag7 = (occ_diag7 & ~(diag7_rot[k1] | diag7_rot[r1])) | diag7_rot[k2] | diag7_rot[r2];
  occ_diag9 = (occ_diag9 & ~(diag9_rot[k1] | diag9_rot[r1])) | diag9_rot[k2] | diag9_rot[r2];
  (king == KING ? w_king_sq : b_king_sq) = static_cast<int>(k2);
}

// Castling, its own shape: the rook's squares come from the game's castling
// tables, and rights, clock and key are settled as make_shaped settles them
// with the rook's terms added.
[[gnu::noinline]] void make_castle(Move move, int p) {
  const int i = castle_index(move), king = move_piece_code(move), rook = (king & 8) + ROOK;
  const u32 kf = static_cast<u32>(move_from(move)), kt = static_cast<u32>(move_to(move));
  const u32 rf = static_cast<u32>(castle_rook[i]), rt = static_cast<u32>(castle_rook_to[i]);

  key_before[p] = hash_key;
  const int rights = castling[p], left = rights & castle_keep[kf];
  hash_key ^= state_keys[ep_square[p]] ^ side_key ^ state_keys[rights] ^ state_keys[left] ^ piece_key(king, kf) ^
              piece_key(king, kt) ^ piece_key(rook, rf) ^ piece_key(rook, rt);
  ep_square[p + 1] = 0;
  fifty[p + 1] = 0;
  castling[p + 1] = left;
  shift_castling_men(king, rook, kf, rf, kt, rt);
  side ^= 8;
  TALVO_CHECK_POSITION_ROW("move", p + 1);
}

[[gnu::noinline]] void unmake_castle(Move move, int p) {
  const int i = castle_index(move), king = move_piece_code(move), rook = (king & 8) + ROOK;
  const u32 kf = static_cast<u32>(move_from(move)), kt = static_cast<u32>(move_to(move));
  const u32 rf = static_cast<u32>(castle_rook[i]), rt = static_cast<u32>(castle_rook_to[i]);
  side ^= 8;
  shift_castling_men(king, rook, kt, rt, kf, rf);
  hash_key = key_before[p];
  TALVO_CHECK_POSITION_ROW("move", p);
}

}  // namespace

void put_piece(int c1, int b1) {
  drop_man(c1, b1);
  hash_key ^= piece_key(c1, b1);
}

void remove_piece(int c1, int b2) {
  lift_man(c1, b2);
  hash_key ^= piece_key(c1, b2);
}

void move_piece(int c1, int b1, int b2) {
  step_man(c1, b1, b2);
  hash_key ^= piece_key(c1, b1) ^ piece_key(c1, b2);
}

namespace {

// make_move and unmake_move in a few shapes, one body each with what the
// shape knows settled at compile time, so that the common moves run straight
// through on scratch registers instead of saving and restoring registers on
// every move. Takes: the move captures on its destination (en passant takes
// behind it). Kind: the move's kind when the shape knows it (a plain move, a
// double push), ANY_KIND for the rest. The plain step, the most frequent
// move, is played inside make_move and unmake_move themselves; each other
// shape has a function of its own.
constexpr int ANY_KIND = -1;

template <bool Takes, int Kind>
[[gnu::always_inline]] inline void make_shaped(Move move, int p) {
  // Squares unsigned: they index the tables without a widening step.
  const u32 from = static_cast<u32>(move_from(move)), to = static_cast<u32>(move_to(move));
  // A step captures nothing on its destination; en passant's victim is the
  // extras' business.
  const int captured = Takes ? move_captured(move) : 0, piece = move_piece_code(move);
  const int kind = Kind == ANY_KIND ? move_kind(move) : Kind;

  // Row p + 1 and the key are finished and stored before the board changes
  // (a double push tests enemy pawns only), so that the key holds no
  // register through the steps.
  key_before[p] = hash_key;
  u64 key = hash_key ^ state_keys[ep_square[p]] ^ side_key ^ piece_key(piece, from) ^ piece_key(piece, to);
  if (Takes) key ^= piece_key(captured, to);
  ep_square[p + 1] = 0;
  if (kind == DOUBLE_PUSH) key ^= crossed_square_key(piece & 8, static_cast<int>(to), p);
  // A double push is a pawn's: it resets the clock, keeps the rights and
  // moves no king.
  constexpr bool pawn_push = Kind == DOUBLE_PUSH;
  fifty[p + 1] = (Takes || pawn_push || (piece & TYPE) == PAWN) ? 0 : fifty[p] + 1;
  // Rights change only while some are left.
  const int rights = castling[p];
  castling[p + 1] = rights;
  if (!pawn_push && rights) {
    const int left = rights & castle_keep[from] & castle_keep[to];
    castling[p + 1] = left;
    key ^= state_keys[rights] ^ state_keys[left];
  }
  hash_key = key;

  if (Takes)
    take_man(piece, captured, from, to);
  else
    step_man(piece, from, to);
  // Kings are followed by square; in the endgame most moves are theirs.
  if (!pawn_push && (piece & TYPE) == KING) (piece == KING ? w_king_sq : b_king_sq) = static_cast<int>(to);
  side ^= 8;

  if (has_extra_steps(kind)) make_extras(move);
  TALVO_CHECK_POSITION_ROW("move", p + 1);
}

template <bool Takes, int Kind>
[[gnu::always_inline]] inline void unmake_shaped(Move move, int p) {
  // Squares unsigned: they index the tables without a widening step.
  const u32 from = static_cast<u32>(move_from(move)), to = static_cast<u32>(move_to(move));
  const int piece = move_piece_code(move), kind = Kind == ANY_KIND ? move_kind(move) : Kind;

  // A promotion's destination holds the new man until the extras turn it
  // back into the pawn.
  const int man = kind == PROMOTION ? (piece & 8) + move_promo(move) : piece;
  side ^= 8;
  if (Takes)
    untake_man(man, move_captured(move), from, to);
  else
    step_man(man, to, from);
  hash_key = key_before[p];

  if ((piece & TYPE) == KING) (piece == KING ? w_king_sq : b_king_sq) = static_cast<int>(from);
  if (has_extra_steps(kind)) unmake_extras(move);
  TALVO_CHECK_POSITION_ROW("move", p);
}

// The shapes by one test of the move word each, the most frequent first;
// each test holds only for moves the tests before it turned away (a plain
// capture is a kind-NORMAL move that is not a plain step).
constexpr Move shape_bits(Move m) { return m & (MOVE_KIND_BITS | MOVE_CAPTURED_BITS); }
constexpr bool is_plain_step(Move m) { return shape_bits(m) == kind_field(NORMAL); }
constexpr bool is_double_push(Move m) { return shape_bits(m) == kind_field(DOUBLE_PUSH); }
constexpr bool is_plain_capture(Move m) { return (m & MOVE_KIND_BITS) == kind_field(NORMAL); }
constexpr bool takes_on_destination(Move m) { return move_captured(m) && move_kind(m) != EN_PASSANT; }

template <bool Takes, int Kind>
[[gnu::noinline]] void make_apart(Move move, int p) {
  make_shaped<Takes, Kind>(move, p);
}
template <bool Takes, int Kind>
[[gnu::noinline]] void unmake_apart(Move move, int p) {
  unmake_shaped<Takes, Kind>(move, p);
}

[[gnu::noinline]] void make_other(Move move, int p) {
  if (is_double_push(move))
    make_apart<false, DOUBLE_PUSH>(move, p);
  else if (is_plain_capture(move))
    make_apart<true, NORMAL>(move, p);
  else if (takes_on_destination(move))
    make_apart<true, ANY_KIND>(move, p);
  else if (is_castle(move))
    make_castle(move, p);
  else
    make_apart<false, ANY_KIND>(move, p);
}

[[gnu::noinline]] void unmake_other(Move move, int p) {
  if (is_plain_capture(move))
    unmake_apart<true, NORMAL>(move, p);
  else if (takes_on_destination(move))
    unmake_apart<true, ANY_KIND>(move, p);
  else if (is_castle(move))
    unmake_castle(move, p);
  else
    unmake_apart<false, ANY_KIND>(move, p);
}

}  // namespace

void make_move(Move move, int p) {
  if (!is_plain_step(move)) return make_other(move, p);
  make_shaped<false, NORMAL>(move, p);
}

// A double push steps back like a plain move: the row it wrote is left behind.
void unmake_move(Move move, int p) {
  if (!is_plain_step(move) && !is_double_push(move)) return unmake_other(move, p);
  unmake_shaped<false, NORMAL>(move, p);
}
