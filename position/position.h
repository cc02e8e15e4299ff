// talvo position: the one global chess position, the tables it is built on,
// the Move word, and the operations that change the position (make, unmake,
// loading a position text). Its parts, each in its own header:
//   board.h      piece codes, the position's globals and keys, the game
//                record and its legal moves, the consistency checks;
//   geometry.h   masks and attack tables, constant and computed;
//   move_word.h  the Move word's fields and its text.
// Other modules include this header only.
#pragma once

#include "board.h"
#include "geometry.h"
#include "move_word.h"

// Squares a bishop (diag) or a rook (orth) on s reaches with the occupancy
// as it stands: one shift, one mask and one read per line.
inline u64 diag_attacks(int s) { return diag7_reach(s, occ_diag7) | diag9_reach(s, occ_diag9); }
inline u64 orth_attacks(int s) { return rank_reach(s, w_men | b_men) | file_reach(s, occ_file); }

// ---------------------------------------------------------------- make / unmake
void put_piece(int c1, int b1);
void remove_piece(int c1, int b2);
void move_piece(int c1, int b1, int b2);
void make_move(Move move, int p);
void unmake_move(Move move, int p);

// ---------------------------------------------------------------- FEN and display
// The letter of each piece code as FEN and the board drawing write it (upper
// case white, lower case black); a space for the codes no man has.
inline constexpr char piece_letter[17] = " PKN BRQ pkn brq";
extern char fen_error[64];
extern const char* const start_fen;
// Reads a position text, checks that it can arise in a game and builds every
// field of the position from scratch, with a one-entry game record. A text it
// cannot accept leaves its failure text in fen_error and the starting
// position in its place; the position is never half-built.
bool set_position(const char* text);
// The game position (row 0) as a position text, in the form set_position
// reads. The text lives in one buffer that every call overwrites.
const char* position_fen();
bool validate_material();
void print_board(bool flipped);
