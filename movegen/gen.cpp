#include "movegen/movegen.h"

MoveEntry legal_moves[256];
int legal_count;
MoveEntry* gen_piece_moves(MoveEntry* list, u64, u64*, u64) { return list; }
MoveEntry* gen_ep(MoveEntry* list, int, u64) { return list; }
MoveEntry* gen_captures(MoveEntry* list, int) { return list; }
MoveEntry* gen_quiets(MoveEntry* list, int) { return list; }
MoveEntry* gen_evasions(MoveEntry* list, int) { return list; }
MoveEntry* gen_legal(MoveEntry* list, int) { return list; }
