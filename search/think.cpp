// Iterative deepening at the root. Each iteration searches every root move
// inside an aspiration window of +-50 around the last score; a pass that fails
// low or high is repeated at the same depth with the failed bound opened to
// the full window. Every move that improves the best score of a pass moves to
// the front of legal_moves at once, so whenever the clock stops the search
// the move to play is simply legal_moves[0].
//
// Asked for several lines, the root scores each move on its own instead. The
// first N moves of a pass (last iteration's lines, best first) are searched
// in a window of +-50 around the score each had, widened on the side that
// fails until the score falls inside. Every later move only has to prove it
// is no better than the N-th line so far: a null window at that score, and
// only a move that fails high is searched again, in a window widened upward
// from the N-th score, for its exact score and line. So the N best get exact
// scores and their own lines, and the others cost about what a refutation
// costs in the one-line search. After each iteration the kept lines stand in
// front of legal_moves, best first. The one-line search never takes that
// path.
#include <algorithm>
#include <cstdint>

#include "search/search.h"

SearchLimits limits;
SearchHooks search_hooks;
int iteration;
RootLine root_lines[MAX_LINES];
int root_line_count;

namespace {
// The root moves the search considers: the first root_count of legal_moves.
int root_count;
// The iterative deepening of think, and its one-line loop.
Move deepen();
Move think_line();
constexpr int CLEAR_TABLES_FIFTY = 90;
// Increment mode, once the engine's clock is known: plan at most a fortieth
// of the time left (after a reserve for transmission) plus most of the
// increment, and never more than half the time left, since the increment
// only arrives after the move. The clock then shrinks slowly in sudden death
// and settles above the increment otherwise; it never runs dry.
constexpr long long CLOCK_RESERVE_MS = 50;
constexpr long long CLOCK_SHARE = 40;

// The horizon plan: a share of the clock over the moves it must last (with
// moves to go, those moves and one in reserve), plus three quarters of the
// increment. The budget itself is the cap: the driver starts no iteration
// past half of it, and the next iteration takes longer than the ones before
// it together, so nearly every move spends the whole budget.
//
// With moves to go the control refills the clock, so a move may have half
// of it. In sudden death a move gets at most a twentieth: once the clock is
// short a move spends less than the increment brings, and the clock settles
// near twenty increments (some 0.2 s at 1+0.01) instead of a few
// milliseconds above Move Overhead, where one late reply from a busy
// machine would lose the game on time.
constexpr long long SUDDEN_DEATH_CAP = 20;

long long horizon_budget(const SearchLimits& l) {
  const long long increment_share = l.increment_ms * 3 / 4;
  if (l.moves_to_go > 0) {
    const long long moves = std::min(l.moves_to_go + 1LL, static_cast<long long>(l.clock_horizon));
    return std::min<long long>(l.clock_ms / moves + increment_share, l.clock_ms / 2);
  }
  return std::min<long long>(l.clock_ms / l.clock_horizon + increment_share, l.clock_ms / SUDDEN_DEATH_CAP);
}

// Brings the root moves limits.search_moves names to the front of
// legal_moves, in their order there, and returns how many there are: every
// legal move when the list names none.
int narrow_root_moves() {
  const Move* const listed = limits.search_moves;
  const Move* const listed_end = listed + limits.search_move_count;
  if (limits.search_move_count <= 0) return legal_count;
  MoveEntry others[MAX_MOVES];
  int kept = 0, other_count = 0;
  for (int i = 0; i < legal_count; ++i) {
    const MoveEntry e = legal_moves[i];
    if (std::find(listed, listed_end, e.move) != listed_end)
      legal_moves[kept++] = e;
    else
      others[other_count++] = e;
  }
  std::copy(others, others + other_count, legal_moves + kept);
  return kept > 0 ? kept : legal_count;
}

int clamp_ms(long long ms) { return static_cast<int>(std::clamp<long long>(ms, INT32_MIN, INT32_MAX)); }

// The game position already occurred with the same side to move since the
// last irreversible move: the old tables were learnt on a line the game has
// now left behind, and stale draw-blind scores could steer into a repetition.
bool root_repeats_game_position() { return record_repetitions(4, fifty[0], 1) == 1; }

void prepare_tables() {
  if (root_repeats_game_position() || fifty[0] > CLEAR_TABLES_FIFTY) {
    clear_tables();
    return;
  }
  tt_age();
  age_history();
  clear_killers();
}

// How many moves of a line from the game position are legal one after
// another. A line ends in moves read from the table, which another thread
// may have stored (or a position with the same key): it is cut before the
// first move that does not belong, so that the front end never shows or
// ponders on one. Leaves the position as it was.
int legal_prefix(const Move* line, int n) {
  int k = 0;
  for (; k < n; ++k) {
    MoveEntry list[MAX_MOVES];
    MoveEntry* const end = gen_legal(list, k);
    if (std::find_if(list, end, [&](const MoveEntry& e) { return e.move == line[k]; }) == end) break;
    make_move(line[k], k);
  }
  for (int j = k - 1; j >= 0; --j) unmake_move(line[j], j);
  return k;
}

// The root line as it stands, to the front end. A failed-low pass has an
// empty line and shows the best move of the last pass that had one.
void report_line(int score, int kind) {
  if (!search_hooks.line) return;
  const SearchLine line{iteration,
                        sel_depth,
                        score,
                        kind,
                        tick_diff(tick_ms(), search_start),
                        searched_nodes(),
                        pv[0],
                        std::max(legal_prefix(pv[0], pv_length[0]), 1),
                        0};
  search_hooks.line(line);
}

// Keeps the root move just searched with the line the search left below it.
void take_line(RootLine& line, Move m, int score) {
  line.score = score;
  line.pv[0] = m;
  line.pv_length = std::max(pv_length[1], 1);
  for (int j = 1; j < pv_length[1]; ++j) line.pv[j] = pv[1][j];
}

// Root move m searched in the window (alpha, beta), the score in the root's
// terms; fail-hard below alpha, fail-soft above beta.
int search_root_move(Move m, int alpha, int beta) {
  make_move(m, 0);
  const int score = iteration - 1 < 1 ? -quiesce(-beta, -alpha, 1) : -search(-beta, -alpha, iteration - 2, 1);
  unmake_move(m, 0);
  return score;
}

// The exact score of root move m if it is above `floor`, searched first in
// (low, high) around what it is expected to score; a bound that fails is
// widened by a growing step, the lower one never below the floor. Returns
// at most the floor when the move does not reach above it (or the search
// was stopped, which the caller checks first).
int exact_root_score(Move m, int floor, int low, int high) {
  int step = ASPIRATION;
  for (;;) {
    low = std::max(low, floor);
    high = std::min(high, FULL_WINDOW);
    const int score = search_root_move(m, low, high);
    if (stop_search) return score;
    if (score <= low) {
      if (low <= floor) return score;
      low -= step;
    } else if (score >= high && high < FULL_WINDOW) {
      high += step;
    } else {
      return score;
    }
    step *= 2;
  }
}

// Iterative deepening that keeps the `n` best root moves (2 <= n <=
// root_count). A move that beats the pass's best moves to the front at
// once, as in the one-line search, so that a stop plays the best move seen.
Move think_lines(int n) {
  RootLine pass[MAX_LINES];
  int expected[MAX_LINES];  // the scores of the last iteration's lines
  for (;;) {
    int kept = 0;
    for (int i = 0; i < root_count; ++i) {
      MoveEntry* const entry = &legal_moves[i];
      const Move m = entry->move;
      if (search_hooks.root_move) search_hooks.root_move(m, i + 1);
      int score;
      if (kept < n) {
        // One of the last iteration's lines (in front, in rank order), or
        // the first iteration, which is cheap enough for a full window.
        const bool known = iteration > 1;
        score = exact_root_score(m, -FULL_WINDOW, known ? expected[i] - ASPIRATION : -FULL_WINDOW,
                                 known ? expected[i] + ASPIRATION : FULL_WINDOW);
      } else {
        const int floor = pass[n - 1].score;
        score = search_root_move(m, floor, floor + 1);
        if (!stop_search && score > floor) score = exact_root_score(m, floor, floor, floor + ASPIRATION);
      }
      if (stop_search) return legal_moves[0].move;
      if (kept == n && score <= pass[n - 1].score) continue;
      // Insert by score; equal scores keep the order searched.
      int place = std::min(kept, n - 1);
      while (place > 0 && pass[place - 1].score < score) {
        pass[place] = pass[place - 1];
        --place;
      }
      take_line(pass[place], m, score);
      kept = std::min(kept + 1, n);
      if (place == 0) move_to_front(legal_moves, entry);
    }
    // The kept lines in front, best first; the others keep their order.
    for (int k = kept - 1; k >= 0; --k) {
      int i = 0;
      while (legal_moves[i].move != pass[k].pv[0]) ++i;
      move_to_front(legal_moves, &legal_moves[i]);
    }
    root_line_count = kept;
    for (int k = 0; k < kept; ++k) {
      root_lines[k] = pass[k];
      expected[k] = pass[k].score;
      if (!search_hooks.line) continue;
      const SearchLine line{iteration,
                            sel_depth,
                            pass[k].score,
                            LINE_EXACT,
                            tick_diff(tick_ms(), search_start),
                            searched_nodes(),
                            pass[k].pv,
                            std::max(legal_prefix(pass[k].pv, pass[k].pv_length), 1),
                            k + 1};
      search_hooks.line(line);
    }
    root_score = pass[0].score;
    if (tick_diff(tick_ms(), search_start) > time_budget / 2) break;
    if (++iteration > limits.depth) break;
    if (pass[0].score > MATE_BOUND) break;
    sel_depth = 1;
  }
  return legal_moves[0].move;
}
}  // namespace

