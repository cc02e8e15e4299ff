// Placement primitives and make/unmake. Every change of the board goes through
// put_piece, remove_piece and move_piece, which keep the mailbox, the sixteen
// bitboards, the rotated occupancies, counts, material and the piece terms of
// the key in step. A Move carries its captured and moving codes, so nothing
// here reads the board except to check it agrees with the move. The checks'
// expressions are kept unformatted: their text is what a failure reports.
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

// A capture keeps the victim's square occupied, so of the three rotated
// occupancies only the taker's origin changes: half the work of removing the
// victim and then moving the taker in. The victim leaves the sets first, as a
// taker of the same slider kind must stay in them on b2.
void capture_piece(int c1, int c2, int b1, int b2) {
  // clang-format off
  TALVO_CHECK("move", board[b1]==c1 && board[b2]==c2 && (c2 & TYPE) != KING);
  // clang-format on
  board[b1] = ESQ;
  board[b2] = c1;
  const u64 keep = clear_bit[b2];
  bitboard[c2] &= keep;
  bitboard[c2 & 8] &= keep;
  diag_sliders &= keep | ~diag_mask[c2];
  orth_sliders &= keep | ~orth_mask[c2];
  const u64 m = square_bit[b1] | square_bit[b2];
  bitboard[c1] ^= m;
  bitboard[c1 & 8] ^= m;
  diag_sliders ^= m & diag_mask[c1];
  orth_sliders ^= m & orth_mask[c1];
  occ_file &= ~file_rot[b1];
  occ_diag7 &= ~diag7_rot[b1];
  occ_diag9 &= ~diag9_rot[b1];
  piece_count[c2] -= 1;
  piece_count[c2 & 8] -= piece_value[c2];
  piece_count[(c2 & 8) + 4] -= static_cast<int>(counted[c2]);
  hash_key ^= piece_keys[c1][b1] ^ piece_keys[c1][b2] ^ piece_keys[c2][b2];
}

// The taker goes back from b2 to b1 and the victim reappears on b2. Only
// unmake_move takes a capture back, and it restores the key whole.
void uncapture_piece(int c1, int c2, int b1, int b2) {
  // clang-format off
  TALVO_CHECK("move", board[b2]==c1 && board[b1]==ESQ);
  // clang-format on
  board[b2] = c2;
  board[b1] = c1;
  const u64 m = square_bit[b1] | square_bit[b2];
  bitboard[c1] ^= m;
  bitboard[c1 & 8] ^= m;
  diag_sliders ^= m & diag_mask[c1];
  orth_sliders ^= m & orth_mask[c1];
  const u64 bit = square_bit[b2];
  bitboard[c2] |= bit;
  bitboard[c2 & 8] |= bit;
  diag_sliders |= bit & diag_mask[c2];
  orth_sliders |= bit & orth_mask[c2];
  occ_file |= file_rot[b1];
  occ_diag7 |= diag7_rot[b1];
  occ_diag9 |= diag9_rot[b1];
  piece_count[c2] += 1;
  piece_count[c2 & 8] += piece_value[c2];
  piece_count[(c2 & 8) + 4] += static_cast<int>(counted[c2]);
}

}  // namespace

void put_piece(int c1, int b1) {
  // clang-format off
  TALVO_CHECK("move", board[b1]==ESQ);
  // clang-format on
  board[b1] = c1;
  const u64 bit = square_bit[b1];
  bitboard[c1] |= bit;
  bitboard[c1 & 8] |= bit;
  occ_file |= file_rot[b1];
  occ_diag7 |= diag7_rot[b1];
  occ_diag9 |= diag9_rot[b1];
  piece_count[c1] += 1;
  piece_count[c1 & 8] += piece_value[c1];
  hash_key ^= piece_keys[c1][b1];
  piece_count[(c1 & 8) + 4] += static_cast<int>(counted[c1]);
  diag_sliders |= bit & diag_mask[c1];
  orth_sliders |= bit & orth_mask[c1];
}

void remove_piece(int c1, int b2) {
  // clang-format off
  TALVO_CHECK("move", (board[b2]==c1) && ((c1 & TYPE) != KING));
  // clang-format on
  board[b2] = ESQ;
  const u64 keep = clear_bit[b2];
  bitboard[c1] &= keep;
  bitboard[c1 & 8] &= keep;
  occ_file &= ~file_rot[b2];
  occ_diag7 &= ~diag7_rot[b2];
  occ_diag9 &= ~diag9_rot[b2];
  piece_count[c1] -= 1;
  piece_count[c1 & 8] -= piece_value[c1];
  hash_key ^= piece_keys[c1][b2];
  piece_count[(c1 & 8) + 4] -= static_cast<int>(counted[c1]);
  diag_sliders &= keep | ~diag_mask[c1];
  orth_sliders &= keep | ~orth_mask[c1];
}

