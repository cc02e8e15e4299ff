#include "position/position.h"

char fen_error[64];
const char* const start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

bool load_fen(const char*) { return false; }
bool validate_material() { return false; }
void print_board(bool) {}
