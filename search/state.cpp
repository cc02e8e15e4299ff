// The state the searches share: the per-ply search stack, the one move buffer
// that holds the lists of every ply on the current path, the node counter and
// the clock. The clock is the platform's 32-bit millisecond counter that
// wraps; elapsed times are always differences taken in 32-bit arithmetic, so
// a wrap between the start of a search and a poll still gives the right
// answer.
#include "search/search.h"

SearchPly search_stack[MAX_PLY];
MoveEntry move_stack[MOVE_STACK_SIZE];
std::int64_t node_count;
int sel_depth;
bool stop_search;
int root_score;
int search_start;
int time_budget;

void check_clock() {
  stop_search = tick_diff(tick_ms(), search_start) > time_budget || (limits.nodes > 0 && node_count >= limits.nodes) ||
                (search_hooks.interrupt && search_hooks.interrupt());
}
