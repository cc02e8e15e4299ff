#include "position/position.h"

int (*direction)[64];
u64 (*between)[64];
u64 (*rank_attacks)[128];
u64 (*file_attacks)[128];
u64 (*diag7_attacks)[128];
u64 (*diag9_attacks)[128];

void alloc_tables() {}
void build_tables() {}
void free_tables() {}
