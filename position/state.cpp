#include <cstdio>
#include <cstdlib>

#include "position/position.h"

int board[64];
u64 bitboard[16];
u64 occ_file, occ_diag7, occ_diag9, hash_key;
int piece_count[16];
int side, w_king_sq, b_king_sq, move_number;
int ep_square[MAX_ROWS], castling[MAX_ROWS], fifty[MAX_ROWS];
const u64 (*piece_keys)[64];
u64 state_keys[48];
u64 side_key;
GameRecord game_record[RECORD_SIZE];
int record_top;

void bind_keys() {}

void assert_fail(const char* expr, const char* file, int line) {
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expr, file, line);
  std::fflush(stderr);
  std::abort();
}