void move_piece(int c1, int b1, int b2) {
  // clang-format off
  TALVO_CHECK("move", board[b1]==c1 && board[b2]==ESQ);
  // clang-format on
  board[b1] = ESQ;
  board[b2] = c1;
  const u64 m = square_bit[b1] | square_bit[b2];
  bitboard[c1] ^= m;
  bitboard[c1 & 8] ^= m;
  diag_sliders ^= m & diag_mask[c1];
  orth_sliders ^= m & orth_mask[c1];
  occ_file ^= file_rot[b1] | file_rot[b2];
  occ_diag7 ^= diag7_rot[b1] | diag7_rot[b2];
  occ_diag9 ^= diag9_rot[b1] | diag9_rot[b2];
  hash_key ^= piece_keys[c1][b1] ^ piece_keys[c1][b2];
}

void make_move(Move move, int p) {
  const int from = move_from(move), to = move_to(move), captured = move_captured(move);
  const int piece = move_piece_code(move), kind = move_kind(move);

  key_before[p] = hash_key;
  hash_key ^= state_keys[ep_square[p]];
  ep_square[p + 1] = 0;
  fifty[p + 1] = (captured || (piece & TYPE) == PAWN) ? 0 : fifty[p] + 1;

  // Only kings and rooks moving, or a rook being taken, can change the rights.
  if ((piece & 1) && (captured & 7) != ROOK) {
    castling[p + 1] = castling[p];
  } else {
    int c = castling[p];
    switch (piece) {
      case KING:
        w_king_sq = to;
        c &= ~(CASTLE_WK | CASTLE_WQ);
        break;
      case ROOK:
        if (from == A1) c &= ~CASTLE_WQ;
        if (from == H1) c &= ~CASTLE_WK;
        break;
      case BLACK + KING:
        b_king_sq = to;
        c &= ~(CASTLE_BK | CASTLE_BQ);
        break;
      case BLACK + ROOK:
        if (from == A8) c &= ~CASTLE_BQ;
        if (from == H8) c &= ~CASTLE_BK;
        break;
    }
    if (captured == ROOK) {
      if (to == A1) c &= ~CASTLE_WQ;
      if (to == H1) c &= ~CASTLE_WK;
    } else if (captured == BLACK + ROOK) {
      if (to == A8) c &= ~CASTLE_BQ;
      if (to == H8) c &= ~CASTLE_BK;
    }
    castling[p + 1] = c;
    hash_key ^= state_keys[castling[p]] ^ state_keys[c];
  }

  int man = piece;
  switch (kind) {
    case NORMAL:
      break;
    case DOUBLE_PUSH: {
      // Record the square only when an enemy pawn can really take there, so
      // that transpositions with and without a dead ep square share a key.
      const int e = side == WHITE ? to - 8 : to + 8;
      if (side == WHITE ? (w_pawn_attacks[e] & b_pawn) : (b_pawn_attacks[e] & w_pawn)) {
        ep_square[p + 1] = e;
        hash_key ^= state_keys[e];
      }
      break;
    }
    case CASTLE_KS:
      move_piece(board[from + KS_ROOK_FROM], from + KS_ROOK_FROM, from + KS_ROOK_TO);
      fifty[p + 1] = 0;
      break;
    case CASTLE_QS:
      move_piece(board[from + QS_ROOK_FROM], from + QS_ROOK_FROM, from + QS_ROOK_TO);
      fifty[p + 1] = 0;
      break;
    case EN_PASSANT:
      remove_piece(captured, side == WHITE ? to - 8 : to + 8);
      break;
    case PROMOTION:
      remove_piece(piece, from);
      man = side + move_promo(move);
      put_piece(man, from);
      break;
  }
  if (captured && kind != EN_PASSANT)
    capture_piece(man, captured, from, to);
  else
    move_piece(man, from, to);

  side ^= 8;
  hash_key ^= side_key;
  TALVO_CHECK_POSITION_ROW("move", p + 1);
}

void unmake_move(Move move, int p) {
  const int from = move_from(move), to = move_to(move), captured = move_captured(move);
  const int piece = move_piece_code(move), kind = move_kind(move);

  side ^= 8;
  if (piece == KING) w_king_sq = from;
  if (piece == BLACK + KING) b_king_sq = from;

  switch (kind) {
    case CASTLE_KS:
      move_piece(board[from + KS_ROOK_TO], from + KS_ROOK_TO, from + KS_ROOK_FROM);
      break;
    case CASTLE_QS:
      move_piece(board[from + QS_ROOK_TO], from + QS_ROOK_TO, from + QS_ROOK_FROM);
      break;
    case EN_PASSANT:
      put_piece(captured, side == WHITE ? to - 8 : to + 8);
      move_piece(piece, to, from);
      hash_key = key_before[p];
      TALVO_CHECK_POSITION_ROW("move", p);
      return;
    case PROMOTION:
      remove_piece(side + move_promo(move), to);
      put_piece(piece, to);
      break;
  }
  if (captured)
    uncapture_piece(piece, captured, from, to);
  else
    move_piece(piece, to, from);
  hash_key = key_before[p];
  TALVO_CHECK_POSITION_ROW("move", p);
}
