// talvo move generation: move lists, attack and pin queries and the legal
// generators.
//
// Lists are arrays of MoveEntry addressed by their end: every generator takes
// the first free entry and returns the entry past its last move, so stages
// chain onto one list. Generation is strictly legal: pinned men stay on their
// rays, king steps are attack-tested, check has its own evasion generator.
#pragma once

#include "position/position.h"

// ---------------------------------------------------------------- attacks
// 1 when a man of colour `by` (0 white, otherwise black) attacks square s.
// Pawns, knights, diagonal and orthogonal sliders, king, first hit wins; the
// occupancy is taken as it stands. Inline: the generators ask for every king
// destination.
inline int attacked(int s, int by) {
  const int c = by ? BLACK : WHITE;
  const u64 men = bitboard[c];
  if ((c ? w_pawn_attacks[s] : b_pawn_attacks[s]) & bitboard[c + PAWN]) return 1;
  if (knight_attacks[s] & bitboard[c + KNIGHT]) return 1;
  const u64 diag = diag_sliders & men, orth = orth_sliders & men;
  if ((bishop_rays[s] & diag) && (diag_attacks(s) & diag)) return 1;
  if ((rook_rays[s] & orth) && (orth_attacks(s) & orth)) return 1;
  return (king_attacks[s] & bitboard[c + KING]) != 0;
}

// Own men pinned to the king of the side to move; pin_ray[s] holds where a
// pinned man on s may go. One-entry cache keyed by hash_key.
u64 find_pins();
extern TALVO_PER_THREAD u64 pin_ray[64];
// Empties the pin cache (tests that edit the board behind the key's back).
void reset_pin_cache();

// ---------------------------------------------------------------- generators
MoveEntry* gen_piece_moves(MoveEntry* list, u64 targets, u64* pinned, u64 men);
MoveEntry* gen_ep(MoveEntry* list, int ep, u64 pinned);
MoveEntry* gen_captures(MoveEntry* list, int p);
// Out of check: the captures, in gen_captures' order, then the quiet moves,
// with each man's attack set computed once for both stages.
MoveEntry* gen_captures_and_quiets(MoveEntry* list, int p);
MoveEntry* gen_evasions(MoveEntry* list, int p);

// Every legal move of the position at row p: evasions when in check, else
// captures followed by quiet moves.
MoveEntry* gen_legal(MoveEntry* list, int p);
// The number of moves gen_legal would write, counted set by set (bulk
// perft).
int count_legal(int p);

// Perft: the leaves of the legal move tree `depth` plies below the position
// at row p (1 at depth 0), every move made and unmade; with `bulk` the last
// ply is counted by count_legal instead of being played. perft_divide counts
// below each root move of the game position (row 0), passes each count to
// `each` (optional) in generation order, and returns the total; with workers
// (set_workers) it splits the count over them and this thread. The deepest
// count is MAX_PERFT_DEPTH plies.
constexpr int MAX_PERFT_DEPTH = MAX_ROWS - 2;
u64 perft(int depth, int p, bool bulk);
u64 perft_divide(int depth, bool bulk, void (*each)(Move move, u64 nodes));
// Asked every 1024 inner nodes of a count when set (a front end that must
// keep reading its input during a long count); once it returns true the
// count stops early, perft_stopped is set, and perft_divide passes no more
// root moves to `each`, so that every count shown is whole. perft_divide
// clears perft_stopped as it starts. A split count asks it on the thread
// that started the count only.
extern bool (*perft_interrupt)();
extern TALVO_PER_THREAD bool perft_stopped;

// Side to move in check at the current position.
inline bool in_check() { return side == WHITE ? attacked(w_king_sq, BLACK) : attacked(b_king_sq, WHITE); }
