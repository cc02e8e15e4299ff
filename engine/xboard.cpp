// talvo xboard front end: protocol state, line reading and the commands.
//
// The loop is the only reader of standard input. Each line is either a
// command (its first word, compared in lower case) or move text. Input is read
// only between searches, so a command sent while the engine thinks waits
// until the engine has moved. Every protocol reply goes through print_line,
// which flushes, so an interface never waits on a buffered line.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "engine/engine.h"
#include "internal.h"
#include "search/search.h"

const char* const engine_name = "talvo v1.2 QX";
bool xboard_mode, force_mode, post_mode = true;
int game_result, engine_side;

namespace {

enum Command {
  CMD_NONE,
  CMD_QUIT,
  CMD_BOARD,
  CMD_NEW,
  CMD_GO,
  CMD_POST,
  CMD_NOPOST,
  CMD_QUESTION,
  CMD_EASY,
  CMD_HARD,
  CMD_XBOARD,
  CMD_PROTOVER,
  CMD_SD,
  CMD_LEVEL,
  CMD_TIME,
  CMD_OTIM,
  CMD_RANDOM,
  CMD_UNMOVE,
  CMD_FORCE,
  CMD_ACCEPTED,
  CMD_RESULT,
  CMD_WHITE,
  CMD_BLACK,
  CMD_COMPUTER,
  CMD_SETBOARD,
  CMD_ANALYZE,
  CMD_EXIT,
  CMD_PING,
  CMD_ST,
  CMD_HELP,
  // xboard's take-backs, numbered after the other commands, so that adding
  // them changed no command's number and left "help" in its order.
  CMD_UNDO,
  CMD_REMOVE,
  COMMAND_COUNT
};

}  // namespace

// A command's number is its position here; entry 0 is never matched.
const char* const command_names[] = {
    "dummy",    "quit",     "board",    "new",     "go",   "post",   "nopost", "?",     "easy",     "hard",   "xboard",
    "protover", "sd",       "level",    "time",    "otim", "random", "unmove", "force", "accepted", "result", "white",
    "black",    "computer", "setboard", "analyze", "exit", "ping",   "st",     "help",  "undo",     "remove", ""};
static_assert(std::size(command_names) == COMMAND_COUNT + 1, "one name per command, then the empty end marker");

