// talvo position, the board state: piece codes, the one global position, its
// keys, the game record with the legal moves of the game position, and the
// consistency checks.
//
// Layout. The position is a set of plain globals: a 64-entry mailbox `board`,
// sixteen bitboards indexed by piece code (the colour slots 0/8 hold all men of
// a colour, slots 4/12 the diagonal and orthogonal sliders of both colours),
// three rotated occupancies (files, a8-h1 diagonals, a1-h8 diagonals) that
// turn every slider lookup into one shift, one mask and one table read, an
// incrementally kept Zobrist key, per-code counts with material sums, and
// per-ply rows for what unmake cannot reconstruct (en-passant square,
// castling rights, fifty-move counter). The search plays on this single
// position; row 0 is always the game position, make at row p writes row p+1.
//
// Squares are 0..63, a1 = 0, h1 = 7, h8 = 63; bit n of a bitboard is square n.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "platform/platform.h"

using u64 = std::uint64_t;
using u32 = std::uint32_t;
using Move = std::uint32_t;

// The lowest square of a set (lsb), and the same taking it out of the set
// (pop_lsb). Never called with an empty set, which lets the compiler drop the
// zero case that std::countr_zero otherwise handles.
inline int lsb(u64 b) {
  if (!b) __builtin_unreachable();
  return std::countr_zero(b);
}
inline int pop_lsb(u64& b) {
  const int s = lsb(b);
  b &= b - 1;
  return s;
}

