// talvo entry point: bring the tables and the starting position up, then
// serve the protocol until "quit" or the end of input.
#include "engine/engine.h"

namespace {

constexpr int DEFAULT_HASH_MB = 16;
constexpr int MIN_HASH_MB = 4;

}  // namespace

int main(int argc, char** argv) {
  int megabytes = argc > 1 ? read_int(argv[1]) : DEFAULT_HASH_MB;
  if (megabytes <= MIN_HASH_MB) megabytes = MIN_HASH_MB;
  start_up(megabytes, true);
  load_fen(start_fen);
  command_loop();
  exit_engine(0);
}
