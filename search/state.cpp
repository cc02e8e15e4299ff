// The state the searches share: the per-ply search stack, the one move buffer
// that holds the lists of every ply on the current path, the node counter and
// the clock. The clock is the platform's 32-bit millisecond counter that
// wraps; elapsed times are always differences taken in 32-bit arithmetic, so
// a wrap between the start of a search and a poll still gives the right
// answer.
#include "search/search.h"

TALVO_PER_THREAD SearchPly search_stack[MAX_PLY]{};
TALVO_PER_THREAD MoveEntry move_stack[MOVE_STACK_SIZE]{};
TALVO_PER_THREAD std::int64_t node_count;
TALVO_PER_THREAD int sel_depth;
TALVO_PER_THREAD bool stop_search;
int root_score;
int search_start;
int time_budget;

void check_clock() {
  if (helper_index > 0) {
    stop_search = helper_poll(node_count);
    return;
  }
  stop_search = tick_diff(tick_ms(), search_start) > time_budget ||
                (limits.nodes > 0 && searched_nodes() >= limits.nodes) ||
                (search_hooks.interrupt && search_hooks.interrupt());
}
