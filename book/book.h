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
// A record: the key (little-endian u64), one signed weight per move slot,
// then the slots' little-endian 16-bit moves. In record 0 the key field is
// the number of entries and move slot 0 the fewest men for a probe.
constexpr int BOOK_SLOTS = 32;
constexpr int BOOK_KEY_OFFSET = 0;
constexpr int BOOK_WEIGHT_OFFSET = 8;
constexpr int BOOK_MOVE_OFFSET = BOOK_WEIGHT_OFFSET + BOOK_SLOTS;
static_assert(BOOK_MOVE_OFFSET + 2 * BOOK_SLOTS == BOOK_RECORD_BYTES);
// The table as stored: 924 little-endian records of 104 bytes.
extern const unsigned char book_data[BOOK_RECORDS * BOOK_RECORD_BYTES];
// The key field of record i of a table in this layout.
u64 book_record_key(const unsigned char* table, int i);
// Writes the key and the first `count` weights and moves of a record; the
// other slots are left as they are (zero in a fresh table).
void put_book_record(unsigned char* record, u64 key, const int* weights, const int* moves, int count);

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

  // From the header: the number of entries and the fewest men on the board
  // for a probe.
  std::int32_t count;
  std::int32_t min_men;

 private:
  std::uint32_t usable;  // 1 from construction on; while 0 nothing is found
  const u64* keys;
  u64 last_key;

 public:
  // The entry found by the last lookup, its moves mapped back after a
  // mirrored hit.
  std::int8_t weights[BOOK_SLOTS];
  std::uint16_t moves[BOOK_SLOTS];
  std::int32_t move_count;

 private:
  std::uint32_t mirrored;
  const unsigned char* table;
};

extern OpeningBook opening_book;

constexpr int mirror_square(int s) { return (7 - s / 8) * 8 + s % 8; }

// The probe position of the game position (row 0).
BookPosition book_position();
// Coordinate text of a book move into out (at least 6 bytes).
void book_move_text(int book_move, char* out);
