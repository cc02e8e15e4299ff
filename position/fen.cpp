// Position loading from FEN text, material validation and the console board.
//
// A load either builds the whole position from scratch (every man placed
// through put_piece, so the key and counts come out exactly as make/unmake
// keep them) or fails with a short text and falls back to the start position:
// nothing ever stands on a half-loaded or impossible position. Whether the
// side to move has a move at all is for the game to decide (engine/game.cpp).
#include <cstdio>
#include <cstring>

#include "position/position.h"

char fen_error[64];
const char* const start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

namespace {

// Records the failure text (already in place when validate_material wrote it)
// and falls back to the start position.
bool fail(const char* text) {
  if (text != fen_error) std::snprintf(fen_error, sizeof fen_error, "%s", text);
  set_position(start_fen);
  return false;
}

const char* skip_space(const char* s) {
  while (*s == ' ' || *s == '\t') ++s;
  return s;
}

int piece_code(char ch) {
  switch (ch) {
    case 'P':
      return PAWN;
    case 'N':
      return KNIGHT;
    case 'B':
      return BISHOP;
    case 'R':
      return ROOK;
    case 'Q':
      return QUEEN;
    case 'K':
      return KING;
    case 'p':
      return BLACK + PAWN;
    case 'n':
      return BLACK + KNIGHT;
    case 'b':
      return BLACK + BISHOP;
    case 'r':
      return BLACK + ROOK;
    case 'q':
      return BLACK + QUEEN;
    case 'k':
      return BLACK + KING;
    default:
      return ESQ;
  }
}

// The rights whose king and rook stand on their home squares.
int rights_at_home() {
  int rights = 0;
  if (board[4] == KING) rights |= (board[7] == ROOK ? CASTLE_WK : 0) | (board[0] == ROOK ? CASTLE_WQ : 0);
  if (board[60] == BLACK + KING)
    rights |= (board[63] == BLACK + ROOK ? CASTLE_BK : 0) | (board[56] == BLACK + ROOK ? CASTLE_BQ : 0);
  return rights;
}

// An en-passant square is kept only when a capture onto it is really there:
// the pushed pawn in front of it and an enemy pawn beside that one.
bool ep_capture_ready(int sq) {
  if (board[sq] != ESQ) return false;
  const int us = side, them = side ^ 8;
  const int pushed = us == WHITE ? sq - 8 : sq + 8;
  if ((sq >> 3) != (us == WHITE ? 5 : 2) || board[pushed] != them + PAWN) return false;
  const int file = pushed & 7;
  return (file > 0 && board[pushed - 1] == us + PAWN) || (file < 7 && board[pushed + 1] == us + PAWN);
}

// A Chess960 castling field as it stands in the text, read once the kings
// are known to be unique; empty when the field was read the standard way.
char files_field[9];
bool files_field_too_long;

bool is_castling_letter(char c) {
  const char lower = static_cast<char>(c | 0x20);
  return lower == 'k' || lower == 'q' || (lower >= 'a' && lower <= 'h');
}

// The fields after the placement: side, castling, en passant, the two clocks.
// Every malformed later field simply ends the parse; only the side letter can
// fail here (a Chess960 castling field is judged later).
bool parse_state(const char* s) {
  s = skip_space(s);
  if (*s == 'w' || *s == 'W') {
    side = WHITE;
  } else if (*s == 'b' || *s == 'B') {
    side = BLACK;
  } else {
    return false;
  }
  ++s;
  move_number = 1;
  castling[0] = ep_square[0] = fifty[0] = 0;

  s = skip_space(s);
  files_field[0] = 0;
  files_field_too_long = false;
  if (*s == '-') {
    ++s;
  } else if (chess960 && is_castling_letter(*s)) {
    std::size_t n = 0;
    for (; *s && *s != ' ' && *s != '\t' && *s != '\n' && *s != '\r'; ++s) {
      if (n + 1 < sizeof files_field)
        files_field[n++] = *s;
      else
        files_field_too_long = true;
    }
    files_field[n] = 0;
    if (*s != ' ') return true;
  } else {
    const int home = rights_at_home();
    for (;; ++s) {
      if (*s == 'K') {
        castling[0] |= home & CASTLE_WK;
      } else if (*s == 'Q') {
        castling[0] |= home & CASTLE_WQ;
      } else if (*s == 'k') {
        castling[0] |= home & CASTLE_BK;
      } else if (*s == 'q') {
        castling[0] |= home & CASTLE_BQ;
      } else if (*s == ' ') {
        break;
      } else {
        castling[0] |= home;
        return true;
      }
    }
  }

  s = skip_space(s);
  if (*s == '-') {
    ++s;
  } else {
    if (s[0] < 'a' || s[0] > 'h' || s[1] < '1' || s[1] > '8') return true;
    const int sq = 8 * (s[1] - '1') + (s[0] - 'a');
    if (ep_capture_ready(sq)) ep_square[0] = sq;
    s += 2;
  }

  s = skip_space(s);
  if (*s < '0' || *s > '9') return true;
  int clock = 0;
  for (; *s >= '0' && *s <= '9'; ++s)
    if (clock < 100) clock = 10 * clock + (*s - '0');
  if (clock < 100) fifty[0] = clock;

  s = skip_space(s);
  if (*s < '0' || *s > '9') return true;
  int number = 0;
  for (; *s >= '0' && *s <= '9' && number <= 1000; ++s) number = 10 * number + (*s - '0');
  move_number = number;
  return true;
}

// A refusal of the Chess960 castling field: its reason in fen_error.
bool refuse_castling(const char* format, char letter) {
  std::snprintf(fen_error, sizeof fen_error, format, letter);
  return false;
}

// A Chess960 castling field, in Shredder-FEN (the file letter of each
// castling rook, upper case for white) or X-FEN (K and Q for the outermost
// rook on that side of the king, a file letter for an inner one). Every
// letter must name a rook of its colour on its first rank with the king on
// the same rank, and at most one rook each side of the king: anything else
// is refused with the reason, since guessing would play a different game
// from the one the interface holds. Grants the rights and fills the castling
// tables.
bool read_castling_files() {
  if (files_field_too_long) return refuse_castling("bad castling field in fen", 0);
  int rooks[4] = {-1, -1, -1, -1}, kings[2] = {E1, E8};
  bool files_only = true;
  for (const char* c = files_field; *c; ++c) {
    if (!is_castling_letter(*c)) return refuse_castling("bad castling field in fen", 0);
    const bool white = *c < 'a';
    const int us = white ? WHITE : BLACK, home = white ? A1 : A8;
    const char letter = static_cast<char>(*c | 0x20);
    int king = -1;
    for (int f = 0; f < 8; ++f)
      if (board[home + f] == us + KING) king = home + f;
    if (king < 0) return refuse_castling("castling %c without a king on its first rank", *c);
    kings[white ? 0 : 1] = king;
    int rook = -1;
    if (letter == 'k') {
      files_only = false;
      for (int sq = home + 7; sq > king && rook < 0; --sq)
        if (board[sq] == us + ROOK) rook = sq;
    } else if (letter == 'q') {
      files_only = false;
      for (int sq = home; sq < king && rook < 0; ++sq)
        if (board[sq] == us + ROOK) rook = sq;
    } else if (board[home + letter - 'a'] == us + ROOK) {
      rook = home + letter - 'a';
    }
    if (rook < 0) return refuse_castling("castling %c names no rook", *c);
    const int i = (white ? 0 : 2) + (rook < king ? 1 : 0);
    if (rooks[i] >= 0 && rooks[i] != rook) return refuse_castling("castling %c: king not between its rooks", *c);
    rooks[i] = rook;
  }
  castling[0] = 0;
  for (int i = 0; i < 4; ++i)
    if (rooks[i] >= 0) castling[0] |= 1 << i;
  castling_as_files = files_only;
  set_castling_rooks(kings[0], kings[1], rooks);
  return true;
}

// A pawn that has just advanced two squares cannot stand between the king of
// the side to move and a slider of its own colour on a rank or diagonal: the
// king would have been in check before the push. On a file the pawn was in
// the way before as well, so files prove nothing.
bool ep_plausible() {
  const int ep = ep_square[0];
  if (!ep) return true;
  const int pawn_sq = side == WHITE ? ep - 8 : ep + 8;
  const int k = side == WHITE ? w_king_sq : b_king_sq;
  const int d = direction[k][pawn_sq];
  if (d == 0 || d == 8 || d == -8 || (between[k][pawn_sq] & (w_men | b_men))) return true;
  const u64 pawn_side = bitboard[side ^ 8];
  u64 reach;
  if (d == 1 || d == -1) {
    reach = rank_reach(pawn_sq, w_men | b_men) & orth_sliders;
  } else if (d == 7 || d == -7) {
    reach = diag7_reach(pawn_sq, occ_diag7) & diag_sliders;
  } else {
    reach = diag9_reach(pawn_sq, occ_diag9) & diag_sliders;
  }
  return (reach & pawn_side) == 0;
}

// Every man of colour c (WHITE or BLACK) that attacks square s.
u64 attackers_of(int s, int c) {
  const u64 men = bitboard[c];
  return ((c ? w_pawn_attacks[s] : b_pawn_attacks[s]) & bitboard[c + PAWN]) |
         (knight_attacks[s] & bitboard[c + KNIGHT]) | (diag_attacks(s) & diag_sliders & men) |
         (orth_attacks(s) & orth_sliders & men) | (king_attacks[s] & bitboard[c + KING]);
}

}  // namespace

