#include "engine/engine.h"

const char* move_to_text(Move) { return ""; }
Move text_to_move(const char*) { return 0; }
int play_game_move(Move) { return 0; }
void announce_result() {}
bool take_back() { return false; }
void refresh_legal_moves() {}
