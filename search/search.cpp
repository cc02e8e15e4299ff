// Alpha-beta and quiescence search.
//
// `search` is plain fail-hard alpha-beta over every legal move (fail-soft only
// on a cut-off): no pruning, reductions or extensions, so the tree is fixed by
// the move order, the transposition table and the draw rules. Leaves go to
// `quiesce`, which stands pat on the evaluation and searches captures and
// queen promotions (all evasions when in check), dropping those that lose
// material on a defended square. Both keep their move lists in move_stack
// behind the list of the ply above, count every node on entry and poll the
// clock every 1024 nodes; a stop unwinds the whole tree with 0. A quiescence
// child is evaluated before its move is played, and one that stands pat
// with a fail-high (most of them) is counted without being played at all.
#include "search/search.h"

namespace {
constexpr int POLL_MASK = 1023;
constexpr int REPETITION_MIN_FIFTY = 4;
constexpr int FIFTY_MOVE_LIMIT = 100;

// The current position occurred earlier with the same side to move, within
// the f plies since the last irreversible move: on the search path first,
// then in the game record. Right after a root move it must have occurred
// twice, since one repetition of a game position is no draw yet; deeper in
// the tree a single earlier occurrence is enough.
bool is_repetition(int ply, int f) {
  const int needed = ply > 1 ? 1 : 2;
  int found = 0;
  int d = 4;
  for (; d <= f && d <= ply; d += 2)
    if (search_stack[ply - d].key == hash_key && ++found == needed) return true;
  // The path is d - ply plies short of reaching back d plies: the rest lies
  // in the game record, counted from the root.
  return record_repetitions(d - ply, f - ply, needed - found) == needed - found;
}

// Draw by repetition, the fifty-move rule (unless the side to move is mated)
// or insufficient material.
bool is_draw(int ply, int f) {
  if (f >= REPETITION_MIN_FIFTY && is_repetition(ply, f)) return true;
  if (f >= FIFTY_MOVE_LIMIT) {
    if (!in_check()) return true;
    MoveEntry scratch[MAX_MOVES];
    return gen_evasions(scratch, ply) != scratch;
  }
  return !has_mating_material(WHITE) && !has_mating_material(BLACK);
}

// Every node, full-width or quiescence, starts alike: count it, empty its
// line, stop at the ply limit (returning beta) and poll the clock every 1024
// nodes (returning 0 once the budget is spent). True when the node must
// return `result` at once.
inline bool enter_node(int ply, int beta, int& result) {
  ++node_count;
  pv_length[ply] = ply;
  if (ply >= MAX_PLY) {
    result = beta;
    return true;
  }
  if ((node_count & POLL_MASK) == 0) {
    check_clock();
    if (stop_search) {
      result = 0;
      return true;
    }
  }
  return false;
}

// The key make_move would give the position after m, up to castling rights,
// en-passant squares and promotions: close enough to fetch the right bucket
// for nearly every move, and a wrong guess costs one wasted fetch.
inline u64 child_key_guess(Move m, int ply) {
  const int from = move_from(m), to = move_to(m), piece = move_piece_code(m), captured = move_captured(m);
  const u64 taken = captured ? piece_keys[captured][to] : 0;
  return hash_key ^ side_key ^ state_keys[ep_square[ply]] ^ piece_keys[piece][from] ^ piece_keys[piece][to] ^ taken;
}

int quiesce_standing(int alpha, int beta, int ply, int stand);

// Move m searched by quiescence below this node (at ply), the score in this
// node's terms. The child's stand-pat score is worked out before the move
// is played: when it reaches the child's beta, the child would return it at
// once, so it is only counted (a child that polls the clock or stands at the
// ply limit takes the full path). Otherwise the child is played and searched
// with that score. `now` is the evaluation of this node's position.
inline int quiesce_child(Move m, int alpha, int beta, int ply, int now) {
  const int stand = evaluate_after(m, now);
  if (stand >= -alpha && ply + 1 < MAX_PLY && ((node_count + 1) & POLL_MASK) != 0) {
    ++node_count;
    pv_length[ply + 1] = ply + 1;
    return -stand;
  }
  make_move(m, ply);
  const int score = -quiesce_standing(-beta, -alpha, ply + 1, stand);
  unmake_move(m, ply);
  return score;
}
}  // namespace

