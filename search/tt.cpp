#include "search/search.h"

TTEntry* tt_entries;
u32 entry_count, index_mask;
int tt_init(int) { return 0; }
void tt_free() {}
void clear_tables() {}
void tt_age() {}
bool tt_probe(int, TTHit&) { return false; }
void tt_store(int, int, int, int, Move) {}
