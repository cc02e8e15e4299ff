// talvo-uci's command loop: the UCI protocol around the same engine as the
// xboard loop (position loader, game record, book, search and time budget).
// Its options are in uci_options.cpp, the reading of "go" in uci_go.cpp;
// this file holds the loop, the commands and the search reports.
//
// The GUI owns the game: every "position" names the whole game, and "go"
// asks for a move without playing it. A "position" that continues the game
// already on the board (same start, the moves so far as a prefix) plays only
// the new moves, so the tables are aged between moves exactly as in xboard
// play instead of being cleared by a fresh load.
//
// Input is also read while the engine searches, without threads: at every
// clock poll (every 1024 nodes) the search asks poll_input, which reads the
// lines already waiting. "isready" is answered at once, "stop" and "quit" end
// the search, "ponderhit" starts the clock of a ponder search, and anything
// else waits in a queue until the search has answered, to run in the order
// it came.
//
// A ponder search and an infinite one belong to the GUI until it ends them:
// their "bestmove" waits for "stop" (or, pondering, "ponderhit") even when
// the search itself is over early (a mate found, no legal move at all).
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "internal.h"
#include "search/search.h"

UciInput uci_input = {input_waiting, read_line};

void uci_send(const char* format, ...) {
  va_list args;
  va_start(args, format);
  write_line(MAX_LINE_SIZE, format, args);
  va_end(args);
}

