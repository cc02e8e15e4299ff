// The invariant checker: everything make, unmake and the loader keep
// incrementally, recomputed from the mailbox alone. The key is rebuilt from
// zobrist_table itself rather than through the bound key views, so a wrong
// binding shows up as well as a wrong update.
#include <cstdio>
#include <cstring>

#include "position/position.h"

namespace {

TALVO_PER_THREAD char report[192];

// Appends a field name (with its index, if any) to the report.
void add(const char* field, int index = -1) {
  const std::size_t used = std::strlen(report);
  char* end = report + used;
  const std::size_t room = sizeof report - used;
  if (index < 0)
    std::snprintf(end, room, "%s%s", used ? " " : "", field);
  else
    std::snprintf(end, room, "%s%s[%d]", used ? " " : "", field, index);
}

bool ep_square_possible(int ep) { return ep == 0 || (ep >= 16 && ep < 24) || (ep >= 40 && ep < 48); }

}  // namespace

const char* position_error(int p) {
  u64 bb[16] = {};
  int count[16] = {};
  u64 files = 0, diag7 = 0, diag9 = 0, key = 0;
  int wk = -1, bk = -1;
  for (int s = 0; s < 64; ++s) {
    const int c = board[s];
    if (!c) continue;
    bb[c] |= square_bit[s];
    bb[c & 8] |= square_bit[s];
    if ((c & 5) == 5) bb[4] |= square_bit[s];
    if ((c & 6) == 6) bb[12] |= square_bit[s];
    files |= file_rot[s];
    diag7 |= diag7_rot[s];
    diag9 |= diag9_rot[s];
    ++count[c];
    count[c & 8] += piece_value[c];
    if ((c & 7) != PAWN && (c & 7) != KING) ++count[(c & 8) + 4];
    key ^= zobrist_table[64 * c + s];
    if (c == KING) wk = s;
    if (c == BLACK + KING) bk = s;
  }
  key ^= castling[p] ? zobrist_table[castling[p]] : 0;
  key ^= ep_square[p] ? zobrist_table[ep_square[p]] : 0;
  if (side == BLACK) key ^= zobrist_table[48];

  report[0] = 0;
  for (int i = 0; i < 16; ++i)
    if (bb[i] != bitboard[i]) add("bitboard", i);
  for (int i = 0; i < 16; ++i)
    if (count[i] != piece_count[i]) add("piece_count", i);
  if (files != occ_file) add("occ_file");
  if (diag7 != occ_diag7) add("occ_diag7");
  if (diag9 != occ_diag9) add("occ_diag9");
  if (key != hash_key) add("hash_key");
  if (wk != w_king_sq || bk != b_king_sq) add("king squares");
  if (side != WHITE && side != BLACK) add("side");
  if (!ep_square_possible(ep_square[p])) add("ep_square");
  return report;
}

void check_position(int p, const char* file, int line) {
  const char* error = position_error(p);
  if (*error) assert_fail(error, file, line);
}
