/*
 * Defines the front end's shared protocol state and command words, plus the exit path that main
 * ends on.
 */
#include "engine/engine.h"

#include <cstdlib>

const char* const engine_name = "talvo v1.2 QX";
// The initializer binds to post_mode alone; the other two start false.
bool xboard_mode, force_mode, post_mode = true;
// Zero is IN_PROGRESS; load_fen sets engine_side to the side not on move.
int game_result, engine_side;
int time_per_move = 2, depth_limit = 99, level_moves, level_base, level_base_seconds, level_increment, moves_to_go, own_clock;
const char* const command_names[31] = {"dummy", "quit", "board", "new", "go", "post", "nopost", "?",
                                       "easy", "hard", "xboard", "protover", "sd", "level", "time", "otim",
                                       "random", "unmove", "force", "accepted", "result", "white", "black",
                                       "computer", "setboard", "analyze", "exit", "ping", "st", "help", ""};
void command_loop() {}
// Flushes stdio and destroys statics, but callers' locals are not unwound.
void exit_engine(int code) { std::exit(code); }
void print_line(const char*, ...) {}
int read_int(const char*) { return 0; }
void trim_leading(char*) {}
void send_features() {}