namespace {

// Long enough for the move list of any real game (some 13,000 plies).
constexpr std::size_t LINE_LIMIT = 65536;

// The game on the board, as the last "position" gave it: its start and the
// moves played on it (only the legal prefix when a move was refused).
std::string game_fen = start_fen;
// Whether Chess960 was on when game_fen was read: the same text reads
// differently with the option switched.
bool game_chess960 = false;
std::vector<std::string> game_moves;

// Set while a search runs (or waits for "stop" after an infinite one).
bool stop_requested;
// While a "go ponder" has had no "ponderhit": the search runs without a
// budget. `ponder_limits` are the go's own limits, which the ponderhit puts
// in force from that moment; the time pondered until then is added to the
// reported times, so that they count the whole search.
bool pondering;
SearchLimits ponder_limits;
int pondered_ms;
int exit_code = -1;  // 0 after "quit", 1 at the end of input
// Lines that came in during a search, oldest first: the loop runs them, in
// the order they came, before it reads another line. A "go" among them
// searches in turn and adds what comes in meanwhile behind the rest, so
// that no command ever runs ahead of one sent before it.
std::deque<std::string> waiting_lines;
// Far more than any GUI sends during one search; a flood beyond it is
// refused rather than held in memory.
constexpr std::size_t WAITING_LIMIT = 1000;
// "currmove" is reported once the search has run this long.
constexpr int CURRMOVE_AFTER_MS = 1000;

// ---------------------------------------------------------------- search reports

// The last line the search gave for each rank (0 in a one-line search),
// shown or not: the answer's own line is made from the one of the move
// played. A failed-low pass names the old best move alone; its line keeps
// the moves it had.
struct KeptLine {
  int depth = 0, sel_depth = 0, score = 0, kind = LINE_EXACT;
  std::vector<Move> pv;
};
KeptLine kept_lines[MAX_LINES + 1];

// UCI_ShowWDL's model of talvo's own games: a score of s centipawns for the
// side to move wins with 1 / (1 + exp((WDL_A - s) / WDL_B)), loses with
// 1 / (1 + exp((WDL_A + s) / WDL_B)) and draws otherwise; a mate is won or
// lost. Fitted by maximum likelihood (tools/fit-wdl) on 540 games of
// talvo-uci against itself, 240 at 4+0.04 and 300 at 8+0.08: the score of
// each of 58,094 moves against the game's result for the side that made it.
constexpr double WDL_A = 103;
constexpr double WDL_B = 139;

// " wdl W D L" in per mille, or "" when UCI_ShowWDL is off. A position with
// no legal move and a score of 0 is the stalemate itself.
std::string wdl_text(int score, bool game_over) {
  if (!option_value(OPTION_SHOW_WDL)) return "";
  int win = 0, loss = 0;
  if (score > MATE_BOUND) {
    win = 1000;
  } else if (score < -MATE_BOUND) {
    loss = 1000;
  } else if (!game_over) {
    win = static_cast<int>(std::lround(1000 / (1 + std::exp((WDL_A - score) / WDL_B))));
    loss = static_cast<int>(std::lround(1000 / (1 + std::exp((WDL_A + score) / WDL_B))));
  }
  return " wdl " + std::to_string(win) + " " + std::to_string(1000 - win - loss) + " " + std::to_string(loss);
}

// One "info depth" line. Mate scores are given in moves, negative when the
// engine is being mated; `rank` 0 leaves out "multipv".
void send_line(const KeptLine& line, int rank, std::int64_t nodes, long long ms) {
  char score[48];
  if (line.score > MATE_BOUND)
    std::snprintf(score, sizeof score, "mate %d", (MATE_SCORE - line.score + 1) / 2);
  else if (line.score < -MATE_BOUND)
    std::snprintf(score, sizeof score, "mate %d", -((MATE_SCORE + line.score + 1) / 2));
  else
    std::snprintf(score, sizeof score, "cp %d", line.score);
  const std::string wdl = wdl_text(line.score, line.depth == 0 && line.pv.empty());
  const char* bound = line.kind == LINE_FAIL_HIGH ? " lowerbound" : line.kind == LINE_FAIL_LOW ? " upperbound" : "";
  const long long nps = nodes * 1000 / std::max(ms, 1LL);
  std::string pv = line.pv.empty() ? "" : " pv";
  for (const Move m : line.pv) pv += std::string(" ") + move_to_text(m);
  char ranked[24] = "";
  if (rank > 0) std::snprintf(ranked, sizeof ranked, " multipv %d", rank);
  uci_send("info depth %d seldepth %d%s score %s%s%s nodes %lld nps %lld hashfull %d time %lld%s", line.depth,
           line.sel_depth, ranked, score, wdl.c_str(), bound, static_cast<long long>(nodes), nps, tt_hashfull(), ms,
           pv.c_str());
}

// A line of the search: kept, and shown when its rank is one the GUI asked
// for (a level searches more lines than it shows). At MultiPV 1 the best
// line is shown without a rank, as the one-line search shows it.
void send_info(const SearchLine& line) {
  KeptLine& kept = kept_lines[line.rank];
  const bool same_move = !kept.pv.empty() && kept.pv[0] == line.pv[0];
  kept.depth = line.depth;
  kept.sel_depth = line.sel_depth;
  kept.score = line.score;
  kept.kind = line.kind;
  if (line.pv_length >= 2 || !same_move) kept.pv.assign(line.pv, line.pv + line.pv_length);
  const int shown_lines = option_value(OPTION_MULTI_PV);
  if (line.rank > shown_lines) return;
  const long long ms = std::max(line.elapsed_ms, 0) + static_cast<long long>(pondered_ms);
  const std::vector<Move> pv(line.pv, line.pv + line.pv_length);
  send_line({line.depth, line.sel_depth, line.score, line.kind, pv}, shown_lines > 1 ? line.rank : 0, line.nodes, ms);
}

// The line of the move played, for the one just before "bestmove": that
// move's line as the search last gave it (a level's choice among its lines
// included). A search stopped before its first line, or just after a new
// best move in a search of several lines, gives the move alone with the
// best score reported.
KeptLine played_line(Move best) {
  for (const KeptLine& line : kept_lines)
    if (!line.pv.empty() && line.pv[0] == best) return line;
  KeptLine line = kept_lines[0].pv.empty() ? kept_lines[1] : kept_lines[0];
  line.depth = std::max(line.depth, 1);
  line.sel_depth = std::max(line.sel_depth, 1);
  line.pv = {best};
  return line;
}

void send_root_move(Move move, int number) {
  if (tick_diff(tick_ms(), search_start) + pondered_ms >= CURRMOVE_AFTER_MS)
    uci_send("info currmove %s currmovenumber %d", move_to_text(move), number);
}

// The ponder search becomes the engine's own: the go's limits, with the
// clock running from now.
void ponder_hit() {
  pondering = false;
  pondered_ms = std::max(tick_diff(tick_ms(), search_start), 0);
  limits = ponder_limits;
  restart_clock(compute_time_budget());
}

// A line read while searching: only "isready", "stop" and "quit" act now.
void handle_during_search(ReadResult result, const std::string& line) {
  if (result == READ_END) {
    exit_code = 1;
    return;
  }
  if (result == READ_LONG_LINE) {
    uci_send("info string line too long, ignored");
    return;
  }
  const std::vector<std::string> words = split_words(line);
  if (words.empty()) return;
  const std::string command = lower(words[0]);
  if (command == "isready") {
    uci_send("readyok");
  } else if (command == "stop") {
    stop_requested = true;
  } else if (command == "quit") {
    exit_code = 0;
  } else if (command == "ponderhit") {
    if (pondering) ponder_hit();
  } else if (waiting_lines.size() < WAITING_LIMIT) {
    waiting_lines.push_back(line);
  } else {
    uci_send("info string too many lines waiting for the search, ignored");
  }
}

bool search_must_end() { return stop_requested || exit_code >= 0; }

// The search's interrupt: reads every line already waiting, never blocks.
bool poll_input() {
  static std::string line;
  while (!search_must_end() && uci_input.waiting()) {
    const ReadResult result = uci_input.read(line, LINE_LIMIT);
    handle_during_search(result, line);
  }
  return search_must_end();
}

// ---------------------------------------------------------------- commands

// Puts the game `fen` + `moves` on the board, playing only the new moves when
// it continues the game already there. A refused position leaves the
// starting position; a move that is not legal ends the list there.
//
// The game loader refuses a position without a legal move, since a finished
// game cannot be played on, but a GUI stepping through a game to its mate or
// stalemate sends that final position: it is kept, so that "go" answers
// "bestmove 0000" instead of a move of the starting position.
void set_game(const std::string& fen, const std::vector<std::string>& moves) {
  std::size_t played = 0;
  const bool continues = fen == game_fen && game_chess960 == chess960 && moves.size() >= game_moves.size() &&
                         std::equal(game_moves.begin(), game_moves.end(), moves.begin());
  if (continues) {
    played = game_moves.size();
  } else {
    game_moves.clear();
    game_fen = fen;
    game_chess960 = chess960;
    if (!load_fen(fen.c_str())) {
      if (!::set_position(fen.c_str())) {
        uci_send("info string %s", fen_error);
        game_fen = start_fen;
        return;
      }
      refresh_legal_moves();
      clear_tables();
    }
  }
  for (std::size_t i = played; i < moves.size(); ++i) {
    const Move move = text_to_move(moves[i].c_str());
    if (move == 0) {
      uci_send("info string illegal move %s", printable(moves[i]).c_str());
      return;
    }
    play_game_move(move);
    game_moves.push_back(moves[i]);
  }
}

// The game on the board again after something else used the position.
void reload_game() {
  const std::vector<std::string> moves = game_moves;
  const std::string fen = game_fen;
  game_moves.clear();
  game_fen.clear();
  set_game(fen, moves);
}

// "position startpos | fen FEN, [moves M1 M2 ...]"
void set_position(const std::vector<std::string>& words) {
  std::size_t i = 1;
  std::string fen;
  if (i < words.size() && lower(words[i]) == "startpos") {
    fen = start_fen;
    ++i;
  } else if (i < words.size() && lower(words[i]) == "fen") {
    for (++i; i < words.size() && lower(words[i]) != "moves"; ++i) fen += (fen.empty() ? "" : " ") + words[i];
  } else {
    uci_send("info string position needs startpos or fen");
    return;
  }
  while (i < words.size() && lower(words[i]) != "moves") ++i;
  const std::vector<std::string> moves(words.begin() + static_cast<std::ptrdiff_t>(std::min(i + 1, words.size())),
                                       words.end());
  set_game(fen, moves);
}

// "go perft N": the count below each root move, then the total.
void go_perft(const std::vector<std::string>& words) {
  const std::string depth_text = words.size() > 2 ? words[2] : "";
  const int depth = is_number(depth_text) ? to_int(depth_text) : 0;
  if (depth < 1 || depth > MAX_PERFT_DEPTH) {
    uci_send("info string perft takes a depth of 1 to %d", MAX_PERFT_DEPTH);
    return;
  }
  // Read as a search reads: "isready" answered, "stop" and "quit" obeyed,
  // the rest queued.
  stop_requested = false;
  perft_interrupt = poll_input;
  const u64 nodes = perft_divide(depth, true, [](Move move, u64 n) {
    uci_send("%s: %llu", move_to_text(move), static_cast<unsigned long long>(n));
  });
  perft_interrupt = nullptr;
  if (perft_stopped)
    uci_send("info string perft stopped; the counts above are whole, the total is not known");
  else
    uci_send("\nNodes searched: %llu", static_cast<unsigned long long>(nodes));
}

// "d": the board, its position text and its key.
void show_position() {
  print_board(false);
  uci_send("\nFen: %s", position_fen());
  uci_send("Key: %016llX", static_cast<unsigned long long>(hash_key));
}

// The answer to "go": a book move, or the search's move; "bestmove 0000"
// when there is no legal move. With "ponder M" when the principal variation
// goes on after the move. Infinite and ponder searches answer only once
// "stop" (or "quit", or a "ponderhit") ends them. False when the program
// must end.
bool go(const std::vector<std::string>& words) {
  if (words.size() > 1 && lower(words[1]) == "perft") {
    go_perft(words);
    return exit_code < 0;
  }
  const GoRequest request = read_go(words);
  stop_requested = false;
  pondering = request.ponder;
  ponder_limits = request.limits;
  pondered_ms = 0;
  Move best = 0;
  for (KeptLine& line : kept_lines) line = KeptLine{};
  // The last line before the answer: the final depth, score, nodes and time
  // of the search and the line of the move played.
  KeptLine final_line;
  std::int64_t final_nodes = 0;
  long long final_ms = 0;
  if (legal_count == 0) {
    // No move to play: the score of the game's end, with no line.
    final_line.score = in_check() ? -MATE_SCORE : 0;
  } else {
    // The book holds standard openings only.
    if (request.book && !chess960) best = book_move();
    if (best) {
      // Reported with a score, for the GUI that reads the evaluation of
      // every move from its last line.
      uci_send("info string book move");
      final_line = {1, 1, 0, LINE_EXACT, {best}};
    } else {
      limits = request.limits;
      if (pondering) limits.unlimited = true;
      search_hooks = {send_info, poll_input, send_root_move};
      best = think();
      if (option_value(OPTION_LIMIT_STRENGTH)) best = level_move(best, option_value(OPTION_ELO));
      search_hooks = {};
      final_line = played_line(best);
      final_nodes = searched_nodes();
      final_ms = std::max(tick_diff(tick_ms(), search_start), 0) + static_cast<long long>(pondered_ms);
    }
  }
  static std::string line;
  while ((request.infinite || pondering) && !search_must_end())
    handle_during_search(uci_input.read(line, LINE_LIMIT), line);
  pondering = false;
  send_line(final_line, option_value(OPTION_MULTI_PV) > 1 && best ? 1 : 0, final_nodes, final_ms);
  // The reply the line of the move played expects, when it has one.
  const std::string best_text = best ? move_to_text(best) : "0000";
  if (best && final_line.pv.size() >= 2)
    uci_send("bestmove %s ponder %s", best_text.c_str(), move_to_text(final_line.pv[1]));
  else
    uci_send("bestmove %s", best_text.c_str());
  // The helpers were told to stop as the search ended; they are parked
  // once the answer is out, before the next command.
  park_helpers();
  return exit_code < 0;
}

// The start position, a game of its own.
void new_game() {
  load_fen(start_fen);
  game_fen = start_fen;
  game_chess960 = chess960;
  game_moves.clear();
}

// "bench [DEPTH]". The signature is the bench's on its own 16 MB table; the
// game's table, whatever its size, and what the search learnt in the game
// (history, and the root's move order from the last search) stay as they
// were.
void bench(const std::vector<std::string>& words) {
  const int depth = words.size() > 1 ? to_int(words[1]) : BENCH_DEFAULT_DEPTH;
  // The same depths as "talvo-uci bench DEPTH": the search has no ply
  // beyond MAX_PLY to go to.
  if (depth < 1 || depth > MAX_PLY) {
    uci_send("info string bench takes a depth of 1 to %d", MAX_PLY);
    return;
  }
  const std::vector<MoveEntry> root_order(legal_moves, legal_moves + legal_count);
  tt_set_aside();
  if (tt_init(BENCH_HASH_MB) == BENCH_HASH_MB)
    uci_bench(depth);
  else
    uci_send("info string no memory for the bench's %d mb table", BENCH_HASH_MB);
  reload_game();
  restore_legal_order(root_order);
  tt_restore();
}

}  // namespace

