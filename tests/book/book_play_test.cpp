// The book as an interface sees it: "go" answers from the book at once, the
// first moves come with their weights, and games against itself leave the
// book only where they must.
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "book/book_fixture.h"
#include "e2e/e2e.h"

namespace {

const std::map<std::string, double> FIRST_MOVES = {{"e2e4", 0.35}, {"d2d4", 0.30}, {"g1f3", 0.15},
                                                   {"c2c4", 0.10}, {"b2b4", 0.06}, {"f2f4", 0.04}};

// The book's move is announced and played at once, with or without thinking
// output, whether "post" comes before or after "new", and as the reply to the
// user's move as well.
TEST(BookPlay, GoInTheStartPositionPlaysABookMoveWithOrWithoutThinkingOutput) {
  for (const char* commands : {"new\npost\ngo\n", "new\nnopost\ngo\n", "post\nnew\ngo\n", "nopost\nnew\ngo\n"}) {
    const std::vector<std::string> lines = xboard_lines(commands);
    ASSERT_EQ(lines.size(), 2u) << commands;
    EXPECT_EQ(lines[0], "0 0 0 0 (Book)") << commands;
    ASSERT_EQ(lines[1].rfind("move ", 0), 0u) << commands;
    EXPECT_EQ(FIRST_MOVES.count(lines[1].substr(5)), 1u) << lines[1];
  }
  const std::vector<std::string> reply = xboard_lines("new\ne2e4\n");
  ASSERT_EQ(reply.size(), 2u);
  EXPECT_EQ(reply[0], "0 0 0 0 (Book)");
  EXPECT_TRUE(reply[1].rfind("move ", 0) == 0 && is_move(reply[1].substr(5))) << reply[1];
}

// Loose bounds (five standard deviations): the draws come from the process's
// own generator, so only a broken choice or seeding should fail this.
TEST(BookPlay, FirstMovesComeWithTheirWeights) {
  const int rounds = std::getenv("TALVO_SANITIZED") ? 300 : 1000;
  std::string input;
  for (int i = 0; i < rounds; ++i) input += "new\ngo\n";
  std::map<std::string, int> seen;
  int book_lines = 0;
  for (const std::string& line : xboard_lines(input)) {
    if (line == "0 0 0 0 (Book)")
      ++book_lines;
    else if (line.rfind("move ", 0) == 0)
      ++seen[line.substr(5)];
  }
  EXPECT_EQ(book_lines, rounds);
  for (const auto& [move, count] : seen) EXPECT_EQ(FIRST_MOVES.count(move), 1u) << move;
  for (const auto& [move, p] : FIRST_MOVES) {
    const double expected = rounds * p, spread = 5 * std::sqrt(rounds * p * (1 - p));
    EXPECT_NEAR(seen[move], expected, spread) << move;
  }
}

class BookSelfPlay : public BookTest {};

// Every move announced as a book move must be one the book holds for that
// position, played with at least 25 men standing; with fewer men, or where
// the book knows nothing, the engine must have searched. Each game ends with
// a result line. The games share one process, so that they draw different
// book lines from one seeding. Two games open alike about once in 750 runs,
// so every build plays six (under a second even in the checked debug build),
// where all opening alike is out of reach of chance.
TEST_F(BookSelfPlay, GamesFollowTheBookOnlyWhileItApplies) {
  constexpr int games = 6;
  constexpr int MAX_PLIES = 400;
  std::string input;
  for (int g = 0; g < games; ++g) {
    input += "new\nnopost\nsd 2\n";
    for (int i = 0; i < MAX_PLIES; ++i) input += "go\n";
  }
  const std::vector<std::string> lines = xboard_lines(input);
  int game = 0, book_moves = 0, searched = 0;
  std::vector<std::string> openings(1);
  bool book = false;
  ASSERT_TRUE(load_fen(start_fen));
  for (const std::string& line : lines) {
    if (line == "0 0 0 0 (Book)") {
      book = true;
      continue;
    }
    if (line.rfind("move ", 0) != 0) {
      ASSERT_NE(line.find('{'), std::string::npos) << "unexpected line " << line;
      ASSERT_TRUE(load_fen(start_fen));
      ++game;
      openings.emplace_back();
      continue;
    }
    const std::string text = line.substr(5);
    const std::vector<std::string> offered = book_moves_here();
    const int men = men_on_board();
    if (book) {
      ++book_moves;
      openings.back() += text + " ";
      EXPECT_GE(men, 25) << "game " << game << ": " << text;
      EXPECT_NE(std::find(offered.begin(), offered.end(), text), offered.end())
          << "game " << game << ": " << text << " is not in the book here";
    } else if (men < 25 || offered.empty()) {
      ++searched;
    }
    const Move m = text_to_move(text.c_str());
    ASSERT_NE(m, 0u) << "game " << game << ": illegal " << text;
    play_game_move(m);
    book = false;
  }
  EXPECT_EQ(game, games) << "every game ends with a result line";
  EXPECT_GE(book_moves, 2 * games);  // both sides open from the book
  EXPECT_GT(searched, 0);
  std::set<std::string> distinct(openings.begin(), openings.begin() + game);
  EXPECT_GT(distinct.size(), 1u) << "every game opened the same way";
}

}  // namespace
