// Iterative deepening at the root. Each iteration searches every root move
// inside an aspiration window of +-50 around the last score; a pass that fails
// low or high is repeated at the same depth with the failed bound opened to
// the full window. Every move that improves the best score of a pass moves to
// the front of legal_moves at once, so whenever the clock stops the search
// the move to play is simply legal_moves[0].
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "engine/engine.h"
#include "search/search.h"

int iteration;

namespace {
constexpr int FULL_WINDOW = 32767;
constexpr int ASPIRATION = 50;
constexpr int MATE_DISPLAY_SHIFT = 1767;
constexpr int CLEAR_TABLES_FIFTY = 90;
// Fixed-time moves keep this many milliseconds back for move transmission.
constexpr int FIXED_TIME_RESERVE_MS = 100;

// Increment mode, once the engine's clock is known: plan at most a fortieth
// of the time left (after a reserve for transmission) plus most of the
// increment, and never more than half the time left, since the increment
// only arrives after the move. The clock then shrinks slowly in sudden death
// and settles above the increment otherwise; it never runs dry.
constexpr long long CLOCK_RESERVE_MS = 50;
constexpr long long CLOCK_SHARE = 40;

int clamp_ms(long long ms) { return static_cast<int>(std::clamp<long long>(ms, INT32_MIN, INT32_MAX)); }

// The game position already occurred with the same side to move since the
// last irreversible move: the old tables were learnt on a line the game has
// now left behind, and stale draw-blind scores could steer into a repetition.
bool root_repeats_game_position() {
  if (fifty[0] < 4) return false;
  for (int d = 4; d <= fifty[0] && record_top - d >= 0; d += 2)
    if (game_record[record_top - d].key == hash_key) return true;
  return false;
}

void prepare_tables() {
  if (root_repeats_game_position() || fifty[0] > CLEAR_TABLES_FIFTY) {
    clear_tables();
    return;
  }
  tt_age();
  for (auto& side_table : history)
    for (u32& counter : side_table) counter >>= 8;
  clear_killers();
}

void print_line_moves() {
  for (int j = 1; j < pv_length[0]; ++j) std::printf(" %s", move_to_text(pv[0][j]));
}
}  // namespace

int compute_time_budget() {
  // 64-bit throughout: the settings come straight from protocol input.
  if (time_per_move > 0) return clamp_ms(time_per_move * 1000LL - FIXED_TIME_RESERVE_MS);
  // A minutes:seconds base counts whole; a whole-minute base has 0 seconds.
  const long long base_ms = level_base * 60000LL + level_base_seconds * 1000LL;
  const long long clock_ms = own_clock * 10LL;  // own_clock is in centiseconds
  if (level_moves == 0) {
    long long budget = level_increment * 1000LL + base_ms / 100;
    if (own_clock > 0) {
      const long long left = std::max(0LL, clock_ms - CLOCK_RESERVE_MS);
      const long long increment_ms = level_increment * 1000LL;
      budget = std::min({budget, left / CLOCK_SHARE + increment_ms * (CLOCK_SHARE - 1) / CLOCK_SHARE, left / 2});
    }
    return clamp_ms(budget);
  }
  const long long share = base_ms / level_moves;
  if (own_clock > 0 && moves_to_go > 0) {
    long long t = clock_ms / moves_to_go;
    if (t > share) t = t * 3 / 2;
    // own_clock / 2 milliseconds: a twentieth of the time left.
    return clamp_ms(std::min(t, own_clock / 2LL));
  }
  return clamp_ms(share);
}

void move_to_front(MoveEntry* list, MoveEntry* entry) {
  const MoveEntry t = *entry;
  for (MoveEntry* q = entry; q > list; --q) *q = q[-1];
  *list = t;
}

void print_thinking(int score, const char* mark) {
  int shown = score;
  if (score > MATE_BOUND)
    shown = score + MATE_DISPLAY_SHIFT;
  else if (score < -MATE_BOUND)
    shown = score - MATE_DISPLAY_SHIFT;
  const long centis = (tick_diff(tick_ms(), search_start) + 5L) / 10;
  std::printf("%d %d %ld %ld %s%s", iteration, shown, centis, node_count, move_to_text(pv[0][0]), mark ? mark : "");
  print_line_moves();
  std::printf("\n");
  std::fflush(stdout);
}

void think() {
  search_start = tick_ms();
  stop_search = false;
  time_budget = compute_time_budget();
  prepare_tables();
  iteration = 1;
  root_score = 0;
  node_count = 0;
  int alpha = -FULL_WINDOW;
  int beta = FULL_WINDOW;

  for (;;) {
    // One pass over the root moves; the lower bound of each child window is
    // the best score of this pass so far.
    pv_length[0] = 0;
    search_stack[0].key = hash_key;
    search_stack[0].moves_end = move_stack;
    int best = alpha;
    for (int i = 0; i < legal_count; ++i) {
      MoveEntry* const entry = &legal_moves[i];
      const Move m = entry->move;
      make_move(m, 0);
      const int score = iteration - 1 < 1 ? -quiesce(-beta, -best, 1) : -search(-beta, -best, iteration - 2, 1);
      unmake_move(m, 0);
      if (stop_search) return;
      if (score > best) {
        move_to_front(legal_moves, entry);
        pv[0][0] = m;
        pv_length[0] = pv_length[1];
        for (int j = 1; j < pv_length[1]; ++j) pv[0][j] = pv[1][j];
        if (score >= beta) {
          best = score;
          break;
        }
        if (post_mode) print_thinking(score, nullptr);
        best = score;
      }
    }

    if (best <= alpha) {
      alpha = -FULL_WINDOW;
      if (post_mode) print_thinking(best, "?");
      continue;
    }
    if (best >= beta) {
      beta = FULL_WINDOW;
      if (post_mode) print_thinking(best, "!");
      continue;
    }
    root_score = best;
    alpha = best - ASPIRATION;
    beta = best + ASPIRATION;
    if (tick_diff(tick_ms(), search_start) > time_budget / 2) return;
    if (++iteration > depth_limit) return;
    if (best > MATE_BOUND) return;
  }
}

void count_down_moves_to_go() {
  if (level_moves <= 0) return;
  if (moves_to_go - 1 > 0)
    --moves_to_go;
  else
    moves_to_go = level_moves;
}