int search(int alpha, int beta, int depth, int ply) {
  // 1. Count the node, empty its line, ply limit, clock poll.
  int early;
  if (enter_node(ply, beta, early)) return early;

  // 2. Draws are detected before the table is read, so a stored score
  // never hides a repetition.
  search_stack[ply].key = hash_key;
  if (is_draw(ply, fifty[ply])) return 0;

  // 3. Table: the move is always an ordering hint; the score cuts off when
  // deep enough, or at any depth for a proven mate that is not an upper bound.
  Move hash_move = 0;
  TTHit hit;
  if (tt_probe(ply, hit)) {
    hash_move = hit.move;
    if (hit.depth >= depth || (hit.score > MATE_BOUND && hit.bound != TT_UPPER)) {
      if (hit.bound == TT_LOWER) {
        if (hit.score >= beta) return hit.score;
      } else if (hit.bound == TT_UPPER) {
        if (hit.score <= alpha) return hit.score;
      } else if (hit.bound == TT_EXACT) {
        if (alpha < hit.score && hit.score < beta && hit.move) {
          pv_length[ply] = ply + 1;
          pv[ply][ply] = hit.move;
        }
        return hit.score;
      }
    }
  }

  // 4. Generate, order, and publish the end of this ply's list.
  if (hash_move && depth > 0) tt_prefetch(child_key_guess(hash_move, ply));
  MoveEntry* const first = search_stack[ply - 1].moves_end;
  MoveEntry* end;
  if (in_check()) {
    end = gen_evasions(first, ply);
    if (end == first) return ply - MATE_SCORE;
  } else {
    end = gen_captures_and_quiets(first, ply);
    if (end == first) return 0;
  }
  const MoveEntry* const top = score_moves(first, end, ply, hash_move);
  search_stack[ply].moves_end = end;
  // Every child is counted at ply + 1, so the deepest ply is noted once per
  // node with children instead of once per node.
  if (ply + 1 > sel_depth) sel_depth = ply + 1;
  // What quiescence children are evaluated from.
  const int now = depth == 0 ? evaluate() : 0;

  // 5. Every move with the current window, in the order the sort passes
  // leave: the k-th pass runs only once move k is reached, and pass 0 only
  // once move 1 is, the first move being the one it would bring forward.
  Move best = 0;
  bool in_order = false;
  for (MoveEntry* e = first; e < end; ++e) {
    const int k = static_cast<int>(e - first);
    if (k == 1) in_order = !sort_pass(first, end, 0);
    if (k > 0 && !in_order && k < SORT_PASSES && e + 1 < end) in_order = !sort_pass(first, end, k);
    const Move m = k == 0 ? top->move : e->move;
    if (depth > 0 && e + 1 < end) tt_prefetch(child_key_guess(e[1].move, ply));
    int score;
    if (depth > 0) {
      make_move(m, ply);
      score = -search(-beta, -alpha, depth - 1, ply + 1);
      unmake_move(m, ply);
    } else {
      score = quiesce_child(m, alpha, beta, ply, now);
    }
    if (stop_search) return 0;
    if (score > alpha) {
      if (score >= beta) {
        tt_store(ply, depth, TT_LOWER, score, m);
        update_history(m, ply, depth);
        return score;
      }
      update_pv(ply, m);
      best = m;
      alpha = score;
    }
  }

  // 6. No cut-off: exact with the best move, or an upper bound.
  tt_store(ply, depth, best ? TT_EXACT : TT_UPPER, alpha, best);
  if (best) update_history(best, ply, depth);
  return alpha;
}

int quiesce(int alpha, int beta, int ply) { return quiesce_standing(alpha, beta, ply, evaluate()); }

namespace {
// quiesce, given the evaluation of its position.
int quiesce_standing(int alpha, int beta, int ply, int stand) {
  // 1. Count the node, empty its line, ply limit, clock poll.
  int early;
  if (enter_node(ply, beta, early)) return early;

  // 2. Stand pat, also when in check.
  if (stand > alpha) {
    if (stand >= beta) return stand;
    alpha = stand;
  }

  // 3. Captures and queen promotions, or every evasion when in check.
  MoveEntry* const first = search_stack[ply - 1].moves_end;
  MoveEntry* end;
  if (in_check()) {
    end = gen_evasions(first, ply);
    if (end == first) return ply - MATE_SCORE;
  } else {
    end = gen_captures(first, ply);
    if (end == first) return stand;
  }

  // 4. Drop moves that lose material on a defended square (judged on the
  // board before the move); bring the largest gain to the front, earlier
  // entries winning ties.
  int best_gain = 0;
  for (MoveEntry* e = first; e < end;) {
    const int gain = exchange_gain(e->move);
    if (gain < 0) {
      *e = *--end;
      continue;
    }
    if (gain > best_gain) {
      best_gain = gain;
      move_to_front(first, e);
    }
    ++e;
  }
  search_stack[ply].moves_end = end;
  if (end == first) return alpha;
  if (ply + 1 > sel_depth) sel_depth = ply + 1;

  // 5. Search what is left.
  for (MoveEntry* e = first; e < end; ++e) {
    const Move m = e->move;
    const int score = quiesce_child(m, alpha, beta, ply, stand);
    if (stop_search) return 0;
    if (score > alpha) {
      if (score >= beta) return score;
      update_pv(ply, m);
      alpha = score;
    }
  }
  return alpha;
}
}  // namespace