int compute_time_budget() {
  const SearchLimits& l = limits;
  if (l.unlimited) return INT32_MAX;
  // A fixed time too short to keep the reserve back and still search (under
  // 0.2 s with xboard's 100 ms) plans half of it instead.
  if (l.move_time_ms > 0) return clamp_ms(std::max(l.move_time_ms - l.move_time_reserve_ms, l.move_time_ms / 2));
  if (l.clock_horizon > 0 && l.clock_ms > 0) return clamp_ms(horizon_budget(l));
  if (l.control_moves == 0) {
    long long budget = l.increment_ms + l.control_base_ms / 100;
    if (l.clock_ms > 0) {
      const long long left = std::max(0LL, static_cast<long long>(l.clock_ms) - CLOCK_RESERVE_MS);
      budget = std::min({budget, left / CLOCK_SHARE + l.increment_ms * (CLOCK_SHARE - 1) / CLOCK_SHARE, left / 2});
    }
    return clamp_ms(budget);
  }
  const long long share = l.control_base_ms / l.control_moves;
  if (l.clock_ms > 0 && l.moves_to_go > 0) {
    long long t = l.clock_ms / l.moves_to_go;
    if (t > share) t = t * 3 / 2;
    // A twentieth of the time left.
    return clamp_ms(std::min<long long>(t, l.clock_ms / 20));
  }
  return clamp_ms(share);
}

