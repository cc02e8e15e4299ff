// talvo-perft: counts the leaves of the legal move tree, the standard check of
// a move generator against published counts and the measure of its speed.
//
//   talvo-perft [--divide] [--bulk] DEPTH [FEN]
//
// --bulk counts the last ply from the generated list instead of playing it;
// --divide prints the count below each root move in generation order.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "platform/platform.h"

namespace {

constexpr int MAX_DEPTH = MAX_ROWS - 2;
MoveEntry lists[MAX_DEPTH + 1][MAX_MOVES];
bool bulk = false;

u64 perft(int depth, int ply) {
  if (bulk && depth == 1) return static_cast<u64>(count_legal(ply));
  MoveEntry* first = lists[ply];
  MoveEntry* end = gen_legal(first, ply);
  u64 nodes = 0;
  for (MoveEntry* e = first; e != end; ++e) {
    make_move(e->move, ply);
    nodes += depth == 1 ? 1 : perft(depth - 1, ply + 1);
    unmake_move(e->move, ply);
  }
  return nodes;
}

void print_move(Move m, u64 nodes) {
  std::printf("%s: %llu\n", move_to_text(m), static_cast<unsigned long long>(nodes));
}

int usage() {
  std::fprintf(stderr, "usage: talvo-perft [--divide] [--bulk] DEPTH [FEN]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  init_io();
  bool divide = false;
  int arg = 1;
  for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] == '-'; ++arg) {
    if (std::strcmp(argv[arg], "--divide") == 0) {
      divide = true;
    } else if (std::strcmp(argv[arg], "--bulk") == 0) {
      bulk = true;
    } else {
      return usage();
    }
  }
  if (arg >= argc || argc - arg > 2) return usage();
  char* rest = nullptr;
  const long depth = std::strtol(argv[arg], &rest, 10);
  if (rest == argv[arg] || *rest != '\0' || depth < 0 || depth > MAX_DEPTH) return usage();
  const char* fen = arg + 1 < argc ? argv[arg + 1] : start_fen;

  start_up(0, false);  // perft never probes the transposition table
  if (!load_fen(fen)) {
    std::fprintf(stderr, "%s\n", fen_error);
    shut_down();
    return 2;
  }

  const auto start = std::chrono::steady_clock::now();
  u64 nodes = 0;
  if (depth == 0) {
    nodes = 1;
  } else if (divide) {
    MoveEntry* end = gen_legal(lists[0], 0);
    for (MoveEntry* e = lists[0]; e != end; ++e) {
      u64 n = 1;
      if (depth > 1) {
        make_move(e->move, 0);
        n = perft(static_cast<int>(depth) - 1, 1);
        unmake_move(e->move, 0);
      }
      print_move(e->move, n);
      nodes += n;
    }
  } else {
    nodes = perft(static_cast<int>(depth), 0);
  }
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  std::printf("Nodes searched: %llu\n", static_cast<unsigned long long>(nodes));
  std::printf("Nodes/second: %llu\n", static_cast<unsigned long long>(nodes * 1000000 / (micros > 0 ? micros : 1)));
  shut_down();
  return 0;
}
