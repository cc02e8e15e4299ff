#include "search/search.h"

u32 history[2][4096];
Move pv[66][66];
int pv_length[MAX_ROWS];
void order_moves(MoveEntry*, MoveEntry*, int, Move) {}
void update_history(Move, int, int) {}
void update_pv(int, Move) {}
