// The engine brought up as at start-up (the engine tests' fixture), plus the
// book's view of the game position.
#pragma once

#include <string>
#include <vector>

#include "book/book.h"
#include "engine/engine_fixture.h"

class BookTest : public EngineTest {
 protected:
  static BookPosition position_of(const char* fen) {
    EXPECT_TRUE(load_fen(fen)) << fen << ": " << fen_error;
    return book_position();
  }
  // Texts of the moves the book holds for the game position (either
  // orientation), empty when it holds none.
  static std::vector<std::string> book_moves_here() {
    std::vector<std::string> texts;
    const int n = opening_book.lookup(book_position());
    for (int k = 0; k < n; ++k) {
      char text[8];
      book_move_text(opening_book.moves[k], text);
      texts.push_back(text);
    }
    return texts;
  }
};

inline int men_on_board() {
  int men = 0;
  for (int s = 0; s < 64; ++s) men += board[s] != ESQ;
  return men;
}
