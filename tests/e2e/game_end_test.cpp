// Game moves entered in force mode: every result line, the order in which
// the rules apply, moves refused once the game is over, and take-backs.
#include <gtest/gtest.h>

#include "e2e/e2e.h"

namespace {

std::string force_game(const std::string& fen, const std::string& moves, const std::string& after = "") {
  std::string setup = fen.empty() ? "" : "setboard " + fen + "\n";
  return xboard_session(setup + move_lines(moves) + after);
}

TEST(GameEnd, ResultLines) {
  struct Case {
    const char* fen;
    const char* moves;
    const char* out;
  };
  const Case cases[] = {
      {"", "f2f3 e7e5 g2g4 d8h4", "0-1 {Checkmate}\n"},
      {"", "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7", "1-0 {Checkmate}\n"},
      {"k7/8/8/1Q6/8/8/8/7K w - - 0 1", "b5b6", "1/2-1/2 {Stalemate}\n"},
      // The start position's second occurrence plays on, its third is a draw.
      {"", "g1f3 g8f6 f3g1 f6g8", ""},
      {"", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", "1/2-1/2 {3 repetitions}\n"},
      // Repetitions are counted only since the last irreversible move.
      {"", "g1f3 g8f6 f3g1 f6g8 e2e4 e7e5 g1f3 g8f6 f3g1 f6g8", ""},
      {"7k/8/8/8/8/8/R7/K7 w - - 99 80", "a2b2", "1/2-1/2 {50 move rule}\n"},
      {"7k/8/8/8/8/8/R7/K7 w - - 98 80", "a2b2", ""},
      {"7k/8/8/8/8/8/R7/K7 w - - 98 80", "a2b2 h8g8", "1/2-1/2 {50 move rule}\n"},
      {"7k/R7/8/8/8/8/8/KR6 w - - 99 80", "b1b8", "1-0 {Checkmate}\n"},
      // A capture resets the clock.
      {"7k/8/8/8/8/8/1r6/KR6 w - - 99 80", "b1b2", ""},
      // A draw is claimed only where no sequence of moves mates; where a
      // mate can still happen (if not be forced) the game goes on.
      {"7k/8/8/8/8/8/1r6/K7 w - - 0 1", "a1b2", "1/2-1/2 {Insufficient force}\n"},
      {"7k/8/8/8/8/8/1r6/KN6 w - - 0 1", "a1b2", "1/2-1/2 {Insufficient force}\n"},
      {"7k/8/8/8/8/8/1r6/KB6 w - - 0 1", "a1b2", "1/2-1/2 {Insufficient force}\n"},
      {"7k/8/8/8/8/8/1r6/KB4b1 w - - 0 1", "a1b2", ""},
      {"7k/8/8/8/8/8/1r6/KB3b2 w - - 0 1", "a1b2", "1/2-1/2 {Insufficient force}\n"},
      {"7k/8/8/8/8/8/1r6/KB1B1b2 w - - 0 1", "a1b2", "1/2-1/2 {Insufficient force}\n"},
      {"7k/8/8/8/8/8/1r6/KB4n1 w - - 0 1", "a1b2", ""},
      {"7k/8/8/8/8/8/1r6/KN3N2 w - - 0 1", "a1b2", ""},
      {"7k/8/8/8/8/8/1r6/KN4n1 w - - 0 1", "a1b2", ""},
      {"7k/8/8/8/8/8/1r6/KBN5 w - - 0 1", "a1b2", ""},
      {"7k/8/8/8/8/8/1r5P/K7 w - - 0 1", "a1b2", ""},
      {"7k/8/8/8/8/8/1r6/KBB5 w - - 0 1", "a1b2", ""},
      // Order of the rules: the fifty-move rule wins over a third
      // occurrence, stalemate over insufficient material.
      {"7k/8/8/8/8/8/R7/K7 w - - 92 80", "a2b2 h8g8 b2a2 g8h8 a2b2 h8g8 b2a2 g8h8", "1/2-1/2 {50 move rule}\n"},
      {"7k/5K2/8/8/4N3/8/8/8 w - - 0 1", "e4f6", "1/2-1/2 {Stalemate}\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(force_game(c.fen, c.moves), c.out) << c.fen << " / " << c.moves;
}

TEST(GameEnd, MovesAreRefusedOnceTheGameIsOver) {
  const std::string mate = "f2f3 e7e5 g2g4 d8h4";
  EXPECT_EQ(force_game("", mate + " e2e4 a2a3", "board\n"), force_game("", mate, "board\n"));
  EXPECT_EQ(xboard_session("result\ne2e4\nboard\n"), xboard_session("board\n"));
  EXPECT_EQ(xboard_session("result\ngo\n"), "");
  // "new" and "setboard" start a game again.
  EXPECT_EQ(xboard_session("result\nnew\nforce\ne2e4\nboard\n"), xboard_session("e2e4\nboard\n"));
  EXPECT_EQ(xboard_session("result\nsetboard " + std::string(START_FEN) + "\ne2e4\nboard\n"),
            xboard_session("e2e4\nboard\n"));
}

TEST(GameEnd, UnmoveRestoresPositionsAndReopensTheGame) {
  EXPECT_EQ(xboard_session("unmove\n"), "Not enough history\n");
  EXPECT_EQ(xboard_session("setboard 7k/8/8/8/8/8/R7/K7 w - - 0 1\nunmove\n"), "Not enough history\n");
  EXPECT_EQ(xboard_session("e2e4\nunmove\nboard\n"), xboard_session("board\n"));
  EXPECT_EQ(xboard_session("e2e4\ne7e5\nunmove\nunmove\nunmove\n"), "Not enough history\n");
  // Castling, en passant and promotion are taken back with their rights.
  EXPECT_EQ(force_game("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "unmove\ne1c1\nboard\n"),
            board_of("r3k2r/8/8/8/8/8/8/2KR3R b kq - 1 1"));
  EXPECT_EQ(force_game("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", "unmove\nboard\n"),
            board_of("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2"));
  EXPECT_EQ(force_game("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5d6", "unmove\ne5d6\nboard\n"),
            board_of("4k3/8/3P4/8/8/8/8/4K3 b - - 0 2"));
  EXPECT_EQ(force_game("4k3/1P6/8/8/8/8/7P/4K3 w - - 0 1", "b7b8n", "unmove\nb7b8q\nboard\n"),
            board_of("1Q2k3/8/8/8/8/8/7P/4K3 b - - 0 1"));
  // After a checkmate is taken back the game goes on.
  EXPECT_EQ(force_game("", "f2f3 e7e5 g2g4 d8h4", "unmove\nd8e7\nboard\n"),
            "0-1 {Checkmate}\n" + board_of("rnb1kbnr/ppppqppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"));
}

TEST(GameEnd, XboardTakeBacksUndoOnePlyRemoveTwo) {
  struct Case {
    const char* moves;
    const char* after;
    std::string out;
  };
  const Case cases[] = {
      {"", "undo\n", "Not enough history\n"},
      {"", "remove\n", "Not enough history\n"},
      {"e2e4 e7e5", "undo\nboard\n", force_game("", "e2e4", "board\n")},
      {"e2e4 e7e5 g1f3", "remove\nboard\n", force_game("", "e2e4", "board\n")},
      // With a single ply "remove" takes nothing back: the same side stays
      // to move, as the interface expects after it.
      {"e2e4", "remove\nboard\n", "Not enough history\n" + force_game("", "e2e4", "board\n")},
      // Both reopen a finished game.
      {"f2f3 e7e5 g2g4 d8h4", "undo\nd8e7\nboard\n",
       "0-1 {Checkmate}\n" + board_of("rnb1kbnr/ppppqppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3")},
      {"f2f3 e7e5 g2g4 d8h4", "remove\ng2g3\nboard\n",
       "0-1 {Checkmate}\n" + board_of("rnbqkbnr/pppp1ppp/8/4p3/8/5PP1/PPPPP2P/RNBQKBNR b KQkq - 0 2")},
  };
  for (const Case& c : cases) EXPECT_EQ(force_game("", c.moves, c.after), c.out) << c.moves << " / " << c.after;
}

TEST(GameEnd, RemoveDuringAGameKeepsTheEngineOnTheInterfacesBoard) {
  // Retract Move against the engine: the engine's reply and the user's move
  // go, and the next user move is answered from the position the interface
  // shows.
  const std::string out = xboard_session("new\ne2e4\nremove\nboard\nd2d4\n");
  const std::string start_board = xboard_session("board\n");
  ASSERT_NE(out.find(start_board), std::string::npos) << out;
  std::vector<std::string> replies;
  for (const std::string& line : split_lines(out.substr(out.find(start_board) + start_board.size()))) {
    if (line.rfind("move ", 0) == 0) replies.push_back(line.substr(5));
  }
  ASSERT_EQ(replies.size(), 1u) << out;
  EXPECT_NE(force_game("", "d2d4 " + replies[0], "board\n"), force_game("", "d2d4", "board\n"))
      << "reply " << replies[0] << " is not legal after 1. d4";
}

TEST(GameEnd, RepetitionCountsPositionsNotMoves) {
  // The same position reached by another route counts as a repetition.
  EXPECT_EQ(force_game("", "g1f3 g8f6 f3g1 f6g8 b1c3 b8c6 c3b1 c6b8"), "1/2-1/2 {3 repetitions}\n");
  // Taken-back positions no longer count; the ones still in the record do.
  const std::string shuffle = "g1f3 g8f6 f3g1 f6g8";
  EXPECT_EQ(force_game("", shuffle, "unmove\nunmove\nunmove\nunmove\n" + move_lines(shuffle)), "");
  EXPECT_EQ(force_game("", shuffle + " g1f3 g8f6 f3g1", "unmove\n" + move_lines("f3g1 f6g8")),
            "1/2-1/2 {3 repetitions}\n");
}

}  // namespace
