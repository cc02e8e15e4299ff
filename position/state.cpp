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

void assert_fail(const char* expr, const char* file, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expr, file, line);
  std::fflush(stderr);
  std::abort();
}
