// The state the searches share: the per-ply search stack, the one move buffer
// that holds the lists of every ply on the current path, the node counter and
// the clock. The clock is a 32-bit millisecond counter that wraps; elapsed
// times are always differences taken in 32-bit arithmetic, so a wrap between
// the start of a search and a poll still gives the right answer.
#include <chrono>

#include "search/search.h"

SearchPly search_stack[MAX_PLY];
MoveEntry move_stack[MOVE_STACK_SIZE];
long node_count;
bool stop_search;
int root_score;
int search_start;
int time_budget;

std::int32_t tick_ms() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
  // Keep the low 32 bits: the counter wraps like a platform tick counter.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

void check_clock() { stop_search = tick_diff(tick_ms(), search_start) > time_budget; }
