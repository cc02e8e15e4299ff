// Engine-against-itself games in xboard mode, one "go" per move: every game
// must end with a result line that fits the final position, and every move
// the engine announced must be one a fresh process accepts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "e2e/e2e.h"

namespace {

const char* const SEPARATOR = "  +---+---+---+---+---+---+---+---+";

struct Game {
  std::vector<std::string> moves;
  std::vector<bool> from_book;     // announced with the book line
  std::vector<std::string> other;  // every line that is neither
};

Game self_play(const std::string& fen, int depth, int max_moves) {
  std::string input = "setboard " + fen + "\nnopost\nsd " + std::to_string(depth) + "\n";
  for (int i = 0; i < max_moves; ++i) input += "go\n";
  Game game;
  bool book = false;
  for (const std::string& line : xboard_lines(input)) {
    if (line.rfind("move ", 0) == 0) {
      game.moves.push_back(line.substr(5));
      game.from_book.push_back(book);
      book = false;
    } else if (line == "0 0 0 0 (Book)") {
      book = true;
    } else {
      game.other.push_back(line);
    }
  }
  return game;
}

// Board texts (the eight rows) of every "board" in the output, and the
// non-board lines in between.
struct Replay {
  std::vector<std::string> boards;
  std::vector<std::string> lines;
};

Replay replay(const std::string& fen, const std::vector<std::string>& moves) {
  std::string input = "setboard " + fen + "\nboard\n";
  for (const std::string& m : moves) input += m + "\nboard\n";
  Replay r;
  std::string rows;
  for (const std::string& line : xboard_lines(input)) {
    if (line.empty() || line == SEPARATOR) continue;
    if (line.rfind("    a", 0) == 0) {
      r.boards.push_back(rows);
      rows.clear();
    } else if (line.size() > 2 && line[1] == ' ' && line[2] == '|') {
      rows += line + "\n";
    } else {
      r.lines.push_back(line);
    }
  }
  return r;
}

int count_of(const std::string& board, const char* men) {
  int n = 0;
  for (char c : board)
    for (const char* m = men; *m; ++m) n += c == *m;
  return n;
}

int material(const std::string& board, const char* letters) {
  static const int values[5] = {100, 300, 300, 500, 900};
  int sum = 0;
  for (int i = 0; i < 5; ++i) {
    const char men[2] = {letters[i], 0};
    sum += values[i] * count_of(board, men);
  }
  return sum;
}

// Pawns and the number of men: what a capture or pawn move changes.
std::string irreversible_signature(const std::string& board) {
  std::string sig = std::to_string(count_of(board, "KQRBNPkqrbnp")) + ":";
  for (size_t i = 0; i < board.size(); ++i)
    if (board[i] == 'P' || board[i] == 'p') sig += std::to_string(i) + ",";
  return sig;
}

bool can_mate(int pawns_rooks_queens, int bishops, int knights) {
  return pawns_rooks_queens > 0 || bishops > 1 || (bishops == 1 && knights > 0);
}

void check_game(const std::string& fen, int depth, int max_moves) {
  SCOPED_TRACE(fen);
  Game game = self_play(fen, depth, max_moves);
  ASSERT_EQ(game.other.size(), 1u) << "expected exactly one result line";
  const std::string result = game.other[0];

  // Every announced move changes the board of a fresh process.
  Replay r = replay(fen, game.moves);
  ASSERT_EQ(r.boards.size(), game.moves.size() + 1);
  for (size_t i = 1; i < r.boards.size(); ++i) ASSERT_NE(r.boards[i], r.boards[i - 1]) << "move " << game.moves[i - 1];
  // Resigning is the engine's decision, not the position's: the replay in
  // force mode plays on.
  const bool resigned = result.find("resigns") != std::string::npos;
  ASSERT_EQ(r.lines, resigned ? std::vector<std::string>{} : std::vector<std::string>{result});

  // The book speaks only while at least 25 men stand on the board.
  for (size_t i = 0; i < game.moves.size(); ++i) {
    if (game.from_book[i]) {
      EXPECT_GE(count_of(r.boards[i], "KQRBNPkqrbnp"), 25) << "book move " << game.moves[i];
    }
  }

  const bool white_first = fen.find(" w") != std::string::npos;
  const bool white_moved_last = (game.moves.size() % 2 == 1) == white_first;
  const std::string& last = r.boards.back();
  if (result == "1-0 {Checkmate}" || result == "0-1 {Checkmate}") {
    EXPECT_EQ(white_moved_last, result == "1-0 {Checkmate}");
  } else if (resigned) {
    // The side that has just moved gives up, more than 500 down.
    EXPECT_EQ(white_moved_last, result == "0-1 {White resigns}");
    const int balance = material(last, "PNBRQ") - material(last, "pnbrq");
    EXPECT_GT(white_moved_last ? -balance : balance, 500);
  } else if (result == "1/2-1/2 {3 repetitions}") {
    // The final board with the same side to move, three times.
    int seen = 0;
    for (size_t i = r.boards.size() % 2 == 1 ? 0 : 1; i < r.boards.size(); i += 2) seen += r.boards[i] == last;
    EXPECT_GE(seen, 3);
  } else if (result == "1/2-1/2 {50 move rule}") {
    ASSERT_GE(r.boards.size(), 101u);
    for (size_t i = r.boards.size() - 101; i < r.boards.size(); ++i)
      EXPECT_EQ(irreversible_signature(r.boards[i]), irreversible_signature(last));
  } else if (result == "1/2-1/2 {Insufficient force}") {
    EXPECT_FALSE(can_mate(count_of(last, "PRQ"), count_of(last, "B"), count_of(last, "N")));
    EXPECT_FALSE(can_mate(count_of(last, "prq"), count_of(last, "b"), count_of(last, "n")));
  } else {
    EXPECT_EQ(result, "1/2-1/2 {Stalemate}");
  }
}

TEST(SelfPlay, GamesEndWithAFittingResultAndOnlyLegalMoves) {
  const bool sanitized = std::getenv("TALVO_SANITIZED") != nullptr;
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "8/5pk1/6p1/8/3R4/6P1/5PK1/3r4 w - - 0 40",
      "r4rk1/pp3ppp/2n5/3q4/3P4/5N2/PP3PPP/R2Q1RK1 w - - 0 15",
      "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1",
      "8/8/4k3/8/2p5/8/1P3K2/8 b - - 0 1",
      "r3k2r/ppp2ppp/2n5/3p4/3P4/2N5/PPP2PPP/R3K2R w KQkq - 0 12",
      "8/2k5/8/3b4/8/4N3/5K2/8 w - - 0 1",
      "6k1/5p2/6p1/8/7P/6P1/5PK1/8 b - - 0 1",
      "4k3/8/8/8/8/8/8/4KQ2 w - - 0 1",
      "8/8/8/4k3/8/8/3QK3/8 b - - 0 1",
      "2r3k1/p4ppp/8/8/8/8/P4PPP/2R3K1 w - - 0 25",
      "8/p7/1p6/2p5/2P5/1P6/P7/k1K5 w - - 0 1",
      "rnb1kbnr/pp3ppp/8/3p4/3P4/8/PP3PPP/RNB1KBNR w KQkq - 0 8",
      "8/8/3k4/8/8/3K4/8/6nn w - - 0 1",
      "3k4/3P4/3K4/8/8/8/8/8 w - - 0 1",
      "7k/8/6K1/8/8/8/8/6Q1 w - - 0 1",
      "8/4k3/8/2n1b3/8/3BK3/8/8 w - - 0 1",
  };
  const size_t count = sanitized ? 5 : std::size(fens);
  for (size_t i = 0; i < count; ++i) check_game(fens[i], sanitized ? 2 : 3, 600);
}

}  // namespace
