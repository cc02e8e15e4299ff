// Leaf counts of the legal move tree against the reference suite, with every
// move made and unmade (the bulk shortcut would not exercise make/unmake).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "position/board_check.h"

namespace {

MoveEntry lists[MAX_ROWS][MAX_MOVES];

// talvo-perft --bulk: the last ply counted set-wise by count_legal.
u64 perft_bulk(int depth, int p) {
  if (depth == 1) return static_cast<u64>(count_legal(p));
  MoveEntry* end = gen_legal(lists[p], p);
  u64 n = 0;
  for (MoveEntry* e = lists[p]; e != end; ++e) {
    make_move(e->move, p);
    n += perft_bulk(depth - 1, p + 1);
    unmake_move(e->move, p);
  }
  return n;
}

// Make/unmake perft without the leaf shortcut, so every leaf move is played.
u64 perft_full(int depth, int p) {
  MoveEntry* end = gen_legal(lists[p], p);
  u64 n = 0;
  for (MoveEntry* e = lists[p]; e != end; ++e) {
    make_move(e->move, p);
    n += depth == 1 ? 1 : perft_full(depth - 1, p + 1);
    unmake_move(e->move, p);
  }
  return n;
}

struct Entry {
  std::string fen;
  std::vector<std::pair<int, u64>> counts;
};

std::vector<Entry> read_suite() {
  std::ifstream in(std::string(TALVO_DATA_DIR) + "/perft.epd");
  std::vector<Entry> suite;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    Entry e;
    std::istringstream fields(line);
    std::getline(fields, e.fen, ';');
    e.fen.erase(e.fen.find_last_not_of(' ') + 1);
    std::string item;
    while (std::getline(fields, item, ';')) {
      int depth = 0;
      unsigned long long count = 0;
      if (std::sscanf(item.c_str(), "D%d %llu", &depth, &count) == 2) e.counts.emplace_back(depth, count);
    }
    suite.push_back(e);
  }
  return suite;
}

// Each position at the deepest depth whose tree stays small; the sanitizer
// build gets smaller trees. The deeper counts are run with talvo-perft.
TEST(Perft, ReferenceSuite) {
  const u64 limit = std::getenv("TALVO_SANITIZED") ? 1000000 : 5000000;
  const auto suite = read_suite();
  ASSERT_EQ(suite.size(), 13u);
  for (const Entry& e : suite) {
    ASSERT_TRUE(load(e.fen.c_str())) << e.fen << ": " << fen_error;
    int depth = 1;
    u64 want = 0;
    for (auto [d, n] : e.counts)
      if (n <= limit && d >= depth) depth = d, want = n;
    EXPECT_EQ(perft_full(depth, 0), want) << e.fen << " depth " << depth;
    EXPECT_STREQ(position_error(0), "") << e.fen;
  }
}

std::vector<std::pair<Move, u64>> divided;
void note_divide(Move m, u64 nodes) { divided.emplace_back(m, nodes); }

// Split over three workers and this thread: every root move's count as one
// thread gives it, in generation order, on every position of the suite (a
// split at the replies from depth 3; the suite includes a position of six
// root moves and mates and stalemates a few plies down). Workers that are
// started, ended and started again take up each new position.
TEST(Perft, SplitCountsAsOneThread) {
  set_workers(3);
  if (worker_count() == 0) GTEST_SKIP() << "one thread only on this platform";
  const u64 limit = std::getenv("TALVO_SANITIZED") ? 200000 : 5000000;
  for (const Entry& e : read_suite()) {
    for (auto [depth, want] : e.counts) {
      if (want > limit) continue;
      ASSERT_TRUE(load(e.fen.c_str()));
      set_workers(0);
      divided.clear();
      const u64 one = perft_divide(depth, true, note_divide);
      const auto lines = divided;
      // Two or three workers, every leaf played or the last ply counted.
      set_workers(depth % 2 ? 3 : 2);
      divided.clear();
      EXPECT_EQ(perft_divide(depth, depth % 2 == 0, note_divide), want) << e.fen << " depth " << depth;
      EXPECT_EQ(one, want) << e.fen << " depth " << depth;
      EXPECT_EQ(divided, lines) << e.fen << " depth " << depth;
      EXPECT_STREQ(position_error(0), "") << e.fen;
    }
  }
  set_workers(0);
}

// The shortcut used by talvo-perft --bulk gives the published count.
TEST(Perft, BulkCountAgrees) {
  ASSERT_TRUE(load("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"));
  EXPECT_EQ(perft_bulk(3, 0), 97862u);
}

// Every node of a tree: the set-wise count of the bulk counter against the
// list the generator writes, with the bit-parallel count and, where the
// processor has it, the instruction. Returns the nodes that disagreed.
int count_mismatches(int depth, int p) {
  MoveEntry* end = gen_legal(lists[p], p);
  const int listed = static_cast<int>(end - lists[p]);
  use_popcount_instruction(false);
  int bad = count_legal(p) != listed;
  use_popcount_instruction(true);
  bad |= count_legal(p) != listed;
  if (depth == 0) return bad;
  for (MoveEntry* e = lists[p]; e != end; ++e) {
    make_move(e->move, p);
    bad += count_mismatches(depth - 1, p + 1);
    unmake_move(e->move, p);
  }
  return bad;
}

// The suite's positions hold pins of every kind, en passant, castling both
// ways, promotions with and without capture, single and double check.
TEST(Perft, BulkCounterMatchesTheGeneratorAtEveryNode) {
  const int depth = std::getenv("TALVO_SANITIZED") ? 2 : 3;
  for (const Entry& e : read_suite()) {
    ASSERT_TRUE(load(e.fen.c_str())) << e.fen << ": " << fen_error;
    EXPECT_EQ(count_mismatches(depth, 0), 0) << e.fen;
  }
}

}  // namespace