// The bench in the form OpenBench reads: "N nodes N nps".
void uci_bench(int depth) {
  const BenchResult r = run_bench(depth, nullptr);
  if (r.refused) {
    uci_send("info string bench position %d refused: %s", r.refused, fen_error);
    return;
  }
  uci_send("%lld nodes %lld nps", static_cast<long long>(r.nodes),
           static_cast<long long>(r.seconds > 0 ? r.nodes / r.seconds : 0));
}

bool uci_execute(const std::string& line) {
  const std::vector<std::string> words = split_words(line);
  if (words.empty()) return true;
  const std::string command = lower(words[0]);
  if (command == "uci") {
    uci_send("id name %s", engine_name);
    uci_send("id author the talvo developers");
    send_options();
    uci_send("uciok");
  } else if (command == "isready") {
    uci_send("readyok");
  } else if (command == "ucinewgame") {
    new_game();
  } else if (command == "setoption") {
    set_option(words);
  } else if (command == "position") {
    set_position(words);
  } else if (command == "go") {
    return go(words);
  } else if (command == "quit") {
    exit_code = 0;
    return false;
  } else if (command == "d") {
    show_position();
  } else if (command == "bench") {
    bench(words);
  } else if (command != "stop" && command != "ponderhit" && command != "debug" && command != "register") {
    uci_send("info string unknown command %s", printable(words[0]).c_str());
  }
  return true;
}

void uci_reset() {
  reset_options();
  set_workers(0);  // Threads is back to one
  use_chess960(option_value(OPTION_CHESS960) != 0);
  pondering = false;
  waiting_lines.clear();
  stop_requested = false;
  exit_code = -1;
  new_game();
}

SearchLimits uci_go_limits(const std::string& line) { return read_go(split_words(line)).limits; }

bool uci_step() {
  if (!waiting_lines.empty()) {
    const std::string line = waiting_lines.front();
    waiting_lines.pop_front();
    return uci_execute(line);
  }
  static std::string line;
  const ReadResult result = uci_input.read(line, LINE_LIMIT);
  if (result == READ_END) {
    exit_code = 1;
    return false;
  }
  if (result == READ_LONG_LINE) {
    uci_send("info string line too long, ignored");
    return true;
  }
  return uci_execute(line);
}

void uci_loop() {
  while (uci_step()) {
  }
  exit_engine(exit_code < 0 ? 0 : exit_code);
}
