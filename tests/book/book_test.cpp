// The prober against the shipped table and against small tables built here:
// lookup by key with its interpolation guess and galloping, the mirrored
// lookup, the weighted choice, the men threshold and the probe position.
#include <cstdlib>
#include <vector>

#include "book/book_fixture.h"

namespace {

// Moves and weights run in parallel; weights may be the shorter list, since make_table fills the
// rest with zeros.
struct TableEntry {
  u64 key;
  std::vector<int> moves;
  std::vector<int> weights;
};

// A table in the shipped layout: header record, then the entries as given
// (callers pass them in ascending key order).
std::vector<unsigned char> make_table(const std::vector<TableEntry>& entries) {
  // One record more than there are entries: the header takes record 0, so entries[i] lands in
  // record i + 1. This is why the tests expect find_entry to return i + 1 for entry i, leaving 0
  // free to mean "not found".
  std::vector<unsigned char> t((entries.size() + 1) * BOOK_RECORD_BYTES);
  // The weights come by value because the next line pads this copy, leaving the caller's table
  // alone.
  auto put = [&](int i, u64 key, const std::vector<int>& moves, std::vector<int> weights) {
    // A single count is passed for both arrays below, so they must be equally long. The header
    // passes no weights at all and gets a zero for its one move.
    weights.resize(moves.size());
    put_book_record(&t[static_cast<size_t>(i) * BOOK_RECORD_BYTES], key, weights.data(), moves.data(),
                    static_cast<int>(moves.size()));
  };
  // The header reuses the entry layout: the key field carries the number of entries and the first
  // move field the fewest men (25) at which the book answers.
  put(0, entries.size(), {25}, {});
  for (size_t i = 0; i < entries.size(); ++i)
    put(static_cast<int>(i + 1), entries[i].key, entries[i].moves, entries[i].weights);
  return t;
}

// From square in bits 0-5, to square in bits 6-11, with a1 = 0 and h8 = 63: e2e4 is 12 | 28 << 6 =
// 1804. Callers put a promotion code in from bit 12 up.
constexpr int book_move(int from, int to) { return from | (to << 6); }

TEST_F(BookTest, HeaderGivesCountAndMinimumMen) {
  EXPECT_EQ(opening_book.count, 923);
  EXPECT_EQ(opening_book.min_men, 25);
  // Strictly ascending, so a duplicate key fails too. The loop starts at 2 because record 0 is the
  // header and has no place in the order.
  for (int i = 2; i <= opening_book.count; ++i)
    ASSERT_LT(book_record_key(book_data, i - 1), book_record_key(book_data, i)) << "entries out of order at " << i;
}

TEST_F(BookTest, EveryEntryIsFoundAndNoKeyBesideOne) {
  const int n = opening_book.count;
  for (int i = 1; i <= n; ++i) ASSERT_EQ(opening_book.find_entry(book_record_key(book_data, i)), i);
  // Just outside both ends of the table, and at the extremes of the key range, the search must
  // stop at a miss without running off the table.
  EXPECT_EQ(opening_book.find_entry(book_record_key(book_data, 1) - 1), 0);
  EXPECT_EQ(opening_book.find_entry(0), 0);
  EXPECT_EQ(opening_book.find_entry(book_record_key(book_data, n) + 1), 0);
  EXPECT_EQ(opening_book.find_entry(~u64{0}), 0);
  // Between entries, k + 1 is tried unless it is itself the next key.
  for (int i = 1; i < n; ++i) {
    const u64 k = book_record_key(book_data, i);
    if (book_record_key(book_data, i + 1) - k > 1) {
      ASSERT_EQ(opening_book.find_entry(k + 1), 0) << i;
    }
    // With a gap of exactly 2, k - 1 is the previous key plus 1, which the round before has
    // already tried; with a gap of 1 it is a stored key.
    if (i > 1 && k - book_record_key(book_data, i - 1) > 2) {
      ASSERT_EQ(opening_book.find_entry(k - 1), 0) << i;
    }
  }
}

// Keys crowded at one end of the range put the interpolation guess far from
// the entry, so the search must gallop the whole way down or up.
TEST_F(BookTest, LookupGallopsBothWaysOnSkewedKeys) {
  struct Case {
    const char* name;
    u64 base;
    u64 step;
  };
  // A step of 0 selects the two-cluster layout. The huge keys start 923000 below the maximum and
  // end 1000 below it, so neither the last key + 1 nor ~0 collides with a stored key.
  const Case cases[] = {
      {"all keys tiny: guess low, gallop up", 1000, 1000},
      {"all keys huge: guess high, gallop down", ~u64{0} - 923 * 1000ull, 1000},
      {"two clusters", 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<TableEntry> entries;
    for (int i = 0; i < 923; ++i) {
      // Two clusters: 400 keys from 5000 to 8990, the other 523 just above the middle of the
      // 64-bit range. In all three layouts the keys are at least 10 apart, so key + 1 is never
      // another entry.
      u64 key = c.step ? c.base + c.step * static_cast<u64>(i)
                       : (i < 400 ? 5000 + 10 * static_cast<u64>(i) : (~u64{0} >> 1) + 10 * static_cast<u64>(i));
      entries.push_back({key, {book_move(12, 28)}, {100}});
    }
    const std::vector<unsigned char> table = make_table(entries);
    OpeningBook book(table.data());
    ASSERT_EQ(book.count, 923) << c.name;
    for (int i = 0; i < 923; ++i) {
      ASSERT_EQ(book.find_entry(entries[i].key), i + 1) << c.name << " entry " << i;
      ASSERT_EQ(book.find_entry(entries[i].key + 1), 0) << c.name << " after " << i;
    }
    EXPECT_EQ(book.find_entry(entries.front().key - 1), 0) << c.name;
    EXPECT_EQ(book.find_entry(~u64{0}), 0) << c.name;
  }
}

TEST_F(BookTest, StartPositionOffersTheSixFirstMoves) {
  const BookPosition p = book_position();
  // lookup returns the number of moves and leaves them in the book's moves and weights arrays,
  // which the next lookup overwrites.
  ASSERT_EQ(opening_book.lookup(p), 6);
  const int moves[] = {book_move(12, 28), book_move(11, 27), book_move(6, 21),
                       book_move(10, 26), book_move(9, 25),  book_move(13, 29)};
  // Percentages in the same order as the moves; they add up to 100.
  const int weights[] = {35, 30, 15, 10, 6, 4};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(opening_book.moves[k], moves[k]) << k;
    EXPECT_EQ(opening_book.weights[k], weights[k]) << k;
  }
}

// The start position with Black to move is not stored; its colour mirror is
// the start position with White to move, whose moves come back reflected.
TEST_F(BookTest, MirroredHitMapsTheMovesBack) {
  const BookPosition p = position_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  // The direct key must miss, or the six moves below would prove nothing about the mirrored
  // lookup.
  ASSERT_EQ(opening_book.find_entry(opening_book.book_key(p)), 0);
  ASSERT_EQ(opening_book.lookup(p), 6);
  // Reflection flips the rank and keeps the file, which is square ^ 56: 12 becomes 52 and 28
  // becomes 36.
  EXPECT_EQ(opening_book.moves[0], book_move(52, 36));  // e2e4 -> e7e5
  EXPECT_EQ(opening_book.moves[2], book_move(62, 45));  // g1f3 -> g8f6
  EXPECT_EQ(opening_book.weights[2], 15);
  for (int k = 0; k < 6; ++k) {
    char text[8];
    book_move_text(opening_book.moves[k], text);
    // The text is parsed against the game position, which position_of left with Black to move, so
    // this loop has to run before the start position is loaded again.
    EXPECT_NE(text_to_move(text), 0u) << text << " is not legal for Black";
  }
  // A promotion keeps its piece through the mapping.
  load_fen(start_fen);
  // Keyed for White to move while p has Black to move, so only the mirrored lookup can hit. The
  // move is not legal here, and lookup returns it all the same.
  const std::vector<unsigned char> table =
      make_table({{opening_book.book_key(book_position()), {book_move(52, 60) | (5 << 12)}, {100}}});
  OpeningBook book(table.data());
  ASSERT_EQ(book.lookup(p), 1);
  EXPECT_EQ(book.moves[0], book_move(12, 4) | (5 << 12));
}

TEST_F(BookTest, WeightedChoiceFollowsTheDraw) {
  const u64 k1 = opening_book.book_key(book_position());
  // Playing the move changes the game position that book_position reads, hence k1 is taken before
  // it and k2 after.
  ASSERT_TRUE(play("e2e4"));
  const BookPosition after_e4 = book_position();
  const u64 k2 = opening_book.book_key(after_e4);
  const int a = book_move(52, 36), b = book_move(50, 34);
  std::vector<TableEntry> entries = {{k1, {a, b}, {60, 40}}, {k2, {a, b}, {50, 40}}};
  // The table needs ascending keys. Both entries hold the same moves, so swapping keys and weights
  // is enough.
  if (k2 < k1) std::swap(entries[0].key, entries[1].key), std::swap(entries[0].weights, entries[1].weights);
  const std::vector<unsigned char> table = make_table(entries);
  OpeningBook book(table.data());

  ASSERT_TRUE(load_fen(start_fen));
  ASSERT_EQ(book.lookup(book_position()), 2);
  // choose works on the result of the latest lookup and runs through the weights cumulatively:
  // draws 0-59 give a, 60-99 give b.
  for (int r = 0; r < 100; ++r) ASSERT_EQ(book.choose(r), r < 60 ? a : b) << "draw " << r;

  ASSERT_EQ(book.lookup(after_e4), 2);
  // These weights add up to only 90, so draws 90-99 fall past the last move and give 0, no move.
  for (int r = 0; r < 100; ++r) ASSERT_EQ(book.choose(r), r < 50 ? a : r < 90 ? b : 0) << "draw " << r;
}

// One rand() per probe that reaches the choice, none for a miss.
TEST_F(BookTest, ProbeDrawsOnceOnlyWhenItChooses) {
  // Seeding twice alike reveals the numbers the probe will meet: if it draws exactly once, the
  // next rand() must be the second of them.
  std::srand(12345);
  const int first = std::rand();
  const int second = std::rand();
  std::srand(12345);
  const int move = opening_book.probe(book_position());
  // The probe leaves its lookup result in place, so choose can be asked again with the draw
  // reduced to 0-99.
  EXPECT_EQ(move, opening_book.choose(first % 100));
  EXPECT_EQ(std::rand(), second);

  // The position is set up before reseeding, so that only the probe stands between the seed and
  // the check.
  const BookPosition miss = position_of("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  std::srand(12345);
  EXPECT_EQ(opening_book.probe(miss), 0);
  EXPECT_EQ(std::rand(), first);
}

// Men are counted on the probe position itself: a table holding both a
// 25-man and a 24-man position answers only for the first.
TEST_F(BookTest, TwentyFiveMenProbeTwentyFourDoNot) {
  // Black has all 16 men; White has 6 pawns, a king and two rooks here, and one pawn fewer in p24.
  const BookPosition p25 = position_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPP2/R3K2R w KQkq - 0 1");
  const BookPosition p24 = position_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPP3/R3K2R w KQkq - 0 1");
  int men25 = 0, men24 = 0;
  for (int s = 0; s < 64; ++s) men25 += p25.square[s] != 0, men24 += p24.square[s] != 0;
  ASSERT_EQ(men25, 25);
  ASSERT_EQ(men24, 24);
  u64 k25 = opening_book.book_key(p25), k24 = opening_book.book_key(p24);
  // The entries differ in nothing but the key, so min and max put them in order without swapping
  // anything else.
  std::vector<TableEntry> entries = {{std::min(k25, k24), {book_move(4, 6)}, {100}},
                                     {std::max(k25, k24), {book_move(4, 6)}, {100}}};
  const std::vector<unsigned char> table = make_table(entries);
  OpeningBook book(table.data());
  EXPECT_EQ(book.lookup(p25), 1);
  EXPECT_EQ(book.probe(p25), book_move(4, 6));
  EXPECT_EQ(book.lookup(p24), 0);
  EXPECT_EQ(book.probe(p24), 0);
}

TEST_F(BookTest, ProbeRejectsBytesOutsideTheBookCodes) {
  BookPosition p = book_position();
  // 16 is one above 15, the code of a black rook with its castling right; -1 is one below the 0 of
  // an empty square.
  p.square[20] = 16;
  EXPECT_EQ(opening_book.probe(p), 0);
  p.square[20] = -1;
  EXPECT_EQ(opening_book.probe(p), 0);
}

TEST_F(BookTest, RookWithoutItsRightIsAnotherPosition) {
  const BookPosition full = book_position();
  // A rook that may still castle has a code of its own, 7 instead of 4, and black men add 8 (15 =
  // 7 + 8). Castling rights thus reach the key through the squares.
  EXPECT_EQ(full.square[0], 7);
  EXPECT_EQ(full.square[7], 7);
  EXPECT_EQ(full.square[56], 15);
  EXPECT_EQ(full.square[63], 15);
  EXPECT_EQ(full.square[4], 6);
  EXPECT_EQ(full.square[59], 13);
  const BookPosition no_wq = position_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1");
  EXPECT_EQ(no_wq.square[0], 4);
  EXPECT_EQ(no_wq.square[7], 7);
  EXPECT_NE(opening_book.book_key(no_wq), opening_book.book_key(full));
  EXPECT_EQ(opening_book.lookup(no_wq), 0);
  EXPECT_EQ(opening_book.lookup(full), 6);
}

TEST_F(BookTest, OnlyEnPassantBytesOnRanksThreeToSixCount) {
  BookPosition p = book_position();
  const u64 none = opening_book.book_key(p);
  // Ranks three to six are squares 16-47. 15 and 48 lie just outside, and 127 and -128 are the
  // ends of the signed byte.
  for (int ep : {0, 1, 15, 48, 63, 127, -1, -128}) {
    p.ep = static_cast<std::int8_t>(ep);
    EXPECT_EQ(opening_book.book_key(p), none) << ep;
  }
  // Inside the range the key changes even though no capture is possible in this position. Leaving
  // out a pointless square is therefore up to book_position, as the next test checks.
  for (int ep : {16, 20, 45, 47}) {
    p.ep = static_cast<std::int8_t>(ep);
    EXPECT_NE(opening_book.book_key(p), none) << ep;
  }
}

TEST_F(BookTest, ProbePositionTakesTheGamesEnPassantSquare) {
  ASSERT_TRUE(play("e2e4"));
  EXPECT_EQ(book_position().ep, 0);  // no black pawn can take on e3
  EXPECT_EQ(book_position().side, BLACK);
  ASSERT_TRUE(play("d7d5 e4e5 f7f5"));
  // The white pawn on e5 can take the pawn that just passed f6, which is square 5 * 8 + 5 = 45.
  EXPECT_EQ(book_position().ep, 45);
  EXPECT_EQ(book_position().side, WHITE);
}

TEST_F(BookTest, BookMoveText) {
  struct Case {
    int move;
    const char* text;
  };
  // Codes 2 to 5 add N, B, R or Q; 1, 6 and 7 add no letter. The text is made from the bits alone,
  // whether or not such a move could be played.
  const Case cases[] = {
      {book_move(12, 28), "e2e4"},
      {book_move(62, 45), "g8f6"},
      {book_move(0, 63), "a1h8"},
      {book_move(52, 60) | (5 << 12), "e7e8Q"},
      {book_move(52, 60) | (2 << 12), "e7e8N"},
      {book_move(52, 60) | (3 << 12), "e7e8B"},
      {book_move(52, 60) | (4 << 12), "e7e8R"},
      {book_move(52, 60) | (1 << 12), "e7e8"},
      {book_move(52, 60) | (6 << 12), "e7e8"},
      {book_move(52, 60) | (7 << 12), "e7e8"},
  };
  for (const Case& c : cases) {
    char text[8];
    book_move_text(c.move, text);
    EXPECT_STREQ(text, c.text);
  }
  // The parser reads the upper-case letter as a queen promotion.
  ASSERT_TRUE(load_fen("7k/4P3/8/8/8/8/8/4K3 w - - 0 1"));
  char text[8];
  book_move_text(book_move(52, 60) | (5 << 12), text);
  const Move m = text_to_move(text);
  ASSERT_NE(m, 0u);
  EXPECT_EQ(move_promo(m), QUEEN);
}

}  // namespace
