#include "engine/engine.h"

void play_engine_move() {}