bool set_position(const char* text) {
  for (int& sq : board) sq = ESQ;

  // Placement: rank 8 first. Men are written only while the square is on the
  // board; the file is capped so a long run of digits cannot overflow it.
  const char* s = text;
  int rank = 7, file = 0;
  for (;; ++s) {
    const char ch = *s;
    if (ch == '\0' || ch == '\n') return fail("incomplete fen");
    if (ch == ' ') break;
    if (ch == '/') {
      if (rank >= 0) --rank;
      file = 0;
    } else if (ch >= '0' && ch <= '8') {
      file += ch - '0';
      if (file > 8) file = 8;
    } else if (rank < 0 || file > 7) {
      return fail("bad rank/file in fen");
    } else if (const int code = piece_code(ch)) {
      board[8 * rank + file] = code;
      ++file;
    } else {
      return fail("invalid piece in fen");
    }
  }
  if (!parse_state(s + 1)) return fail("bad color in fen");
  if (!validate_material()) return fail(fen_error);
  castling_as_files = false;
  if (files_field[0]) {
    if (!read_castling_files()) return fail(fen_error);
  } else {
    set_castling_rooks(E1, E8, {H1, A1, H8, A8});
  }

  for (u64& b : bitboard) b = 0;
  for (int& n : piece_count) n = 0;
  occ_file = occ_diag7 = occ_diag9 = hash_key = 0;
  for (int sq = 0; sq < 64; ++sq) {
    const int code = board[sq];
    if (code == ESQ) continue;
    board[sq] = ESQ;
    put_piece(code, sq);
    if (code == KING) w_king_sq = sq;
    if (code == BLACK + KING) b_king_sq = sq;
  }
  w_pieces -= 1;
  b_pieces -= 1;
  hash_key ^= state_keys[castling[0]] ^ state_keys[ep_square[0]];
  if (side == BLACK) hash_key ^= side_key;
  TALVO_CHECK_POSITION_ROW("fen", 0);

  if (attackers_of(side == WHITE ? b_king_sq : w_king_sq, side)) return fail("side not moving is in check");
  // No move uncovers more than a double check, and the evasion generator
  // relies on it: with three checkers the position cannot have arisen.
  if (popcount(attackers_of(side == WHITE ? w_king_sq : b_king_sq, side ^ 8)) > 2) return fail("too many checkers");
  if (!ep_plausible()) return fail("ep square gives illegal position");

  game_record[0] = GameRecord{hash_key, ep_square[0], fifty[0], castling[0], 0};
  record_top = 0;
  return true;
}

