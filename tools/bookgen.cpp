// talvo-bookgen: writes book/book_data.cpp, the generated source that holds
// the opening-book records, keyed with the engine's own fixed keys, so
// regeneration is reproducible and the committed file can be checked against
// this program.
//
//   talvo-bookgen [SOURCE] > book/book_data.cpp
//   talvo-bookgen --check-blunders DEPTH [SOURCE]
//
// SOURCE (default book/openings.txt) holds one position per line: the moves
// that reach it from the starting position, a colon, then its candidate moves
// with percentage weights. Every line is played with talvo's own move code,
// so a move the engine would not accept cannot enter the book. The generator
// refuses the source unless it holds exactly BOOK_ENTRIES positions, each with
// 1 to 6 legal non-promoting moves whose positive weights sum to 100 or 90,
// each reached from the start through book moves, no position twice, and
// every one with enough men on the board to be probed at all.
//
// --check-blunders searches every listed position to DEPTH with talvo's own
// alpha-beta and reports each book move that scores more than 150 centipawns
// below the best move there; it writes no table.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "book/book.h"
#include "engine/engine.h"
#include "platform/platform.h"
#include "search/search.h"

#ifndef TALVO_BOOK_SOURCE
#define TALVO_BOOK_SOURCE "book/openings.txt"
#endif

namespace {

constexpr int BOOK_ENTRIES = BOOK_RECORDS - 1;
constexpr int MAX_BOOK_MOVES = 6;
constexpr int BLUNDER_MARGIN = 150;

struct Step {
  u64 key;  // book key of the position the step is played from
  int move;
};

struct Entry {
  int line;
  std::vector<std::string> path;
  std::vector<Step> steps;
  u64 key;
  int moves[MAX_BOOK_MOVES];
  int weights[MAX_BOOK_MOVES];
  int count;
};

const char* source_name = TALVO_BOOK_SOURCE;

constexpr char USAGE[] =
    "usage: talvo-bookgen [SOURCE] > book/book_data.cpp\n"
    "       talvo-bookgen --check-blunders DEPTH [SOURCE]\n"
    "       talvo-bookgen --help | --version\n";

void print_usage() {
  std::printf(
      "%s\n"
      "Checks the book source and writes the book's generated table; with\n"
      "--check-blunders, searches every book position to DEPTH (1 to %d) and\n"
      "reports each book move far below the best instead. SOURCE defaults to\n"
      "%s.\n",
      USAGE, MAX_PLY, TALVO_BOOK_SOURCE);
}
int errors = 0;

void error(int line, const char* format, const char* word = "") {
  std::fprintf(stderr, "%s:%d: ", source_name, line);
  std::fprintf(stderr, format, word);
  std::fprintf(stderr, "\n");
  ++errors;
}

std::vector<std::string> split_words(const std::string& text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    std::size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    if (j > i) words.push_back(text.substr(i, j - i));
    i = j;
  }
  return words;
}

int men_on_board() {
  int men = 0;
  for (int s = 0; s < 64; ++s) men += board[s] != ESQ;
  return men;
}

// Plays a path from the starting position; false (with an error) when a
// move of it is not legal on the way.
bool play_path(const Entry& e, std::vector<Step>* steps) {
  load_fen(start_fen);
  for (const std::string& word : e.path) {
    Move m = text_to_move(word.c_str());
    if (m == 0 || word.size() != 4) {
      error(e.line, "path move %s is not legal there", word.c_str());
      return false;
    }
    if (steps) steps->push_back({opening_book.book_key(book_position()), static_cast<int>(m & MOVE_SQUARE_BITS)});
    play_game_move(m);
  }
  return true;
}

bool parse_line(const std::string& text, int line, Entry& e) {
  std::string body = text.substr(0, text.find('#'));
  if (split_words(body).empty()) return false;
  std::size_t colon = body.find(':');
  if (colon == std::string::npos) {
    error(line, "no colon between the path and the moves");
    return false;
  }
  e.line = line;
  e.path = split_words(body.substr(0, colon));
  e.count = 0;
  if (!play_path(e, &e.steps)) return false;
  if (men_on_board() < opening_book.min_men) error(line, "too few men on the board to be probed");
  e.key = opening_book.book_key(book_position());

  std::vector<std::string> words = split_words(body.substr(colon + 1));
  if (words.empty() || words.size() % 2 || words.size() > 2 * MAX_BOOK_MOVES) {
    error(line, "expected 1 to 6 moves, each followed by its weight");
    return true;
  }
  int sum = 0;
  for (std::size_t i = 0; i < words.size(); i += 2) {
    Move m = text_to_move(words[i].c_str());
    if (m == 0 || words[i].size() != 4) error(line, "book move %s is not legal (or promotes)", words[i].c_str());
    char* end = nullptr;
    long w = std::strtol(words[i + 1].c_str(), &end, 10);
    if (*end || w <= 0 || w > 100) error(line, "weight %s is not a percentage above 0", words[i + 1].c_str());
    for (int k = 0; k < e.count; ++k)
      if (e.moves[k] == static_cast<int>(m & MOVE_SQUARE_BITS))
        error(line, "book move %s given twice", words[i].c_str());
    e.moves[e.count] = static_cast<int>(m & MOVE_SQUARE_BITS);
    e.weights[e.count] = static_cast<int>(w);
    ++e.count;
    sum += static_cast<int>(w);
  }
  if (sum != 100 && sum != 90) error(line, "weights sum to %s, not 100 or 90", std::to_string(sum).c_str());
  return true;
}

