// Perft: the leaves of the legal move tree, the standard check of the move
// generator against published counts. Each ply's list has its own row, so
// a count leaves the move buffers of the search alone.
//
// With workers the count is split into shares handed out one at a time from
// a shared counter: the root moves, or below three plies every root move
// and reply, since the subtrees of a few root moves differ too much in size
// to keep every thread busy to the end. Each thread counts on its own copy
// of the position; the shares are summed per root move in generation order,
// so the counts and the divide's lines are those of one thread. Only the
// thread that started the count asks the front end's interrupt; the workers
// stop with it.
#include <atomic>
#include <cstdint>
#include <vector>

#include "movegen/movegen.h"

bool (*perft_interrupt)();
TALVO_PER_THREAD bool perft_stopped;

namespace {
TALVO_PER_THREAD MoveEntry lists[MAX_ROWS][MAX_MOVES]{};
TALVO_PER_THREAD std::uint32_t inner_nodes;
TALVO_PER_THREAD bool counting_for_split;  // a worker of a split count

// A root move (and a reply, unless 0) with the count below it; `whole`
// once it was counted to the end, not cut short by a stop.
struct Share {
  Move root;
  Move reply;
  u64 nodes;
  bool whole;
};

PositionCopy split_position;
std::vector<Share> shares;
std::atomic<int> next_share;
std::atomic<bool> split_stopped;
int share_depth;  // plies below the share's last move
bool share_bulk;

// The interrupt of a count: the front end's on the thread that started it,
// which stops every worker too; a worker's, whether that has happened.
bool count_interrupted() {
  if (counting_for_split) return split_stopped.load(std::memory_order_relaxed);
  if (!perft_interrupt()) return false;
  split_stopped.store(true, std::memory_order_relaxed);
  return true;
}

void count_shares() {
  for (;;) {
    const int i = next_share.fetch_add(1, std::memory_order_relaxed);
    if (i >= static_cast<int>(shares.size()) || perft_stopped) return;
    Share& s = shares[i];
    make_move(s.root, 0);
    if (s.reply) {
      make_move(s.reply, 1);
      s.nodes = perft(share_depth, 2, share_bulk);
      unmake_move(s.reply, 1);
    } else {
      s.nodes = perft(share_depth, 1, share_bulk);
    }
    unmake_move(s.root, 0);
    s.whole = !perft_stopped;
  }
}

void worker_counts(int) {
  counting_for_split = true;
  perft_stopped = false;
  take_position(split_position);
  count_shares();
}

// The split count of the game position (depth at least 1).
u64 split_divide(int depth, bool bulk, void (*each)(Move move, u64 nodes)) {
  MoveEntry* const first = lists[0];
  MoveEntry* const end = gen_legal(first, 0);
  shares.clear();
  const bool replies = depth >= 3;
  for (MoveEntry* e = first; e != end; ++e) {
    if (!replies) {
      shares.push_back({e->move, 0, 0, false});
      continue;
    }
    make_move(e->move, 0);
    MoveEntry* const reply_end = gen_legal(lists[1], 1);
    for (MoveEntry* r = lists[1]; r != reply_end; ++r) shares.push_back({e->move, r->move, 0, false});
    unmake_move(e->move, 0);
  }
  share_depth = replies ? depth - 2 : depth - 1;
  share_bulk = bulk;
  next_share.store(0, std::memory_order_relaxed);
  split_stopped.store(false, std::memory_order_relaxed);
  copy_position(split_position);
  run_workers(worker_counts);
  count_shares();
  wait_workers();

  // A root move whose shares were all counted to the end, in order, up to
  // the first that was cut short by a stop.
  u64 nodes = 0;
  std::size_t i = 0;
  for (MoveEntry* e = first; e != end; ++e) {
    u64 n = 0;
    bool whole = true;
    for (; i < shares.size() && shares[i].root == e->move; ++i) {
      n += shares[i].nodes;
      whole = whole && shares[i].whole;
    }
    if (!whole) {
      perft_stopped = true;
      break;
    }
    if (each) each(e->move, n);
    nodes += n;
  }
  return nodes;
}
}  // namespace

u64 perft(int depth, int p, bool bulk) {
  if (depth == 0) return 1;
  if (bulk && depth == 1) return static_cast<u64>(count_legal(p));
  // Once stopped, every inner node returns at once, so the count unwinds
  // within a few moves of each ply.
  if (perft_interrupt && (++inner_nodes & 1023) == 0 && count_interrupted()) perft_stopped = true;
  if (perft_stopped) return 0;
  MoveEntry* first = lists[p];
  MoveEntry* end = gen_legal(first, p);
  u64 nodes = 0;
  for (MoveEntry* e = first; e != end; ++e) {
    make_move(e->move, p);
    nodes += depth == 1 ? 1 : perft(depth - 1, p + 1, bulk);
    unmake_move(e->move, p);
  }
  return nodes;
}

u64 perft_divide(int depth, bool bulk, void (*each)(Move move, u64 nodes)) {
  perft_stopped = false;
  if (depth == 0) return 1;
  if (worker_count() > 0) return split_divide(depth, bulk, each);
  MoveEntry* first = lists[0];
  MoveEntry* end = gen_legal(first, 0);
  u64 nodes = 0;
  for (MoveEntry* e = first; e != end; ++e) {
    make_move(e->move, 0);
    const u64 n = perft(depth - 1, 1, bulk);
    unmake_move(e->move, 0);
    if (perft_stopped) break;
    if (each) each(e->move, n);
    nodes += n;
  }
  return nodes;
}
