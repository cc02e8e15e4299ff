// Test helpers shared by the position and move-generation tests: one-time
// table set-up, a full snapshot for bit-for-bit comparisons, move text and
// random games. The from-scratch recomputation of the position is the
// engine's own checker, position_error.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"

inline void init_tables_once() {
  static const bool done = [] {
    start_up(0, false);
    return true;
  }();
  (void)done;
}

// The square of a name such as "e4".
constexpr int at(const char* name) { return 8 * (name[1] - '1') + (name[0] - 'a'); }

// Loads a position that must be accepted.
inline bool load(const char* fen) {
  init_tables_once();
  return load_fen(fen);
}

inline std::string move_text(Move m) { return move_to_text(m); }

inline std::string list_text(const MoveEntry* first, const MoveEntry* end) {
  std::string s;
  for (const MoveEntry* e = first; e != end; ++e) {
    if (e != first) s += ' ';
    s += move_text(e->move);
  }
  return s;
}

// The legal moves at row p as text, in generation order.
inline std::string legal_text(int p = 0) {
  static MoveEntry list[MAX_MOVES];
  return list_text(list, gen_legal(list, p));
}

// Finds the legal move with the given text at row p (0 if none).
inline Move find_move(const std::string& text, int p = 0) {
  static MoveEntry list[MAX_MOVES];
  MoveEntry* end = gen_legal(list, p);
  for (MoveEntry* e = list; e != end; ++e)
    if (move_text(e->move) == text) return e->move;
  return 0;
}

// Every field of the position and rows 0..rows-1 of the per-ply arrays.
struct Snapshot {
  int board[64];
  u64 bitboard[16], occ_file, occ_diag7, occ_diag9, hash_key;
  int piece_count[16], side, w_king_sq, b_king_sq, move_number;
  int ep_square[MAX_ROWS], castling[MAX_ROWS], fifty[MAX_ROWS];
  int rows;

  static Snapshot take(int rows) {
    Snapshot s;
    std::memset(&s, 0, sizeof s);
    std::memcpy(s.board, ::board, sizeof s.board);
    std::memcpy(s.bitboard, ::bitboard, sizeof s.bitboard);
    std::memcpy(s.piece_count, ::piece_count, sizeof s.piece_count);
    s.occ_file = ::occ_file, s.occ_diag7 = ::occ_diag7, s.occ_diag9 = ::occ_diag9, s.hash_key = ::hash_key;
    s.side = ::side, s.w_king_sq = ::w_king_sq, s.b_king_sq = ::b_king_sq, s.move_number = ::move_number;
    s.rows = rows;
    for (int r = 0; r < rows; ++r) {
      s.ep_square[r] = ::ep_square[r];
      s.castling[r] = ::castling[r];
      s.fifty[r] = ::fifty[r];
    }
    return s;
  }
  bool operator==(const Snapshot& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

// Plays `games` random legal games from each of a set of varied positions
// (castling, promotions, en passant, pins), up to 64 plies on the search's
// row scheme (make at row p writes row p + 1). visit(p, first, end) sees the
// legal list of every node before a random move of it is played.
template <class Visit>
void random_games(int games, unsigned seed, Visit visit) {
  static const char* const starts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P3/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
      "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
      "8/8/8/KPp4r/8/8/8/7k w - c6 0 2",
      "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1",
  };
  static MoveEntry lists[MAX_ROWS][MAX_MOVES];
  std::mt19937 rng(seed);
  for (const char* fen : starts) {
    for (int g = 0; g < games; ++g) {
      ASSERT_TRUE(load(fen)) << fen;
      for (int p = 0; p < 64; ++p) {
        MoveEntry* end = gen_legal(lists[p], p);
        SCOPED_TRACE(std::string(fen) + " game " + std::to_string(g) + " ply " + std::to_string(p));
        visit(p, lists[p], end);
        if (::testing::Test::HasFailure()) return;
        const int n = static_cast<int>(end - lists[p]);
        if (n == 0) break;
        make_move(lists[p][std::uniform_int_distribution<int>(0, n - 1)(rng)].move, p);
      }
    }
  }
}
