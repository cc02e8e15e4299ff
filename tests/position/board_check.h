// Test helpers shared by the position and move-generation tests: one-time
// table set-up, a from-scratch recomputation of every derived field of the
// position, a full snapshot for bit-for-bit comparisons, and move text.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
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

// Loads a position that must be accepted.
inline bool load(const char* fen) {
  init_tables_once();
  return load_fen(fen);
}

inline std::string move_text(Move m) {
  std::string s;
  s += static_cast<char>('a' + (move_from(m) & 7));
  s += static_cast<char>('1' + (move_from(m) >> 3));
  s += static_cast<char>('a' + (move_to(m) & 7));
  s += static_cast<char>('1' + (move_to(m) >> 3));
  if (move_promo(m)) s += " ..n.brq"[move_promo(m)];
  return s;
}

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
  static MoveEntry list[256];
  return list_text(list, gen_legal(list, p));
}

// Finds the legal move with the given text at row p (0 if none).
inline Move find_move(const std::string& text, int p = 0) {
  static MoveEntry list[256];
  MoveEntry* end = gen_legal(list, p);
  for (MoveEntry* e = list; e != end; ++e)
    if (move_text(e->move) == text) return e->move;
  return 0;
}

// Recomputes everything make/unmake keep incrementally from `board`, the
// side to move and row p; returns a description of the first mismatch, or
// an empty text when the position is consistent.
inline std::string consistency_error(int p) {
  u64 bb[16] = {};
  int count[16] = {};
  u64 files = 0, diag7 = 0, diag9 = 0, key = 0;
  int wk = -1, bk = -1;
  for (int s = 0; s < 64; ++s) {
    const int c = board[s];
    if (!c) continue;
    bb[c] |= square_bit[s];
    bb[c & 8] |= square_bit[s];
    if ((c & 5) == 5) bb[4] |= square_bit[s];
    if ((c & 6) == 6) bb[12] |= square_bit[s];
    files |= file_rot[s];
    diag7 |= diag7_rot[s];
    diag9 |= diag9_rot[s];
    ++count[c];
    count[c & 8] += piece_value[c];
    if ((c & 7) != PAWN && (c & 7) != KING) ++count[(c & 8) + 4];
    key ^= zobrist_table[64 * c + s];
    if (c == KING) wk = s;
    if (c == BLACK + KING) bk = s;
  }
  key ^= castling[p] ? zobrist_table[castling[p]] : 0;
  key ^= ep_square[p] ? zobrist_table[ep_square[p]] : 0;
  if (side == BLACK) key ^= zobrist_table[48];
  std::ostringstream err;
  for (int i = 0; i < 16; ++i)
    if (bb[i] != bitboard[i]) err << "bitboard[" << i << "] ";
  for (int i = 0; i < 16; ++i)
    if (count[i] != piece_count[i]) err << "piece_count[" << i << "] ";
  if (files != occ_file) err << "occ_file ";
  if (diag7 != occ_diag7) err << "occ_diag7 ";
  if (diag9 != occ_diag9) err << "occ_diag9 ";
  if (key != hash_key) err << "hash_key ";
  if (wk != w_king_sq || bk != b_king_sq) err << "king squares ";
  if (side != WHITE && side != BLACK) err << "side ";
  const int ep = ep_square[p];
  if (ep && !((ep >= 16 && ep < 24) || (ep >= 40 && ep < 48))) err << "ep_square ";
  return err.str();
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
  static MoveEntry lists[MAX_ROWS][256];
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
