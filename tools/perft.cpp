// talvo-perft: counts the leaves of the legal move tree, the standard check of
// a move generator against published counts and the measure of its speed.
//
//   talvo-perft [--divide] [--bulk] [--threads N] [--chess960] DEPTH [FEN]
//
// --bulk counts the last ply set by set (count_legal) instead of playing it;
// --divide prints the count below each root move in generation order;
// --threads splits the count over N threads (capped at the processors);
// --chess960 reads and writes castling as Chess960 does.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "platform/platform.h"

namespace {

void print_move(Move m, u64 nodes) {
  std::printf("%s: %llu\n", move_to_text(m), static_cast<unsigned long long>(nodes));
}

constexpr char USAGE[] =
    "usage: talvo-perft [--divide] [--bulk] [--threads N] [--chess960] DEPTH [FEN]\n"
    "       talvo-perft --help | --version\n";

void print_usage() {
  std::printf(
      "%s\n"
      "Counts the leaves of the legal move tree DEPTH plies (0 to %d) below FEN\n"
      "(default: the starting position), then prints \"Nodes searched: N\" and\n"
      "the speed.\n"
      "\n"
      "  --divide  the count below each root move first, in generation order\n"
      "  --bulk    count the last ply set by set instead of playing it\n"
      "  --threads N  split the count over N threads (1 to %d, the processors;\n"
      "               default 1)\n"
      "  --chess960  castling fields in Shredder-FEN or X-FEN, castling written\n"
      "              as the king taking its rook\n"
      "\n"
      "The manual is talvo-perft(6): \"man talvo-perft\" once installed,\n"
      "\"man -l docs/talvo-perft.6\" in the source tree.\n",
      USAGE, MAX_PERFT_DEPTH, max_threads());
}

}  // namespace

int main(int argc, char** argv) {
  init_io();
  if (answer_help_or_version(argc, argv, print_usage)) return 0;
  bool divide = false;
  bool bulk = false;
  int threads = 1;
  int arg = 1;
  for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] == '-'; ++arg) {
    if (std::strcmp(argv[arg], "--divide") == 0) {
      divide = true;
    } else if (std::strcmp(argv[arg], "--bulk") == 0) {
      bulk = true;
    } else if (std::strcmp(argv[arg], "--chess960") == 0) {
      use_chess960(true);
    } else if (std::strcmp(argv[arg], "--threads") == 0 && arg + 1 < argc) {
      // Any count from 1 is taken; beyond the processors it buys nothing.
      threads = read_argument(argv[++arg], 1, INT32_MAX);
      if (threads < 0) return usage_error(USAGE);
    } else {
      return usage_error(USAGE);
    }
  }
  if (arg >= argc || argc - arg > 2) return usage_error(USAGE);
  const int depth = read_argument(argv[arg], 0, MAX_PERFT_DEPTH);
  if (depth < 0) return usage_error(USAGE);
  const char* fen = arg + 1 < argc ? argv[arg + 1] : start_fen;

  start_up(0, false);  // perft never probes the transposition table
  if (!load_fen(fen)) {
    std::fprintf(stderr, "%s\n", fen_error);
    shut_down();
    return 2;
  }

  set_workers(std::min(threads, max_threads()) - 1);
  const auto start = std::chrono::steady_clock::now();
  const u64 nodes =
      divide || worker_count() > 0 ? perft_divide(depth, bulk, divide ? print_move : nullptr) : perft(depth, 0, bulk);
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  std::printf("Nodes searched: %llu\n", static_cast<unsigned long long>(nodes));
  std::printf("Nodes/second: %llu\n", static_cast<unsigned long long>(nodes * 1000000 / (micros > 0 ? micros : 1)));
  set_workers(0);
  shut_down();
  return 0;
}
