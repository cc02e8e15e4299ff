// talvo engine's turn: book move or search, announcement, result or
// resignation, and the time control's count-down.
#include "book/book.h"
#include "engine/engine.h"
#include "search/search.h"

namespace {

constexpr int RESIGN_SCORE = -600;
constexpr int RESIGN_MATERIAL = 500;

// The book's move for the game position, checked against the legal moves the
// same way user text is; 0 when the book is silent or its move is not legal.
Move book_move() {
  int move = opening_book.probe(book_position());
  if (move == 0) return 0;
  char text[8];
  book_move_text(move, text);
  return text_to_move(text);
}

}  // namespace

int resign_result() {
  if (root_score >= RESIGN_SCORE) return IN_PROGRESS;
  if (engine_side == WHITE) return b_material - w_material > RESIGN_MATERIAL ? WHITE_RESIGNS : IN_PROGRESS;
  return w_material - b_material > RESIGN_MATERIAL ? BLACK_RESIGNS : IN_PROGRESS;
}

void play_engine_move() {
  if (game_result != IN_PROGRESS) return;
  engine_side = side;

  Move move = book_move();
  if (move) {
    print_line("0 0 0 0 (Book)");
  } else {
    think();
    move = legal_moves[0].move;
  }

  print_line("move %s", move_to_text(move));
  game_result = play_game_move(move);
  if (game_result == IN_PROGRESS) game_result = resign_result();
  if (game_result != IN_PROGRESS) announce_result();
  count_down_moves_to_go();
}