void move_to_front(MoveEntry* list, MoveEntry* entry) {
  const MoveEntry t = *entry;
  for (MoveEntry* q = entry; q > list; --q) *q = q[-1];
  *list = t;
}

Move think() {
  if (limits.search_move_count <= 0) return deepen();
  // What the search learns of a few moves says nothing of the others: the
  // root keeps the order it had before the narrowed search.
  MoveEntry order[MAX_MOVES];
  std::copy(legal_moves, legal_moves + legal_count, order);
  const Move best = deepen();
  std::copy(order, order + legal_count, legal_moves);
  return best;
}

namespace {
Move deepen() {
  park_helpers();
  start_search(compute_time_budget());
  prepare_tables();
  iteration = 1;
  root_score = 0;
  node_count = 0;
  sel_depth = 1;  // the root moves
  root_line_count = 0;
  root_count = narrow_root_moves();
  start_helpers(root_count);
  const Move best = std::min(limits.lines, root_count) > 1
                        ? think_lines(std::min({limits.lines, root_count, MAX_LINES}))
                        : think_line();
  stop_helpers();
  return best;
}

// Iterative deepening of the one-line search.
Move think_line() {
  int alpha = -FULL_WINDOW;
  int beta = FULL_WINDOW;

  for (;;) {
    // One pass over the root moves; the lower bound of each child window is
    // the best score of this pass so far.
    pv_length[0] = 0;
    int best = alpha;
    for (int i = 0; i < root_count; ++i) {
      MoveEntry* const entry = &legal_moves[i];
      const Move m = entry->move;
      if (search_hooks.root_move) search_hooks.root_move(m, i + 1);
      make_move(m, 0);
      const int score = iteration - 1 < 1 ? -quiesce(-beta, -best, 1) : -search(-beta, -best, iteration - 2, 1);
      unmake_move(m, 0);
      if (stop_search) return legal_moves[0].move;
      if (score > best) {
        move_to_front(legal_moves, entry);
        pv[0][0] = m;
        pv_length[0] = pv_length[1];
        for (int j = 1; j < pv_length[1]; ++j) pv[0][j] = pv[1][j];
        if (score >= beta) {
          best = score;
          break;
        }
        report_line(score, LINE_EXACT);
        best = score;
      }
    }

    if (best <= alpha) {
      alpha = -FULL_WINDOW;
      report_line(best, LINE_FAIL_LOW);
      continue;
    }
    if (best >= beta) {
      beta = FULL_WINDOW;
      report_line(best, LINE_FAIL_HIGH);
      continue;
    }
    root_score = best;
    alpha = best - ASPIRATION;
    beta = best + ASPIRATION;
    if (tick_diff(tick_ms(), search_start) > time_budget / 2) break;
    if (++iteration > limits.depth) break;
    if (best > MATE_BOUND) break;
    sel_depth = 1;
  }
  return legal_moves[0].move;
}
}  // namespace

void count_down_moves_to_go() {
  if (limits.control_moves <= 0) return;
  if (limits.moves_to_go - 1 > 0)
    --limits.moves_to_go;
  else
    limits.moves_to_go = limits.control_moves;
}
