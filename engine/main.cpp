// talvo entry point: bring the tables and the starting position up, then
// serve the protocol until "quit" or the end of input.
#include <cstdio>

#include "engine/engine.h"
#include "internal.h"
#include "platform/platform.h"

namespace {

void print_usage() {
  std::printf(
      "usage: talvo [HASH-MEGABYTES]\n"
      "       talvo --help | --version\n"
      "\n"
      "%s, a chess engine for the xboard protocol (version 2). An\n"
      "interface drives it through standard input and output; at a terminal,\n"
      "type moves such as e2e4, \"help\" for the commands and \"quit\" to leave.\n"
      "\n"
      "  HASH-MEGABYTES  transposition table size (default %d; %d or less gives %d;\n"
      "                  rounded down to a power of two, at most 2048)\n"
      "\n"
      "The manual is talvo(6): \"man talvo\" once installed, \"man -l docs/talvo.6\"\n"
      "in the source tree.\n",
      engine_name, DEFAULT_HASH_MB, MIN_HASH_MB, MIN_HASH_MB);
}

}  // namespace

int main(int argc, char** argv) {
  init_io();
  // Any other argument is a hash size, read as ever (text without digits
  // gives the smallest table).
  if (answer_help_or_version(argc, argv, print_usage)) return 0;
  int megabytes = argc > 1 ? read_int(argv[1]) : DEFAULT_HASH_MB;
  if (megabytes <= MIN_HASH_MB) megabytes = MIN_HASH_MB;
  start_up(megabytes, true);
  load_fen(start_fen);
  command_loop();
  exit_engine(0);
}
