// talvo-uci entry point: the engine's start-up, then the UCI loop; or, as
// "talvo-uci bench [DEPTH]", the bench alone.
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "internal.h"
#include "search/search.h"

namespace {

// A person who runs the program by hand gets this instead of a silent wait
// for UCI commands.
constexpr char USAGE[] =
    "usage: talvo-uci\n"
    "       talvo-uci bench [DEPTH]\n"
    "       talvo-uci --help | --version\n";

void print_usage() {
  std::printf(
      "%s\n"
      "%s for interfaces and testers that speak the UCI protocol: add it\n"
      "to the GUI as a UCI engine with no arguments (\"uci\" starts a session,\n"
      "\"quit\" ends it). \"bench\" prints the search benchmark's total as\n"
      "\"N nodes N nps\".\n"
      "\n"
      "The manual is talvo-uci(6): \"man talvo-uci\" once installed,\n"
      "\"man -l docs/talvo-uci.6\" in the source tree.\n",
      USAGE, engine_name);
}
}  // namespace

int main(int argc, char** argv) {
  init_io();
  if (answer_help_or_version(argc, argv, print_usage)) return 0;
  const bool bench = argc > 1 && std::strcmp(argv[1], "bench") == 0;
  const int depth = bench && argc > 2 ? read_argument(argv[2], 1, MAX_PLY) : BENCH_DEFAULT_DEPTH;
  if ((argc > 1 && !bench) || (bench && (depth < 0 || argc > 3))) return usage_error(USAGE);
  start_up(option_default(OPTION_HASH), false);
  uci_reset();
  if (bench) {
    uci_bench(depth);
    shut_down();
    return 0;
  }
  uci_loop();
}
