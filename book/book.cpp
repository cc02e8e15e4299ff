// talvo opening book prober.
//
// The table is read in place from its little-endian bytes, so the generated
// source stays a plain byte array and the prober works on any host. A probe
// keys the position with the book's own piece coding, looks it up (an
// interpolation guess from the key's top bits, galloping out to a bracket,
// then binary search), retries with the colours mirrored so that one entry
// serves both sides of a symmetrical position, and draws one weighted move.
#include "book/book.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

u64 read_u64(const unsigned char* p) {
  u64 v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

unsigned read_u16(const unsigned char* p) { return static_cast<unsigned>(p[0] | (p[1] << 8)); }

// Book piece codes indexed by talvo piece code (rooks get 4 here; a rook
// that may still castle is promoted to 7 by the caller).
constexpr std::int8_t book_code[16] = {0, 1, 6, 2, 0, 3, 4, 5, 0, 9, 14, 10, 0, 11, 12, 13};

bool ep_counts(int e) { return e >= 16 && e <= 47; }

}  // namespace

OpeningBook opening_book;

OpeningBook::OpeningBook() : OpeningBook(book_data) { std::srand(static_cast<unsigned>(std::time(nullptr))); }

OpeningBook::OpeningBook(const unsigned char* records)
    : count(static_cast<std::int32_t>(read_u64(records + BOOK_KEY_OFFSET) & 0xFFFFFFFFu)),
      min_men(static_cast<std::int16_t>(read_u16(records + BOOK_MOVE_OFFSET))),
      keys(zobrist_table.data()),
      weights{},
      moves{},
      move_count(0),
      table(records) {}

u64 OpeningBook::book_key(const BookPosition& p) const {
  u64 key = 0;
  for (int s = 0; s < 64; ++s)
    if (p.square[s]) key ^= keys[64 * p.square[s] + s];
  if (p.side) key ^= keys[512];
  if (ep_counts(p.ep)) key ^= keys[p.ep];
  return key;
}

int OpeningBook::find_entry(u64 key) const {
  const int n = count;
  auto K = [this](int i) { return book_record_key(table, i); };
  const int b = n >> 8;
  // The keys are uniform, so the top bits place the entry to within a few
  // records; the gallop only matters for an unlucky guess.
  const float f = static_cast<float>(static_cast<std::uint32_t>(key >> 33)) * (1.0f / 2147483648.0f);
  int guess = static_cast<int>(static_cast<float>(n) * f) + b + 1;
  if (guess >= n) guess = n;
  int lo = guess - (2 * b + 2);
  if (lo <= 0) lo = 1;
  int hi = guess;
  if (K(lo) > key) {
    int s = 2 * b + 2;
    for (;;) {
      hi = lo;
      lo -= s;
      if (lo <= 0) {
        lo = 1;
        break;
      }
      if (K(lo) <= key) break;
      s *= 2;
    }
  } else if (K(hi) < key) {
    int t = b + 1;
    for (;;) {
      lo = hi;
      t *= 2;
      hi += t;
      if (hi > n) {
        hi = n;
        break;
      }
      if (K(hi) >= key) break;
    }
  }
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    u64 k = K(mid);
    if (key < k)
      hi = mid - 1;
    else if (key > k)
      lo = mid + 1;
    else
      return mid;
  }
  return 0;
}

int OpeningBook::lookup(const BookPosition& p) {
  int men = 0;
  for (int s = 0; s < 64; ++s) {
    if (p.square[s] < 0 || p.square[s] > 15) return 0;
    men += p.square[s] != 0;
  }
  if (men < min_men) return 0;
  move_count = 0;

  auto copy_entry = [this](int i) {
    const unsigned char* r = table + static_cast<long>(i) * BOOK_RECORD_BYTES;
    move_count = 0;
    for (int k = 0; k < BOOK_SLOTS; ++k) {
      weights[k] = static_cast<std::int8_t>(r[BOOK_WEIGHT_OFFSET + k]);
      moves[k] = static_cast<std::uint16_t>(read_u16(r + BOOK_MOVE_OFFSET + 2 * k));
    }
    while (move_count < BOOK_SLOTS && moves[move_count]) ++move_count;
  };

  int i = find_entry(book_key(p));
  if (i) {
    copy_entry(i);
    return move_count;
  }
  BookPosition m{};
  for (int s = 0; s < 64; ++s)
    if (p.square[s]) m.square[mirror_square(s)] = static_cast<std::int8_t>(p.square[s] ^ 8);
  m.side = p.side == 0 ? 1 : 0;
  m.ep = ep_counts(p.ep) ? static_cast<std::int8_t>(mirror_square(p.ep)) : 0;
  i = find_entry(book_key(m));
  if (!i) return 0;
  copy_entry(i);
  for (int k = 0; k < move_count; ++k) {
    const Move mv = moves[k];
    const Move from = static_cast<Move>(mirror_square(move_from(mv)));
    const Move to = static_cast<Move>(mirror_square(move_to(mv)));
    moves[k] = static_cast<std::uint16_t>((mv & MOVE_PROMO_BITS) | to_field(to) | from_field(from));
  }
  return move_count;
}

int OpeningBook::choose(int r) const {
  int sum = 0;
  for (int k = 0; k < move_count; ++k) {
    sum += weights[k];
    if (r < sum) return moves[k];
  }
  return 0;
}

int OpeningBook::probe(const BookPosition& p) {
  if (lookup(p) == 0) return 0;
  return choose(std::rand() % 100);
}

u64 book_record_key(const unsigned char* table, int i) {
  return read_u64(table + static_cast<long>(i) * BOOK_RECORD_BYTES + BOOK_KEY_OFFSET);
}

void put_book_record(unsigned char* record, u64 key, const int* weights, const int* moves, int count) {
  for (int i = 0; i < 8; ++i) record[BOOK_KEY_OFFSET + i] = static_cast<unsigned char>(key >> (8 * i));
  for (int k = 0; k < count; ++k) {
    record[BOOK_WEIGHT_OFFSET + k] = static_cast<unsigned char>(weights[k]);
    record[BOOK_MOVE_OFFSET + 2 * k] = static_cast<unsigned char>(moves[k] & 0xFF);
    record[BOOK_MOVE_OFFSET + 2 * k + 1] = static_cast<unsigned char>(moves[k] >> 8);
  }
}

BookPosition book_position() {
  BookPosition p{};
  for (int s = 0; s < 64; ++s) p.square[s] = book_code[board[s]];
  // Only a rook on its corner with the matching right still castles.
  if (board[0] == ROOK && (castling[0] & CASTLE_WQ)) p.square[0] = 7;
  if (board[7] == ROOK && (castling[0] & CASTLE_WK)) p.square[7] = 7;
  if (board[56] == (BLACK | ROOK) && (castling[0] & CASTLE_BQ)) p.square[56] = 15;
  if (board[63] == (BLACK | ROOK) && (castling[0] & CASTLE_BK)) p.square[63] = 15;
  p.side = static_cast<std::int8_t>(side);
  p.ep = static_cast<std::int8_t>(ep_square[0]);
  return p;
}

void book_move_text(int book_move, char* out) {
  // Book promotion codes 2..5 are knight, bishop, rook and queen; the letter
  // is written in upper case.
  static constexpr int promo_type[8] = {0, 0, KNIGHT, BISHOP, ROOK, QUEEN, 0, 0};
  const Move m = static_cast<Move>(book_move);
  std::strcpy(out, move_to_text(make_move_word(move_from(m), move_to(m), promo_type[move_promo(m)], 0, 0, NORMAL)));
  out[4] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[4])));
}
