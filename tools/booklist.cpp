// talvo-book: lists the compiled opening book, one entry per line: the
// position as FEN, then its moves with their weights, e.g.
//
//   rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1  e2e4 35 d2d4 30 ...
//
// The table stores keys, not positions, so the tool walks the book the way
// talvo plays it: from the starting position through every book move, in
// breadth-first order, listing each entry the first time it is reached. An
// entry that no walk reaches is reported at the end by its key; the shipped
// book has none.
#include <cstdio>
#include <string>
#include <vector>

#include "book/book.h"
#include "engine/engine.h"
#include "platform/platform.h"

namespace {

constexpr char USAGE[] =
    "usage: talvo-book\n"
    "       talvo-book --help | --version\n";

void print_usage() {
  std::printf(
      "%s\n"
      "Lists the opening book compiled into talvo, one position per line: its\n"
      "FEN, then each book move with its weight in percent; the last line\n"
      "counts the entries.\n"
      "\n"
      "The manual is talvo-book(6): \"man talvo-book\" once installed,\n"
      "\"man -l docs/talvo-book.6\" in the source tree.\n",
      USAGE);
}

bool replay(const std::vector<std::string>& path) {
  load_fen(start_fen);
  for (const std::string& text : path) {
    Move m = text_to_move(text.c_str());
    if (!m) return false;
    play_game_move(m);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  init_io();
  if (answer_help_or_version(argc, argv, print_usage)) return 0;
  if (argc > 1) return usage_error(USAGE);
  start_up(4, false);

  const int n = opening_book.count;
  std::vector<bool> listed(static_cast<size_t>(n) + 1, false);
  std::vector<std::vector<std::string>> queue = {{}};
  int shown = 0;
  for (size_t q = 0; q < queue.size(); ++q) {
    if (!replay(queue[q])) continue;
    const BookPosition p = book_position();
    const int i = opening_book.find_entry(opening_book.book_key(p));
    if (i == 0 || listed[static_cast<size_t>(i)] || opening_book.lookup(p) == 0) continue;
    listed[static_cast<size_t>(i)] = true;
    ++shown;
    std::string line = position_fen();
    line += ' ';
    for (int k = 0; k < opening_book.move_count; ++k) {
      char text[8];
      book_move_text(opening_book.moves[k], text);
      char item[32];
      std::snprintf(item, sizeof item, " %s %d", text, opening_book.weights[k]);
      line += item;
      std::vector<std::string> next = queue[q];
      next.push_back(text);
      queue.push_back(next);
    }
    std::printf("%s\n", line.c_str());
  }
  int unreached = 0;
  for (int i = 1; i <= n; ++i)
    if (!listed[static_cast<size_t>(i)]) {
      std::printf("unreached entry %d, key %016llx\n", i,
                  static_cast<unsigned long long>(book_record_key(book_data, i)));
      ++unreached;
    }
  std::printf("%d entries, %d listed\n", n, shown);
  shut_down();
  return unreached ? 1 : 0;
}
