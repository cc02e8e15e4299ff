#include "movegen/movegen.h"

void put_piece(int, int) {}
void remove_piece(int, int) {}
void move_piece(int, int, int) {}
void make_move(Move, int) {}
void unmake_move(Move, int) {}
