// Start-up and release of the tables every talvo program stands on.
//
// One sequence for the engine, the tools, the fuzz targets and the tests, so
// that all of them run on tables brought up exactly as the engine's own: the
// geometry and attack tables are allocated before the transposition table is
// sized, the key views are bound before anything reads a key, and the attack
// tables are filled after the hash-size line.
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "internal.h"
#include "search/search.h"

int start_up(int megabytes, bool announce) {
  alloc_tables();
  bind_keys();
  const int obtained = tt_init(megabytes);
  if (announce) print_line("%s %d mb hash", engine_name, obtained);
  build_tables();
  return obtained;
}

void shut_down() {
  set_workers(0);
  free_tables();
  tt_free();
}

bool answer_help_or_version(int argc, char** argv, void (*print_usage)()) {
  // Only these exact words are options; anything else keeps its own reading.
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    print_usage();
    return true;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s\n", engine_name);
    return true;
  }
  return false;
}

int read_argument(const char* text, int low, int high) {
  // More than nine digits are out of every program's range.
  constexpr long MAX_DIGITS = 9;
  const char* end = text;
  const long long value = read_saturated(end, high + 1LL);
  const long digits = end - text;
  if (digits == 0 || digits > MAX_DIGITS || *end != '\0' || value < low || value > high) return -1;
  return static_cast<int>(value);
}

int usage_error(const char* usage) {
  std::fputs(usage, stderr);
  return 2;
}
