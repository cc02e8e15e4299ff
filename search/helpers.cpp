// Helper threads: the search on several threads over the shared table.
//
// Every helper searches the same root as the caller of think, the driver's
// one-line iterative deepening without its reports or clock, and stores
// what it finds in the table, where the caller's own search meets it as
// deeper results and better move hints; the caller alone answers. To keep
// the helpers from all searching one tree at one depth, each skips
// iterations by its place in a table of skip lengths and phases: of every
// `size` consecutive iterations it searches one block and skips the next,
// starting at its phase, so that the threads spread over the depths near
// the caller's.
//
// A helper takes the root as a copy of the caller's position and root move
// list, made before the workers are woken and read by them only after, so
// the handover needs no lock of its own. A helper runs only between
// start_helpers and park_helpers, and whatever resizes, clears or ages the
// table parks them first, so nothing of the kind can run beside one. Its
// node count is published at its clock polls and read by the caller's
// reports and node limit.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "search/search.h"

TALVO_PER_THREAD int helper_index;

namespace {
constexpr int SKIP_PLACES = 20;
constexpr int SKIP_SIZE[SKIP_PLACES] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
constexpr int SKIP_PHASE[SKIP_PLACES] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};

PositionCopy root_copy;
int active_helpers;  // helpers of the search under way or last run
bool helpers_out;    // started and not parked since
int root_count;      // the root moves searched: the first of legal_moves
std::atomic<bool> helpers_stop;
// A line of its own for each helper's count, which it writes at every poll.
struct alignas(64) HelperNodes {
  std::atomic<std::int64_t> count;
};
HelperNodes helper_nodes[MAX_THREADS];
// The clears a helper's history has seen.
TALVO_PER_THREAD unsigned clears_seen;

bool skips(int index, int depth) {
  const int place = (index - 1) % SKIP_PLACES;
  return ((depth + SKIP_PHASE[place]) / SKIP_SIZE[place]) % 2 != 0;
}

// The driver's one-line loop (think_line) without reports: each pass over
// the root moves inside an aspiration window, a failed bound opened to the
// full window and the pass repeated. A helper goes past the caller's depth
// limit: a helper that stopped there would stand idle while the caller
// finishes its last iteration, which the deeper entries a helper stores can
// only shorten.
void helper_think(int index) {
  int alpha = -FULL_WINDOW;
  int beta = FULL_WINDOW;
  for (int depth = 1; depth <= MAX_ITERATION; ++depth) {
    if (skips(index, depth)) continue;
    for (;;) {
      int best = alpha;
      for (int i = 0; i < root_count; ++i) {
        MoveEntry* const entry = &legal_moves[i];
        const Move m = entry->move;
        make_move(m, 0);
        const int score = depth - 1 < 1 ? -quiesce(-beta, -best, 1) : -search(-beta, -best, depth - 2, 1);
        unmake_move(m, 0);
        if (stop_search) return;
        if (score > best) {
          move_to_front(legal_moves, entry);
          best = score;
          if (score >= beta) break;
        }
      }
      if (best <= alpha) {
        alpha = -FULL_WINDOW;
      } else if (best >= beta) {
        beta = FULL_WINDOW;
      } else {
        alpha = best - ASPIRATION;
        beta = best + ASPIRATION;
        break;
      }
    }
    sel_depth = 1;
  }
}

void helper_job(int index) {
  if (index > active_helpers) return;
  helper_index = index;
  take_position(root_copy);
  // The tables as the caller prepared its own: cleared when it cleared
  // them, else aged.
  if (clears_seen != table_clears) {
    std::memset(history, 0, sizeof history);
    clears_seen = table_clears;
  } else {
    age_history();
  }
  clear_killers();
  node_count = 0;
  sel_depth = 1;
  stop_search = false;
  search_stack[0].key = hash_key;
  search_stack[0].moves_end = move_stack;
  helper_think(index);
  helper_nodes[index].count.store(node_count, std::memory_order_relaxed);
}
}  // namespace

bool helper_poll(std::int64_t nodes) {
  helper_nodes[helper_index].count.store(nodes, std::memory_order_relaxed);
  return helpers_stop.load(std::memory_order_relaxed);
}

std::int64_t searched_nodes() {
  std::int64_t total = node_count;
  for (int i = 1; i <= active_helpers; ++i) total += helper_nodes[i].count.load(std::memory_order_relaxed);
  return total;
}

void start_helpers(int root_moves) {
  park_helpers();
  active_helpers = std::clamp(limits.threads - 1, 0, std::min(worker_count(), MAX_THREADS - 1));
  if (active_helpers == 0) return;
  copy_position(root_copy);
  root_count = root_moves;
  helpers_stop.store(false, std::memory_order_relaxed);
  for (int i = 1; i <= active_helpers; ++i) helper_nodes[i].count.store(0, std::memory_order_relaxed);
  run_workers(helper_job);
  helpers_out = true;
}

void stop_helpers() { helpers_stop.store(true, std::memory_order_relaxed); }

void park_helpers() {
  if (!helpers_out) return;
  helpers_stop.store(true, std::memory_order_relaxed);
  wait_workers();
  helpers_out = false;
}
