// The one global position, its key views, the game record and its legal
// moves.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "position/position.h"

TALVO_PER_THREAD int board[64];
TALVO_PER_THREAD u64 bitboard[16];
TALVO_PER_THREAD u64 occ_file, occ_diag7, occ_diag9, hash_key;
TALVO_PER_THREAD int piece_count[16];
TALVO_PER_THREAD int side, w_king_sq, b_king_sq, move_number;
TALVO_PER_THREAD int ep_square[MAX_ROWS], castling[MAX_ROWS], fifty[MAX_ROWS];
TALVO_PER_THREAD u64 key_before[MAX_ROWS];
// The game's castling geometry and variant, written only by the loader
// between searches: every thread reads the same.
int castle_rook[4];
Move castle_move[4];
u64 castle_empty[4], castle_king_path[4], castle_guard[4];
int castle_keep[64];
bool chess960, castling_as_files, standard_castling;
const u64 (*piece_keys)[64];
u64 state_keys[48];
u64 side_key;
TALVO_PER_THREAD GameRecord game_record[RECORD_SIZE]{};
TALVO_PER_THREAD int record_top;
TALVO_PER_THREAD MoveEntry legal_moves[MAX_MOVES]{};
TALVO_PER_THREAD int legal_count;

namespace {
#if defined(__x86_64__)
// Read during static initialisation, possibly before the runtime has filled
// in its processor model (MinGW does no such set-up on its own): ask it to
// first.
bool processor_has_popcount() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("popcnt") != 0;
}
#else
bool processor_has_popcount() { return false; }
#endif
}  // namespace

bool popcount_instruction = processor_has_popcount();
void use_popcount_instruction(bool on) { popcount_instruction = on && processor_has_popcount(); }

// The piece keys are the table itself read as 16 rows of 64; codes 0, 4, 8
// and 12 never stand on a square, so their rows double as the state keys.
void bind_keys() {
  piece_keys = reinterpret_cast<const u64(*)[64]>(zobrist_table.data());
  state_keys[0] = 0;
  for (int i = 1; i < 48; ++i) state_keys[i] = zobrist_table[i];
  side_key = zobrist_table[48];
}

namespace {
// The squares from a to b on one rank, both included.
u64 rank_span(int a, int b) {
  u64 span = 0;
  for (int s = a < b ? a : b; s <= (a < b ? b : a); ++s) span |= square_bit[s];
  return span;
}
}  // namespace

void set_castling_rooks(int white_king, int black_king, const int (&rooks)[4]) {
  constexpr int corner[4] = {H1, A1, H8, A8};
  for (int& keep : castle_keep) keep = CASTLE_WK | CASTLE_WQ | CASTLE_BK | CASTLE_BQ;
  standard_castling = true;
  for (int i = 0; i < 4; ++i) {
    const bool white = i < 2;
    const int king = white ? white_king : black_king, rook = rooks[i], code = (white ? WHITE : BLACK) + KING;
    if (rook >= 0 && (rook != corner[i] || king != (white ? E1 : E8))) standard_castling = false;
    castle_rook[i] = rook;
    castle_move[i] = make_move_word(king, castle_king_to[i], 0, 0, code, CASTLE_KS + (i & 1));
    castle_empty[i] = castle_king_path[i] = castle_guard[i] = 0;
    if (rook < 0) continue;
    const u64 men = square_bit[king] | square_bit[rook];
    castle_empty[i] = (rank_span(king, castle_king_to[i]) | rank_span(rook, castle_rook_to[i])) & ~men;
    castle_king_path[i] = rank_span(king, castle_king_to[i]) & ~square_bit[king];
    if ((rook & 7) == 1 && (i & 1)) castle_guard[i] = square_bit[rook - 1];
    castle_keep[king] &= white ? CASTLE_BK | CASTLE_BQ : CASTLE_WK | CASTLE_WQ;
    castle_keep[rook] &= ~(1 << i);
  }
}

void use_chess960(bool on) { chess960 = on; }

void copy_position(PositionCopy& to) {
  std::copy_n(board, 64, to.board);
  std::copy_n(bitboard, 16, to.bitboard);
  to.occ_file = occ_file;
  to.occ_diag7 = occ_diag7;
  to.occ_diag9 = occ_diag9;
  to.hash_key = hash_key;
  std::copy_n(piece_count, 16, to.piece_count);
  to.side = side;
  to.w_king_sq = w_king_sq;
  to.b_king_sq = b_king_sq;
  to.move_number = move_number;
  to.ep_square = ep_square[0];
  to.castling = castling[0];
  to.fifty = fifty[0];
  std::copy_n(game_record, record_top + 1, to.game_record);
  to.record_top = record_top;
  std::copy_n(legal_moves, legal_count, to.legal_moves);
  to.legal_count = legal_count;
}

void take_position(const PositionCopy& from) {
  std::copy_n(from.board, 64, board);
  std::copy_n(from.bitboard, 16, bitboard);
  occ_file = from.occ_file;
  occ_diag7 = from.occ_diag7;
  occ_diag9 = from.occ_diag9;
  hash_key = from.hash_key;
  std::copy_n(from.piece_count, 16, piece_count);
  side = from.side;
  w_king_sq = from.w_king_sq;
  b_king_sq = from.b_king_sq;
  move_number = from.move_number;
  ep_square[0] = from.ep_square;
  castling[0] = from.castling;
  fifty[0] = from.fifty;
  std::copy_n(from.game_record, from.record_top + 1, game_record);
  record_top = from.record_top;
  std::copy_n(from.legal_moves, from.legal_count, legal_moves);
  legal_count = from.legal_count;
  TALVO_CHECK_POSITION_ROW("state.cpp", 0);
}

void assert_fail(const char* expr, const char* file, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expr, file, line);
  std::fflush(stderr);
  std::abort();
}
