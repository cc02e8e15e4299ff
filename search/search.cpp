#include "search/search.h"

int quiesce(int, int beta, int) { return beta; }
int search(int, int beta, int, int) { return beta; }