// ---------------------------------------------------------------- population count
// The men of b counted per byte, so per rank: the bit-parallel count stopped
// before the bytes are summed.
constexpr u64 byte_counts(u64 b) {
  b -= (b >> 1) & 0x5555555555555555;
  b = (b & 0x3333333333333333) + ((b >> 2) & 0x3333333333333333);
  return (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0F;
}

// The default build runs on every x86-64 processor, so the instruction is
// used only where start-up found it (popcount_instruction); otherwise the
// bytes' counts are summed with one multiply. The move counter and the
// evaluation pick the variant once per call (the template); everything else
// calls popcount(b).
extern bool popcount_instruction;
// For tests: false runs the bit-parallel count everywhere, true goes back to
// the instruction where the processor has it.
void use_popcount_instruction(bool on);

template <bool Instruction>
inline int popcount(u64 b) {
#if defined(__x86_64__)
  if (Instruction) {
    u64 n;
    asm("popcnt %1, %0" : "=r"(n) : "r"(b));
    return static_cast<int>(n);
  }
#endif
  return static_cast<int>((byte_counts(b) * 0x0101010101010101) >> 56);
}
inline int popcount(u64 b) { return popcount_instruction ? popcount<true>(b) : popcount<false>(b); }

// ---------------------------------------------------------------- piece codes
// code = colour | type. The type values make single bit tests classify a man:
// type & 4 slider, (type & 5) == 5 diagonal, (type & 6) == 6 orthogonal,
// (type & 7) == 1 pawn, type & 1 a man whose moves never touch castling.
constexpr int ESQ = 0;
constexpr int PAWN = 1;
constexpr int KING = 2;
constexpr int KNIGHT = 3;
constexpr int BISHOP = 5;
constexpr int ROOK = 6;
constexpr int QUEEN = 7;
constexpr int TYPE = 7;
constexpr int WHITE = 0;
constexpr int BLACK = 8;

constexpr int CASTLE_WK = 1;
constexpr int CASTLE_WQ = 2;
constexpr int CASTLE_BK = 4;
constexpr int CASTLE_BQ = 8;

// The squares castling moves men between and tests.
constexpr int A1 = 0, B1 = 1, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7;
constexpr int A8 = 56, B8 = 57, C8 = 58, D8 = 59, E8 = 60, F8 = 61, G8 = 62, H8 = 63;

constexpr int MAX_ROWS = 72;

// ---------------------------------------------------------------- the position
// Every thread that searches or counts has a position of its own.
extern TALVO_PER_THREAD int board[64];
extern TALVO_PER_THREAD u64 bitboard[16];
extern TALVO_PER_THREAD u64 occ_file;
extern TALVO_PER_THREAD u64 occ_diag7;
extern TALVO_PER_THREAD u64 occ_diag9;
extern TALVO_PER_THREAD u64 hash_key;
extern TALVO_PER_THREAD int piece_count[16];
extern TALVO_PER_THREAD int side;
extern TALVO_PER_THREAD int w_king_sq;
extern TALVO_PER_THREAD int b_king_sq;
extern TALVO_PER_THREAD int move_number;
extern TALVO_PER_THREAD int ep_square[MAX_ROWS];
extern TALVO_PER_THREAD int castling[MAX_ROWS];
extern TALVO_PER_THREAD int fifty[MAX_ROWS];
// The key as make_move found it at row p, which unmake_move puts back instead
// of undoing every term of the move.
extern TALVO_PER_THREAD u64 key_before[MAX_ROWS];

// ---------------------------------------------------------------- castling rooks
// Castling is played as Chess960 plays it, standard chess being the case of
// the king on e1/e8 and the rooks in the corners: whatever the files of king
// and rook, the king lands on g1/c1 (g8/c8) and the rook on f1/d1 (f8/d8).
// The files are fixed for a whole game, so the loader works out per right
// (indexed by the right's bit number: 0 white king side, 1 white queen side,
// 2 black king side, 3 black queen side) everything the generator and
// make/unmake need, and the search never asks where a rook started.
//   castle_rook       the rook's home square;
//   castle_move       the move, as the king's step to its destination;
//   castle_empty      the squares king and rook cross or land on, which must
//                     be empty but for the two of them;
//   castle_king_path  the squares the king crosses and lands on, none of
//                     which may be attacked;
//   castle_guard      the corner beyond a queen-side rook on the b-file: the
//                     rook shields the king's path from a rook or queen
//                     there until it leaves;
//   castle_keep       per square, the rights a move from or to it keeps (a
//                     right is lost when its king or rook leaves home or the
//                     rook is taken there).
extern int castle_rook[4];
extern Move castle_move[4];
extern u64 castle_empty[4];
extern u64 castle_king_path[4];
extern u64 castle_guard[4];
extern int castle_keep[64];
// Where castling puts the king and the rook, per right.
inline constexpr int castle_king_to[4] = {G1, C1, G8, C8};
inline constexpr int castle_rook_to[4] = {F1, D1, F8, D8};
// Every right the game has belongs to a king on e1/e8 and a rook in its
// corner, as in standard chess: the generator then tests fixed squares.
extern bool standard_castling;
// Fills the castling tables for the game's kings and castling rooks (-1 for
// a right the game does not have).
void set_castling_rooks(int white_king, int black_king, const int (&rooks)[4]);

// Chess960 is on: castling fields are read in Shredder-FEN and X-FEN and
// castling is written as the king taking its own rook. Off, standard chess
// reads and writes exactly as it always has.
extern bool chess960;
// The castling field of the game's position text was read as file letters
// (Shredder-FEN), and is written back in that form.
extern bool castling_as_files;
void use_chess960(bool on);

// Named bitboard and count slots. Macros rather than references: the address
// of a thread's own array is not a constant, so a reference bound to it would
// have to be looked up on every use.
#define w_men (bitboard[0])
#define w_pawn (bitboard[1])
#define w_king (bitboard[2])
#define w_knight (bitboard[3])
#define diag_sliders (bitboard[4])
#define w_bishop (bitboard[5])
#define w_rook (bitboard[6])
#define w_queen (bitboard[7])
#define b_men (bitboard[8])
#define b_pawn (bitboard[9])
#define b_king (bitboard[10])
#define b_knight (bitboard[11])
#define orth_sliders (bitboard[12])
#define b_bishop (bitboard[13])
#define b_rook (bitboard[14])
#define b_queen (bitboard[15])
#define w_material (piece_count[0])
#define w_pieces (piece_count[4])
#define b_material (piece_count[8])
#define b_pieces (piece_count[12])

// A side can still force mate with a pawn, a rook or a queen, two bishops, or
// a bishop and a knight; knights alone or a lone bishop cannot.
inline bool has_mating_material(int colour) {
  const int* c = piece_count + colour;
  return c[PAWN] || c[ROOK] || c[QUEEN] || c[BISHOP] >= 2 || (c[BISHOP] == 1 && c[KNIGHT] >= 1);
}

// ---------------------------------------------------------------- keys
// 1024 fixed random constants, the first 1024 outputs of splitmix64 from a
// fixed seed, made by the compiler; the position key and the opening book's
// key are both drawn from them, so the book's generator and the engine cannot
// disagree about a key.
namespace keys_detail {
constexpr u64 ZOBRIST_SEED = 0x7A1B0C0FFEE15EEDull;
constexpr u64 splitmix64(u64& state) {
  u64 z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace keys_detail
inline constexpr auto zobrist_table = [] {
  std::array<u64, 1024> keys{};
  u64 state = keys_detail::ZOBRIST_SEED;
  for (u64& key : keys) key = keys_detail::splitmix64(state);
  return keys;
}();
static_assert(zobrist_table[0] == 0x6F8F1C66EC24D7E1ull && zobrist_table[1023] == 0xDA64D41DA57CAC2Full);
// piece_keys[code][square] is zobrist_table[code * 64 + square], read in
// place; state_keys serves castling values (0..15) and en-passant squares
// (16..23, 40..47), entry 0 is 0; side_key is xored in with black to move.
extern const u64 (*piece_keys)[64];
extern u64 state_keys[48];
extern u64 side_key;
// Binds the three key views to zobrist_table (run once at start-up).
void bind_keys();

// ---------------------------------------------------------------- game record
struct GameRecord {
  u64 key;
  int ep_square;
  int fifty;
  int castling;
  Move move;
};
static_assert(sizeof(GameRecord) == 24);

constexpr int RECORD_SIZE = 201;
extern TALVO_PER_THREAD GameRecord game_record[RECORD_SIZE];
extern TALVO_PER_THREAD int record_top;

// A move list's entry: the move and the score it is ordered by.
struct MoveEntry {
  Move move;
  std::int32_t score;
};
static_assert(sizeof(MoveEntry) == 8);
// The most entries any generator writes for one position (no legal position
// has more than 218 moves): the size of every move list.
constexpr int MAX_MOVES = 256;
// The legal moves of the game position (row 0): the game rebuilds them after
// every change to it, and the root search keeps its best lines in front.
extern TALVO_PER_THREAD MoveEntry legal_moves[MAX_MOVES];
extern TALVO_PER_THREAD int legal_count;

// The game position with its record and legal moves, as one thread hands it
// to others: copy_position fills `to` from this thread's, take_position makes
// it this thread's (the position at row 0, the record and the list).
struct PositionCopy {
  int board[64];
  u64 bitboard[16];
  u64 occ_file, occ_diag7, occ_diag9, hash_key;
  int piece_count[16];
  int side, w_king_sq, b_king_sq, move_number;
  int ep_square, castling, fifty;
  GameRecord game_record[RECORD_SIZE];
  int record_top;
  MoveEntry legal_moves[MAX_MOVES];
  int legal_count;
};
void copy_position(PositionCopy& to);
void take_position(const PositionCopy& from);

// The repetition scan over the game record: how many entries hold hash_key
// at distances first, first + 2, ... plies back from entry record_top (so
// every one with the same side to move as the first), no further back than
// `last` plies nor before entry 0. Counting stops at `enough`.
inline int record_repetitions(int first, int last, int enough) {
  int found = 0;
  for (int d = first; d <= last && record_top - d >= 0; d += 2)
    if (game_record[record_top - d].key == hash_key && ++found == enough) break;
  return found;
}

// ---------------------------------------------------------------- assertions
// Consistency checks that stay active in every build: a failure reports the
// text given with the check (its expression as a reader knows it), the
// source name and the line, then aborts.
[[noreturn]] void assert_fail(const char* expr, const char* file, int line);
#define TALVO_CHECK(file, expr, text) ((expr) ? (void)0 : assert_fail(text, file, __LINE__))

// The invariant checker: recomputes the bitboards, rotated occupancies,
// counts and material, king squares and key from `board`, `side` and row p,
// and names every field that disagrees ("" when the position is consistent).
// The text lives in one buffer that the next call overwrites.
const char* position_error(int p);
// Reports the position_error of row p as a failed check (file, line), if any.
void check_position(int p, const char* file, int line);
// Builds configured with TALVO_CHECK_POSITION run the checker after every
// make, unmake and position load; elsewhere it costs nothing.
#ifdef TALVO_CHECK_POSITION
#define TALVO_CHECK_POSITION_ROW(file, p) check_position(p, file, __LINE__)
#else
#define TALVO_CHECK_POSITION_ROW(file, p) ((void)0)
#endif
