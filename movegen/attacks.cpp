#include "movegen/movegen.h"

u64 pin_ray[64];
int attacked(int, int) { return 0; }
u64 find_pins() { return 0; }
void reset_pin_cache() {}
