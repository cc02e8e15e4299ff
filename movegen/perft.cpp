// Perft: the leaves of the legal move tree, the standard check of the move
// generator against published counts. Each ply's list has its own row, so
// a count leaves the move buffers of the search alone.
#include <cstdint>

#include "movegen/movegen.h"

bool (*perft_interrupt)();
bool perft_stopped;

namespace {
MoveEntry lists[MAX_ROWS][MAX_MOVES];
std::uint32_t inner_nodes;
}  // namespace

u64 perft(int depth, int p, bool bulk) {
  if (depth == 0) return 1;
  if (bulk && depth == 1) return static_cast<u64>(count_legal(p));
  // Once stopped, every inner node returns at once, so the count unwinds
  // within a few moves of each ply.
  if (perft_interrupt && (++inner_nodes & 1023) == 0 && perft_interrupt()) perft_stopped = true;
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
  MoveEntry* first = lists[0];
  MoveEntry* end = gen_legal(first, 0);
  u64 nodes = 0;
  for (MoveEntry* e = first; e != end; ++e) {
    make_move(e->move, 0);
    const u64 n = perft(depth - 1, 1, bulk);
    unmake_move(e->move, 0);
    if (perft_stopped) break;
    each(e->move, n);
    nodes += n;
  }
  return nodes;
}
