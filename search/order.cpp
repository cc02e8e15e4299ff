// Move ordering: what the search learns between nodes (history counters per
// side and from-to pair, two killers per ply) and how a node's list is put in
// order. Every entry gets one score; then at most five bubble passes from the
// back bring the five best to the front, stable among equal scores, and the
// rest stay in generation order. Most cut-offs come from the first few moves,
// so a full sort would be wasted work; pass k only moves entries k onward, so
// the search runs it just before it plays move k, and a cut-off earlier
// saves the passes that would have followed.
#include "search/search.h"

TALVO_PER_THREAD u32 history[2][4096];
TALVO_PER_THREAD Move pv[PV_SIZE][PV_SIZE];
TALVO_PER_THREAD int pv_length[MAX_ROWS];

namespace {
constexpr int KILLER1_SCORE = 80;
constexpr int KILLER2_SCORE = 70;

// The side's history row is a template constant: a per-thread table sits at
// a fixed offset from the thread pointer, and one load can add the move's
// index to that offset but not a second register holding the row.
template <int Row>
MoveEntry* score_moves_of(MoveEntry* first, MoveEntry* end, int ply, Move hash_move) {
  MoveEntry* top = first;
  const Move k1 = search_stack[ply].killer1;
  const Move k2 = search_stack[ply].killer2;
  for (MoveEntry* e = first; e < end; ++e) {
    const Move m = e->move;
    int score;
    if (is_tactical(m)) {
      score = exchange_gain(m);
    } else if (m == k1) {
      score = KILLER1_SCORE;
    } else if (m == k2) {
      score = KILLER2_SCORE;
    } else {
      score = static_cast<int>(history[Row][history_index(m)]);
    }
    if (m == hash_move) score = HASH_MOVE_SCORE;
    e->score = score;
    if (score > top->score) top = e;
  }
  return top;
}
}  // namespace

MoveEntry* score_moves(MoveEntry* first, MoveEntry* end, int ply, Move hash_move) {
  return side == WHITE ? score_moves_of<0>(first, end, ply, hash_move) : score_moves_of<1>(first, end, ply, hash_move);
}

// A backward bubble pass, written as one carried entry: whenever the carried
// entry outscores its neighbour in front, that neighbour steps back one place
// (the swap of a bubble pass, with half the writes); otherwise the carried
// entry is put down and the neighbour is carried on.
bool sort_pass(MoveEntry* first, MoveEntry* end, int k) {
  bool swapped = false;
  MoveEntry carried = end[-1];
  MoveEntry* e = end - 1;
  for (; e > first + k; --e) {
    if (carried.score > e[-1].score) {
      *e = e[-1];
      swapped = true;
    } else {
      *e = carried;
      carried = e[-1];
    }
  }
  *e = carried;
  return swapped;
}

void update_history(Move move, int ply, int depth) {
  if (is_tactical(move)) return;
  history[side >> 3][history_index(move)] += static_cast<u32>(depth) * static_cast<u32>(depth);
  SearchPly& sp = search_stack[ply];
  if (sp.killer1 != move) {
    sp.killer2 = sp.killer1;
    sp.killer1 = move;
  }
}

void age_history() {
  for (auto& side_table : history)
    for (u32& counter : side_table) counter >>= 8;
}

void update_pv(int ply, Move move) {
  pv[ply][ply] = move;
  const int len = pv_length[ply + 1];
  pv_length[ply] = len;
  for (int j = ply + 1; j < len; ++j) pv[ply][j] = pv[ply + 1][j];
}