std::vector<Entry> read_source() {
  std::vector<Entry> entries;
  FILE* f = std::fopen(source_name, "r");
  if (!f) {
    std::fprintf(stderr, "talvo-bookgen: cannot read %s\n", source_name);
    std::exit(1);
  }
  std::string text;
  int line = 0;
  int c;
  do {
    c = std::fgetc(f);
    if (c == '\n' || c == EOF) {
      ++line;
      Entry e;
      if (parse_line(text, line, e)) entries.push_back(e);
      text.clear();
    } else {
      text += static_cast<char>(c);
    }
  } while (c != EOF);
  std::fclose(f);
  return entries;
}

// Every position a path passes through must be an entry offering the move
// played from it, so that the book can actually walk there from the start.
void check_reachable(const std::vector<Entry>& sorted) {
  auto find = [&](u64 key) -> const Entry* {
    auto it = std::lower_bound(sorted.begin(), sorted.end(), key, [](const Entry& e, u64 k) { return e.key < k; });
    return it != sorted.end() && it->key == key ? &*it : nullptr;
  };
  for (const Entry& e : sorted)
    for (std::size_t i = 0; i < e.steps.size(); ++i) {
      const Entry* from = find(e.steps[i].key);
      bool offered = false;
      if (from)
        for (int k = 0; k < from->count; ++k) offered |= from->moves[k] == e.steps[i].move;
      if (!offered)
        error(e.line, "path move %s is not a book move of the position it is played from", e.path[i].c_str());
    }
}

void emit_book(const std::vector<Entry>& sorted) {
  static unsigned char records[BOOK_RECORDS * BOOK_RECORD_BYTES];
  const int header_weights[1] = {0};
  const int header_moves[1] = {25};  // fewest men on the board for a probe
  put_book_record(records, BOOK_ENTRIES, header_weights, header_moves, 1);
  for (std::size_t i = 0; i < sorted.size(); ++i)
    put_book_record(records + (i + 1) * BOOK_RECORD_BYTES, sorted[i].key, sorted[i].weights, sorted[i].moves,
                    sorted[i].count);

  std::printf("// %d records of %d bytes: a header (entry count, minimum men in move slot 0),\n", BOOK_RECORDS,
              BOOK_RECORD_BYTES);
  std::printf("// then the entries by ascending key: key, 32 weights, 32 16-bit moves.\n");
  std::printf("const unsigned char book_data[BOOK_RECORDS * BOOK_RECORD_BYTES] = {\n");
  for (int i = 0; i < BOOK_RECORDS * BOOK_RECORD_BYTES; ++i)
    std::printf("%s0x%02X,%s", i % 13 == 0 ? "    " : " ", records[i], i % 13 == 12 ? "\n" : "");
  std::printf("};\n");
}

// Score of the side to move after playing m from the game position.
int score_after(Move m, int depth, int alpha, int beta) {
  start_search(1 << 30);  // only the depth ends a search
  make_move(m, 0);
  int score = -search(-beta, -alpha, depth, 1);
  unmake_move(m, 0);
  return score;
}

int check_blunders(const std::vector<Entry>& entries, int depth) {
  constexpr int INF = MATE_SCORE + 1;
  int blunders = 0;
  for (const Entry& e : entries) {
    play_path(e, nullptr);
    clear_tables();
    int best = -INF;
    for (int i = 0; i < legal_count; ++i) best = std::max(best, score_after(legal_moves[i].move, depth, best, INF));
    for (int k = 0; k < e.count; ++k) {
      Move m = 0;
      for (int i = 0; i < legal_count; ++i)
        if (static_cast<int>(legal_moves[i].move & MOVE_SQUARE_BITS) == e.moves[k]) m = legal_moves[i].move;
      int score = score_after(m, depth, -INF, INF);
      if (score < best - BLUNDER_MARGIN) {
        std::printf("%s:%d: %s scores %d, best %d\n", source_name, e.line, move_to_text(m), score, best);
        ++blunders;
      }
    }
  }
  std::printf("%zu positions searched to depth %d: %d book moves more than %d below the best\n", entries.size(), depth,
              blunders, BLUNDER_MARGIN);
  return blunders ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  init_io();
  if (answer_help_or_version(argc, argv, print_usage)) return 0;
  int blunder_depth = 0;
  int a = 1;
  if (a < argc && std::strcmp(argv[a], "--check-blunders") == 0) {
    blunder_depth = a + 1 < argc ? read_argument(argv[a + 1], 1, MAX_PLY) : -1;
    if (blunder_depth < 0) return usage_error(USAGE);
    a += 2;
  }
  if (a < argc) source_name = argv[a++];
  if (a < argc) return usage_error(USAGE);

  start_up(blunder_depth ? 64 : 4, false);

  std::vector<Entry> entries = read_source();
  if (static_cast<int>(entries.size()) != BOOK_ENTRIES && errors == 0)
    std::fprintf(stderr, "%s: %zu positions, the book holds exactly %d\n", source_name, entries.size(), BOOK_ENTRIES),
        ++errors;
  std::vector<Entry> sorted = entries;
  std::sort(sorted.begin(), sorted.end(), [](const Entry& x, const Entry& y) { return x.key < y.key; });
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i].key == sorted[i - 1].key)
      error(std::max(sorted[i].line, sorted[i - 1].line), "same position as line %s",
            std::to_string(std::min(sorted[i].line, sorted[i - 1].line)).c_str());
  check_reachable(sorted);
  if (errors) {
    std::fprintf(stderr, "talvo-bookgen: %d errors, no table written\n", errors);
    return 1;
  }

  if (blunder_depth) return check_blunders(entries, blunder_depth);

  std::printf("// Generated by talvo-bookgen from tools/bookgen.cpp and book/openings.txt; do not edit by hand.\n");
  std::printf("#include \"book/book.h\"\n\n");
  emit_book(sorted);
  shut_down();
  return 0;
}
