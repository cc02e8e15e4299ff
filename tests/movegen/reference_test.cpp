// The generators against a deliberately plain reference on positions reached
// by random play: board walking for every man, each candidate made and kept
// only if the mover's king is safe. Any missing, extra or mis-encoded move
// (kind, captured or moving code) in a position never seen before shows up.
// The staged generation the search uses is compared with the one-pass list.
#include <gtest/gtest.h>

#include <algorithm>

#include "position/board_check.h"

namespace {

bool on_board(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

void add_if_legal(std::vector<Move>& out, Move m, int p) {
  make_move(m, p);
  const bool safe = side == WHITE ? !attacked(b_king_sq, WHITE) : !attacked(w_king_sq, BLACK);
  unmake_move(m, p);
  if (safe) out.push_back(m);
}

std::vector<Move> reference_moves(int p) {
  std::vector<Move> out;
  const int us = side, them = side ^ 8;
  for (int s = 0; s < 64; ++s) {
    const int code = board[s];
    if (!code || (code & 8) != us) continue;
    const int type = code & 7, f = s & 7, r = s >> 3;
    auto target = [&](int t) { return board[t] == ESQ || (board[t] & 8) == them; };
    if (type == PAWN) {
      const int dir = us == WHITE ? 1 : -1, last = us == WHITE ? 7 : 0;
      auto pawn_to = [&](int t, int captured) {
        if ((t >> 3) == last) {
          for (int promo : {QUEEN, KNIGHT, BISHOP, ROOK})
            add_if_legal(out, make_move_word(s, t, promo, captured, code, PROMOTION), p);
        } else {
          add_if_legal(out, make_move_word(s, t, 0, captured, code, NORMAL), p);
        }
      };
      const int one = s + 8 * dir;
      if (board[one] == ESQ) {
        pawn_to(one, 0);
        const int two = one + 8 * dir;
        if (r == (us == WHITE ? 1 : 6) && board[two] == ESQ)
          add_if_legal(out, make_move_word(s, two, 0, 0, code, DOUBLE_PUSH), p);
      }
      for (int df : {-1, 1}) {
        if (!on_board(f + df, r + dir)) continue;
        const int t = one + df;
        if (board[t] && (board[t] & 8) == them) pawn_to(t, board[t]);
        if (ep_square[p] && t == ep_square[p])
          add_if_legal(out, make_move_word(s, t, 0, them + PAWN, code, EN_PASSANT), p);
      }
      continue;
    }
    std::vector<std::pair<int, int>> steps;
    if (type == KNIGHT) steps = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    if (type == KING || (type & 6) == 6) steps.insert(steps.end(), {{1, 0}, {-1, 0}, {0, 1}, {0, -1}});
    if (type == KING || (type & 5) == 5) steps.insert(steps.end(), {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}});
    const bool slides = type & 4;
    for (auto [df, dr] : steps) {
      for (int tf = f + df, tr = r + dr; on_board(tf, tr); tf += df, tr += dr) {
        const int t = 8 * tr + tf;
        if (!target(t)) break;
        add_if_legal(out, make_move_word(s, t, 0, board[t], code, NORMAL), p);
        if (board[t] || !slides) break;
      }
    }
  }
  // Castling: right set, squares between empty, king not in check and not
  // crossing or landing on an attacked square.
  const int home = us == WHITE ? 4 : 60;
  const bool in_check_now = attacked(home, them) && board[home] == us + KING;
  const int ks = us == WHITE ? CASTLE_WK : CASTLE_BK, qs = us == WHITE ? CASTLE_WQ : CASTLE_BQ;
  if (!in_check_now && (castling[p] & ks) && !board[home + 1] && !board[home + 2] && !attacked(home + 1, them) &&
      !attacked(home + 2, them))
    out.push_back(us == WHITE ? W_CASTLE_KS : B_CASTLE_KS);
  if (!in_check_now && (castling[p] & qs) && !board[home - 1] && !board[home - 2] && !board[home - 3] &&
      !attacked(home - 1, them) && !attacked(home - 2, them))
    out.push_back(us == WHITE ? W_CASTLE_QS : B_CASTLE_QS);
  return out;
}

TEST(Reference, RandomPositionsMatch) {
  random_games(std::getenv("TALVO_SANITIZED") ? 4 : 25, 7, [](int p, MoveEntry* first, MoveEntry* end) {
    std::vector<Move> got;
    for (MoveEntry* e = first; e != end; ++e) got.push_back(e->move);
    // Quiescence runs the capture stage alone: out of check it must give
    // the front of the full-width search's one-pass list, in the same order.
    if (!in_check()) {
      static MoveEntry staged[MAX_MOVES];
      const MoveEntry* const stage_end = gen_captures(staged, p);
      const std::vector<Move> captures(got.begin(), got.begin() + std::min(got.size(), size_t(stage_end - staged)));
      std::vector<Move> stage;
      for (const MoveEntry* e = staged; e != stage_end; ++e) stage.push_back(e->move);
      ASSERT_EQ(stage, captures);
    }
    std::vector<Move> want = reference_moves(p);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    std::string extra, missing;
    for (Move m : got)
      if (!std::binary_search(want.begin(), want.end(), m)) extra += move_text(m) + " ";
    for (Move m : want)
      if (!std::binary_search(got.begin(), got.end(), m)) missing += move_text(m) + " ";
    ASSERT_TRUE(got == want) << "extra [" << extra << "] missing [" << missing << "]";
  });
}

}  // namespace