bool validate_material() {
  int count[16] = {};
  for (int sq = 0; sq < 64; ++sq) {
    const int code = board[sq];
    if ((code & TYPE) == PAWN && (sq < 8 || sq >= 56)) {
      std::snprintf(fen_error, sizeof fen_error, "no pawns on first or last rank");
      return false;
    }
    ++count[code];
  }
  if (count[KING] != 1 || count[BLACK + KING] != 1) {
    std::snprintf(fen_error, sizeof fen_error, "each side must have exactly one king");
    return false;
  }
  for (int c : {WHITE, BLACK}) {
    auto over = [&](int type, int allowed) { return count[c + type] > allowed ? count[c + type] - allowed : 0; };
    const int excess = count[c + PAWN] + over(KNIGHT, 2) + over(BISHOP, 2) + over(ROOK, 2) + over(QUEEN, 1);
    if (excess > 8) {
      std::snprintf(fen_error, sizeof fen_error, "maximum 8 pawns plus promoted pieces");
      return false;
    }
  }
  return true;
}

const char* position_fen() {
  static char text[128];
  char* out = text;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int code = board[8 * rank + file];
      if (code == ESQ) {
        ++empty;
        continue;
      }
      if (empty) *out++ = static_cast<char>('0' + empty), empty = 0;
      *out++ = piece_letter[code];
    }
    if (empty) *out++ = static_cast<char>('0' + empty);
    if (rank) *out++ = '/';
  }
  *out++ = ' ';
  *out++ = side == WHITE ? 'w' : 'b';
  *out++ = ' ';
  // K and Q name the outermost rook on their side (always so in standard
  // chess); an inner rook, or every rook when the field was read that way,
  // is named by its file.
  const int c = castling[0];
  for (int i = 0; i < 4; ++i) {
    if (!(c & (1 << i))) continue;
    const int rook = castle_rook[i], step = i & 1 ? -1 : 1, case_bit = i < 2 ? 0 : 0x20;
    bool outermost = true;
    for (int f = (rook & 7) + step; f >= 0 && f < 8; f += step)
      if (board[(rook & 56) + f] == board[rook]) outermost = false;
    const char letter = castling_as_files || !outermost ? static_cast<char>('A' + (rook & 7)) : "KQ"[i & 1];
    *out++ = static_cast<char>(letter | case_bit);
  }
  if (!c) *out++ = '-';
  *out++ = ' ';
  if (ep_square[0]) {
    *out++ = static_cast<char>('a' + (ep_square[0] & 7));
    *out++ = static_cast<char>('1' + (ep_square[0] >> 3));
  } else {
    *out++ = '-';
  }
  std::snprintf(out, static_cast<std::size_t>(text + sizeof text - out), " %d %d", fifty[0], move_number);
  return text;
}

void print_board(bool flipped) {
  static const char* const separator = "  +---+---+---+---+---+---+---+---+";
  std::printf("\n%s\n", separator);
  for (int row = 0; row < 8; ++row) {
    const int rank = flipped ? row : 7 - row;
    std::printf("%d |", rank + 1);
    for (int col = 0; col < 8; ++col) {
      const int code = board[8 * rank + (flipped ? 7 - col : col)];
      if (code == ESQ) {
        std::printf("   ");
      } else if (code & BLACK) {
        std::printf("<%c>", piece_letter[code]);
      } else {
        std::printf("[%c]", piece_letter[code]);
      }
      std::printf("|");
    }
    std::printf("\n%s\n", separator);
  }
  std::printf("%s\n", flipped ? "    h   g   f   e   d   c   b   a" : "    a   b   c   d   e   f   g   h");
}
