// The one global position, its key views, the game record and its legal
// moves.
#include <cstdio>
#include <cstdlib>

#include "position/position.h"

int board[64];
u64 bitboard[16];
u64 occ_file, occ_diag7, occ_diag9, hash_key;
int piece_count[16];
int side, w_king_sq, b_king_sq, move_number;
int ep_square[MAX_ROWS], castling[MAX_ROWS], fifty[MAX_ROWS];
u64 key_before[MAX_ROWS];
int castle_rook[4];
Move castle_move[4];
u64 castle_empty[4], castle_king_path[4], castle_guard[4];
int castle_keep[64];
bool chess960, castling_as_files;
const u64 (*piece_keys)[64];
u64 state_keys[48];
u64 side_key;
GameRecord game_record[RECORD_SIZE];
int record_top;
MoveEntry legal_moves[MAX_MOVES];
int legal_count;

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

void set_castling_rooks(int w_king, int b_king, const int (&rooks)[4]) {
  for (int& keep : castle_keep) keep = CASTLE_WK | CASTLE_WQ | CASTLE_BK | CASTLE_BQ;
  for (int i = 0; i < 4; ++i) {
    const bool white = i < 2;
    const int king = white ? w_king : b_king, rook = rooks[i], code = (white ? WHITE : BLACK) + KING;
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

void assert_fail(const char* expr, const char* file, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expr, file, line);
  std::fflush(stderr);
  std::abort();
}
