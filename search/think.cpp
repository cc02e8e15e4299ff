#include "search/search.h"

int iteration;
int compute_time_budget() { return 0; }
void think() {}
void move_to_front(MoveEntry*, MoveEntry*) {}
void print_thinking(int, const char*) {}
void count_down_moves_to_go() {}
