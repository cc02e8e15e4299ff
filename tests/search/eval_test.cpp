// Static evaluation and the quiescence search.
#include <cctype>

#include "search_fixture.h"

namespace {

using EvalTest = SearchTest;

// f() worked out with the bit-parallel count, even where the processor has
// the instruction.
template <class F>
int with_portable_count(F f) {
  use_popcount_instruction(false);
  const int result = f();
  use_popcount_instruction(true);
  return result;
}

// Also checks that the bit-parallel count scores as the processor's does.
int eval_of(const char* fen) {
  EXPECT_TRUE(load_fen(fen)) << fen << ": " << fen_error;
  EXPECT_EQ(with_portable_count([] { return evaluate(); }), evaluate()) << fen;
  return evaluate();
}

// The same position with ranks reversed, colours swapped and the other side
// to move (for positions without castling rights or en-passant square).
std::string mirror(const std::string& fen) {
  const size_t space = fen.find(' ');
  std::string placement = fen.substr(0, space), mirrored;
  size_t start = 0;
  for (;;) {
    const size_t slash = placement.find('/', start);
    std::string rank = placement.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    for (char& c : rank) c = std::isupper(c) ? std::tolower(c) : std::toupper(c);
    mirrored = mirrored.empty() ? rank : rank + "/" + mirrored;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return mirrored + (fen[space + 1] == 'w' ? " b - - 0 1" : " w - - 0 1");
}

TEST_F(EvalTest, StartPositionIsLevelForEitherSide) {
  EXPECT_EQ(evaluate(), 0);
  EXPECT_EQ(eval_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"), 0);
  load(start_fen);
  play("e2e4");  // e4 gains 2 for advancement and 5 for the centre
  EXPECT_EQ(evaluate(), -7);
}

TEST_F(EvalTest, TermsAddUpAsScoredForWhite) {
  struct Case {
    const char* fen;
    int score;
  };
  const Case cases[] = {
      // minor-piece centralisation, material included
      {"4k3/8/8/8/3N4/8/8/4K3 w - - 0 1", 308},
      {"4k3/8/8/8/8/2N5/8/4K3 w - - 0 1", 304},
      {"4k3/8/8/8/8/8/1N6/4K3 w - - 0 1", 302},
      {"4k3/8/8/8/8/8/8/N3K3 w - - 0 1", 300},
      {"4k3/8/8/8/8/2b5/8/4K3 w - - 0 1", -304},
      // doubled pawns: 10 for each pawn beyond the first on a file
      {"4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 1", 200 + 1 + 2 - 10},
      {"4k3/8/8/8/4P3/4P3/4P3/4K3 w - - 0 1", 300 + 1 + 2 + 3 + 5 - 20},
      {"4k3/4p3/4p3/8/8/8/8/4K3 w - - 0 1", -(200 + 1 + 2 - 10)},
      {"4k3/8/8/8/8/P3P3/P3P3/4K3 w - - 0 1", 400 + 2 * (1 + 2) - 20},
      // kings count once at most four knights, bishops, rooks and queens are
      // left; pawns never count towards that
      {"k6r/7r/8/8/4K3/8/8/1R5R w - - 0 1", 8},
      {"k6r/p6r/8/8/4K3/8/P7/1R5R w - - 0 1", 8},
      {"k6r/7r/8/8/4K3/8/8/nR5R w - - 0 1", -300},
      {"8/8/8/3k4/8/8/8/K7 w - - 0 1", -8},
  };
  for (const Case& c : cases) EXPECT_EQ(eval_of(c.fen), c.score) << c.fen;
  // Black to move sees the negation.
  EXPECT_EQ(eval_of("4k3/8/8/8/3N4/8/8/4K3 b - - 0 1"), -308);
}

TEST_F(EvalTest, ColourMirrorScoresTheSame) {
  const char* fens[] = {
      "r4rk1/pp2qpp1/2n1b3/3p4/3P4/2N1B3/PP3PP1/R2Q1RK1 w - - 0 1",
      "2q3k1/1p3ppp/p2b4/3p4/3Pn3/1P1BP3/P2Q1PPP/2R3K1 b - - 0 1",
      "8/pp3k2/2p5/3p4/3P4/2P5/PP3K2/8 w - - 0 1",
      "8/8/1p1r1k2/p1pPN1p1/P3KnP1/1P6/8/3R4 b - - 0 1",
      "8/1k6/8/8/8/8/5B2/4K1N1 w - - 0 1",
  };
  for (const char* fen : fens) {
    const int score = eval_of(fen);
    EXPECT_EQ(eval_of(mirror(fen).c_str()), score) << fen;
  }
}

// The score after a move, worked out without playing it, must be the score
// once it is played, with either count: every legal move and every reply to
// it, from positions with captures by and of every man, en passant,
// castling, promotions to each piece with and without a capture, and a
// capture that brings the king term in.
TEST_F(EvalTest, ScoreAfterAMoveIsTheScoreOnceItIsPlayed) {
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
      "r3k3/1P6/8/8/8/8/6p1/4K2R w Kq - 0 1",
      "1kr4B/8/8/8/3K4/8/8/R2q3R w - - 0 1",
  };
  for (const char* fen : fens) {
    load(fen);
    MoveEntry moves[MAX_MOVES];
    const MoveEntry* const end = gen_legal(moves, 0);
    for (const MoveEntry* e = moves; e < end; ++e) {
      const int now = evaluate();
      const int predicted = evaluate_after(e->move, now),
                portable = with_portable_count([&] { return evaluate_after(e->move, now); });
      make_move(e->move, 0);
      ASSERT_EQ(predicted, evaluate()) << fen << " " << move_to_text(e->move);
      ASSERT_EQ(portable, evaluate()) << fen << " " << move_to_text(e->move);
      MoveEntry replies[MAX_MOVES];
      const MoveEntry* const replies_end = gen_legal(replies, 1);
      for (const MoveEntry* r = replies; r < replies_end; ++r) {
        const int reply_predicted = evaluate_after(r->move, evaluate());
        make_move(r->move, 1);
        ASSERT_EQ(reply_predicted, evaluate()) << fen << " " << move_to_text(e->move) << " " << move_to_text(r->move);
        unmake_move(r->move, 1);
      }
      unmake_move(e->move, 0);
    }
  }
}

// ---------------------------------------------------------------- quiescence

using QuiesceTest = SearchTest;

TEST_F(QuiesceTest, QuietPositionReturnsTheEvaluationWhateverTheWindow) {
  play("e2e4");
  prepare_root();
  EXPECT_EQ(quiesce(50, 60, 1), -7);
  EXPECT_EQ(quiesce(-100, -50, 1), -7);
  EXPECT_EQ(node_count, 2);
}

TEST_F(QuiesceTest, OnlyLosingCapturesLeftReturnsAlpha) {
  // Qxd6 gives up the queen for a pawn: filtered, nothing is searched.
  load("4k3/2p5/3p4/8/8/8/8/3QK3 w - - 0 1");
  const int stand = evaluate();
  prepare_root();
  EXPECT_EQ(quiesce(stand + 100, stand + 200, 1), stand + 100);
  EXPECT_EQ(quiesce(-30000, 30000, 1), stand);
  EXPECT_EQ(node_count, 2);
}

TEST_F(QuiesceTest, FilterDropsLosingMovesAndPutsTheLargestGainFirst) {
  // Captures in generation order: Rxh6 (300), Qxd6 (-800, dropped), bxc5
  // (900 - 100), f8=Q (800). The dropped entry's place is taken by the last
  // one, which then beats Rxh6; bxc5 only ties and stays behind.
  load("1k6/4pP2/3p3n/2q5/1P6/7R/7K/3Q4 w - - 0 1");
  prepare_root();
  quiesce(-32767, 32767, 1);
  ASSERT_EQ(search_stack[1].moves_end - move_stack, 3);
  EXPECT_STREQ(move_to_text(move_stack[0].move), "f7f8q");
  EXPECT_STREQ(move_to_text(move_stack[1].move), "h3h6");
  EXPECT_STREQ(move_to_text(move_stack[2].move), "b4c5");
}

TEST_F(QuiesceTest, MateInCheckScoresByPly) {
  load("6k1/5ppp/8/8/8/8/8/3R2K1 w - - 0 1");
  const Move mate = legal("d1d8");
  ep_square[2] = ep_square[0], castling[2] = castling[0], fifty[2] = fifty[0];
  make_move(mate, 2);
  prepare_root();
  search_stack[2].moves_end = move_stack;
  EXPECT_EQ(quiesce(-32767, 32767, 3), 3 - 31000);
  unmake_move(mate, 2);
}

TEST_F(QuiesceTest, StandPatAppliesInCheck) {
  // Black is in check but a queen up: the stand pat cuts before evasions.
  load("3rk3/8/8/8/8/8/q7/4R1K1 b - - 0 1");
  prepare_root();
  search_stack[1].moves_end = nullptr;
  EXPECT_EQ(quiesce(-32767, 100, 1), evaluate());
  EXPECT_EQ(search_stack[1].moves_end, nullptr);
}

TEST_F(QuiesceTest, PlyLimitReturnsBeta) {
  prepare_root();
  EXPECT_EQ(quiesce(-5, 17, MAX_PLY), 17);
  EXPECT_EQ(search(-5, 17, 3, MAX_PLY), 17);
}

}  // namespace