namespace {

constexpr int LINE_SIZE = INPUT_LINE_SIZE;
constexpr int WORD_LIMIT = 12;  // a first word this long is never a command

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Decimal digits from *text on, saturating at the int range; advances *text.
int read_digits(const char*& text, bool negative) {
  const long long value = read_saturated(text, INT_MAX + 1LL);
  return negative ? static_cast<int>(-value) : static_cast<int>(std::min<long long>(value, INT_MAX));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Seconds as interfaces send them, whole ("3") or decimal ("0.5", "3.0",
// ".25"), as milliseconds from *text on; decimals past the millisecond are
// dropped and the whole seconds saturate as read_digits does. False (text not
// advanced) when no number starts there.
bool read_seconds_ms(const char*& text, bool negative, long long& ms) {
  const char* p = text;
  if (!is_digit(*p) && !(*p == '.' && is_digit(p[1]))) return false;
  long long value = read_digits(p, false) * 1000LL;
  if (*p == '.' && is_digit(p[1])) {
    ++p;
    for (int scale = 100; is_digit(*p); ++p, scale /= 10) value += (*p - '0') * scale;
  }
  ms = negative ? -value : value;
  text = p;
  return true;
}

// The argument of "st": read_int's reading, with decimals allowed.
long long read_seconds(const char* text) {
  while (is_space(*text)) ++text;
  const bool negative = *text == '-';
  if (negative) ++text;
  long long ms = 0;
  read_seconds_ms(text, negative, ms);
  return ms;
}

// One "%d" conversion of formatted scanning: white space, an optional sign,
// at least one digit. False (nothing stored, text not advanced) when no
// number can be read there.
bool scan_int(const char*& text, int& out) {
  const char* p = text;
  while (is_space(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  out = read_digits(p, negative);
  text = p;
  return true;
}

// scan_int for a number of seconds that may have decimals, in milliseconds.
bool scan_seconds(const char*& text, long long& ms) {
  const char* p = text;
  while (is_space(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!read_seconds_ms(p, negative, ms)) return false;
  text = p;
  return true;
}

// "level MOVES BASE INC". The base is whole minutes or minutes:seconds, the
// form interfaces send for controls that are not whole minutes; the increment
// is seconds and may have decimals ("level 0 0:10 0.1"). A number that
// cannot be read stops the scan; it and the settings after it stay as they
// were. A control that cannot be played (no time, negative counts) falls back
// to 2 seconds per move.
void set_level(const char* args) {
  int moves, minutes;
  long long increment;
  if (scan_int(args, moves)) {
    limits.control_moves = moves;
    if (scan_int(args, minutes)) {
      int seconds = 0;
      if (*args == ':' && is_digit(args[1])) {
        ++args;
        seconds = read_digits(args, false);
      }
      limits.control_base_ms = minutes * 60000LL + seconds * 1000LL;
      if (scan_seconds(args, increment)) limits.increment_ms = increment;
    }
  }
  limits.moves_to_go = limits.control_moves;
  const bool playable = limits.control_moves >= 0 && limits.increment_ms >= 0 && limits.control_base_ms > 0;
  limits.move_time_ms = playable ? 0 : SearchLimits{}.move_time_ms;
}

void print_help() {
  for (int i = 0; i < COMMAND_COUNT; ++i) std::printf("%s\n", command_names[i]);
}

// The console prompt: the board seen from the person's side, then the move
// number, with dots when black is to move.
void print_prompt() {
  if (game_result != IN_PROGRESS) {
    std::printf("cmd: ");
  } else {
    print_board(engine_side == WHITE);
    std::printf(side == WHITE ? "%d " : "%d . . . ", move_number);
  }
}

// "unmove" and xboard's "undo" take back one ply; xboard's "remove" takes back
// two, the engine's reply and the user's move before it, so that the user is
// to move again in the same position as the interface. With fewer plies in
// the record than asked for nothing is taken back: half a "remove" would
// leave the engine on the other side of the interface's board.
void take_back_plies(int plies) {
  if (record_top < plies) {
    print_line("Not enough history");
    return;
  }
  while (plies-- > 0) take_back();
  game_result = IN_PROGRESS;
}

void run_move_text(const char* line) {
  if (game_result != IN_PROGRESS) return;
  Move move = text_to_move(line);
  if (move == 0) return;
  game_result = play_game_move(move);
  if (game_result != IN_PROGRESS) announce_result();
  if (!force_mode) play_engine_move();
}

// Runs command `cmd` with its argument text; false for "quit".
bool run_command(int cmd, const char* args) {
  switch (cmd) {
    case CMD_QUIT:
      return false;
    case CMD_BOARD:
      print_board(false);
      break;
    case CMD_NEW:
      load_fen(start_fen);
      force_mode = false;
      break;
    case CMD_GO:
      force_mode = false;
      play_engine_move();
      break;
    case CMD_POST:
      post_mode = true;
      break;
    case CMD_NOPOST:
      post_mode = false;
      break;
    case CMD_XBOARD:
      xboard_mode = true;
      force_mode = true;
      break;
    case CMD_PROTOVER:
      if (read_int(args) >= 2) send_features();
      break;
    case CMD_SD:
      limits.depth = read_int(args);
      break;
    case CMD_LEVEL:
      set_level(args);
      break;
    case CMD_TIME:
      limits.clock_ms = read_int(args) * 10LL;  // centiseconds
      break;
    case CMD_UNMOVE:
    case CMD_UNDO:
      take_back_plies(1);
      break;
    case CMD_REMOVE:
      take_back_plies(2);
      break;
    case CMD_FORCE:
      force_mode = true;
      break;
    case CMD_RESULT:
      game_result = STOPPED;
      break;
    case CMD_SETBOARD:
      game_result = STOPPED;
      if (!load_fen(args)) print_line("Error (%s): setboard", fen_error);
      break;
    case CMD_PING:
      print_line("pong %s", args);
      break;
    case CMD_ST:
      limits.move_time_ms = read_seconds(args);
      break;
    case CMD_HELP:
      print_help();
      break;
    default:  // "?", "easy", "hard", "otim", "random", "accepted", "white", "black", "computer", "analyze", "exit"
      break;
  }
  return true;
}

}  // namespace

bool execute_line(char* line) {
  // A CRLF line end is the same line end: the argument of "ping" and
  // "setboard" then sees exactly what a LF line gives.
  size_t length = std::strlen(line);
  if (length >= 2 && line[length - 2] == '\r' && line[length - 1] == '\n') {
    line[length - 2] = '\n';
    line[length - 1] = 0;
  }
  trim_leading(line);

  char word[WORD_LIMIT + 1];
  int n = 0;
  while (n < WORD_LIMIT && line[n] && !is_space(line[n])) {
    word[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(line[n])));
    ++n;
  }
  word[n] = 0;
  int cmd = CMD_NONE;
  if (n > 0 && n < WORD_LIMIT) {
    for (int i = 1; i < COMMAND_COUNT; ++i) {
      if (std::strcmp(word, command_names[i]) == 0) {
        cmd = i;
        break;
      }
    }
  }
  if (cmd == CMD_NONE) {
    run_move_text(line);
    return true;
  }
  char* args = line + n;
  trim_leading(args);
  return run_command(cmd, args);
}

bool read_command_line(std::FILE* in, char* line) {
  // fgets writes a terminator into the last byte only when the line fills the
  // buffer; a NUL inside the line cannot fool this the way strlen would be.
  line[LINE_SIZE - 1] = 1;
  if (std::fgets(line, LINE_SIZE, in) == nullptr) return false;
  char& last = line[LINE_SIZE - 2];
  if (line[LINE_SIZE - 1] != 0 || last == '\n') return true;
  // Over-long: skip the rest of the line, so that its tail never runs as a
  // command. A CR that just filled the buffer was the line end of a CRLF line
  // one character shorter than the buffer, and reads as the LF it stands for.
  int c = std::fgetc(in);
  if (c == '\n' && last == '\r') last = '\n';
  while (c != EOF && c != '\n') c = std::fgetc(in);
  return true;
}

void command_loop() {
  char line[LINE_SIZE];
  for (;;) {
    if (!xboard_mode) print_prompt();
    std::fflush(stdout);
    if (!read_command_line(stdin, line)) exit_engine(1);
    if (!execute_line(line)) return;
  }
}

void exit_engine(int code) {
  std::fflush(stdout);
  shut_down();
  std::exit(code);
}

void print_line(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_line(LINE_SIZE, format, args);
  va_end(args);
}

int read_int(const char* text) {
  while (is_space(*text)) ++text;
  bool negative = *text == '-';
  if (negative) ++text;
  return read_digits(text, negative);
}

void trim_leading(char* text) {
  size_t skip = 0;
  while (is_space(text[skip])) ++skip;
  if (skip) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

void send_features() {
  print_line("feature done=0");
  print_line("feature ping=1 setboard=1 time=1 variants=normal");
  print_line("feature sigint=0 sigterm=0 colors=0 analyze=0");
  print_line("feature myname=\"%s\"", engine_name);
  print_line("feature done=1");
}
