// talvo opening book: a sorted table of 104-byte records compiled into the
// program (generated, beside zobrist_table, by book/bookgen from the readable
// book source), and the prober that keys a position, finds it directly or as
// its colour mirror, and draws one weighted move.
#pragma once

#include <cstdint>

#include "position/position.h"

// 66 signed bytes: book piece codes of a1..h8 (1 pawn, 2 knight, 3 bishop,
// 4 rook, 5 queen, 6 king, 7 rook that may still castle, +8 black), then the
// side to move (0 white) and the en-passant square (16..47 counts as set).
struct BookPosition {
  std::int8_t square[64];
  std::int8_t side;
  std::int8_t ep;
};
static_assert(sizeof(BookPosition) == 66);

constexpr int BOOK_RECORDS = 924;  // header + 923 entries
constexpr int BOOK_RECORD_BYTES = 104;
// The table as stored: 924 little-endian records of 104 bytes.
extern const unsigned char book_data[BOOK_RECORDS * BOOK_RECORD_BYTES];

class OpeningBook {
 public:
  // The program's book: seeds rand() from the calendar time and reads its
  // counts from the header record of book_data.
  OpeningBook();
  // A book over another table in the same layout (tests); does not reseed.
  explicit OpeningBook(const unsigned char* records);

  // The weighted book move for p (book move code), 0 for none; draws one
  // rand() exactly when an entry with moves is found.
  int probe(const BookPosition& p);
  // Steps of probe up to the draw: fills the last-probe fields and returns
  // the number of moves found (mapped back after a mirrored hit).
  int lookup(const BookPosition& p);
  // The move of the loaded list chosen by a draw r in 0..99, 0 when r falls
  // beyond the weights.
  int choose(int r) const;
  u64 book_key(const BookPosition& p) const;
  int find_entry(u64 key) const;

  std::int32_t count;
  std::int32_t min_men;
  std::uint32_t usable;
  const u64* keys;
  u64 last_key;
  std::int8_t weights[32];
  std::uint16_t moves[32];
  std::int32_t move_count;
  std::uint32_t mirrored;
  const unsigned char* table;
};

extern OpeningBook opening_book;

constexpr int mirror_square(int s) { return (7 - s / 8) * 8 + s % 8; }

// The probe position of the game position (row 0).
BookPosition book_position();
// Coordinate text of a book move into out (at least 6 bytes).
void book_move_text(int book_move, char* out);
