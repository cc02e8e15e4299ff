#include "search/search.h"

SearchPly search_stack[MAX_PLY];
MoveEntry move_stack[MOVE_STACK_SIZE];
int node_count, root_score, search_start, time_budget;
bool stop_search;
std::int32_t tick_ms() { return 0; }
void check_clock() {}
