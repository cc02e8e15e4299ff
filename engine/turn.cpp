// talvo engine's turn: book move or search, announcement, result or
// resignation, and the time control's count-down.
#include <cstdio>

#include "book/book.h"
#include "engine/engine.h"
#include "internal.h"
#include "search/search.h"

namespace {

constexpr int RESIGN_SCORE = -600;
constexpr int RESIGN_MATERIAL = 500;
// Mate scores are shown so that a mate in p plies reads 32767 - p.
constexpr int MATE_DISPLAY_SHIFT = 1767;

// The xboard thinking line: depth, score, centiseconds, nodes and the line,
// the first move marked "!" after a fail high and "?" after a fail low.
void print_thinking(const SearchLine& line) {
  if (!post_mode) return;
  int shown = line.score;
  if (line.score > MATE_BOUND)
    shown = line.score + MATE_DISPLAY_SHIFT;
  else if (line.score < -MATE_BOUND)
    shown = line.score - MATE_DISPLAY_SHIFT;
  const char* mark = line.kind == LINE_FAIL_HIGH ? "!" : line.kind == LINE_FAIL_LOW ? "?" : "";
  std::printf("%d %d %ld %lld %s%s", line.depth, shown, (line.elapsed_ms + 5L) / 10, static_cast<long long>(line.nodes),
              move_to_text(line.pv[0]), mark);
  for (int j = 1; j < line.pv_length; ++j) std::printf(" %s", move_to_text(line.pv[j]));
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace

Move book_move() {
  int move = opening_book.probe(book_position());
  if (move == 0) return 0;
  char text[8];
  book_move_text(move, text);
  return text_to_move(text);
}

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
    search_hooks = {print_thinking, nullptr, nullptr};
    move = think();
  }

  print_line("move %s", move_to_text(move));
  game_result = play_game_move(move);
  if (game_result == IN_PROGRESS) game_result = resign_result();
  if (game_result != IN_PROGRESS) announce_result();
  count_down_moves_to_go();
}
