// talvo position, the Move word: its layout, its fields and its coordinate
// text.
#pragma once

#include "board.h"

// ---------------------------------------------------------------- Move fields
// A Move carries everything make/unmake need (from, to, promotion type,
// captured code, moving code, kind), so playing it needs no board lookup.
// bits 0-5 from, 6-11 to, 12-14 promo type, 16-19 captured code,
// 20-23 moving code (the pawn for a promotion), 24-26 kind.
constexpr int NORMAL = 0;
constexpr int CASTLE_KS = 1;
constexpr int CASTLE_QS = 2;
constexpr int EN_PASSANT = 3;
constexpr int PROMOTION = 4;
constexpr int DOUBLE_PUSH = 5;

// Where each field starts; its width is in the masks and readers below.
constexpr int MOVE_TO_SHIFT = 6;
constexpr int MOVE_PROMO_SHIFT = 12;
constexpr int MOVE_CAPTURED_SHIFT = 16;
constexpr int MOVE_PIECE_SHIFT = 20;
constexpr int MOVE_KIND_SHIFT = 24;

// Each field placed in its bits, for words built a field at a time: the
// generators make a man's word once and or the destination and the capture
// into it.
constexpr Move from_field(Move from) { return from; }
constexpr Move to_field(Move to) { return to << MOVE_TO_SHIFT; }
constexpr Move promo_field(Move type) { return type << MOVE_PROMO_SHIFT; }
constexpr Move captured_field(Move code) { return code << MOVE_CAPTURED_SHIFT; }
constexpr Move piece_field(Move code) { return code << MOVE_PIECE_SHIFT; }
constexpr Move kind_field(Move kind) { return kind << MOVE_KIND_SHIFT; }

// The fields as masks in place: a move's squares (what the history table and
// the book index by), squares with the promotion type (what move text names),
// the two fields that make a move tactical, and the kind (which with the
// captured code tells make/unmake a move's shape).
constexpr Move MOVE_SQUARE_BITS = from_field(63) | to_field(63);
constexpr Move MOVE_TEXT_BITS = MOVE_SQUARE_BITS | promo_field(7);
constexpr Move MOVE_PROMO_BITS = promo_field(7);
constexpr Move MOVE_CAPTURED_BITS = captured_field(15);
constexpr Move MOVE_KIND_BITS = kind_field(7);

constexpr int move_from(Move m) { return static_cast<int>(m & 63); }
constexpr int move_to(Move m) { return static_cast<int>((m >> MOVE_TO_SHIFT) & 63); }
constexpr int move_promo(Move m) { return static_cast<int>((m >> MOVE_PROMO_SHIFT) & 7); }
constexpr int move_captured(Move m) { return static_cast<int>((m >> MOVE_CAPTURED_SHIFT) & 15); }
constexpr int move_piece_code(Move m) { return static_cast<int>((m >> MOVE_PIECE_SHIFT) & 15); }
constexpr int move_kind(Move m) { return static_cast<int>((m >> MOVE_KIND_SHIFT) & 7); }
constexpr Move make_move_word(int from, int to, int promo, int captured, int piece, int kind) {
  return from_field(static_cast<Move>(from)) | to_field(static_cast<Move>(to)) | promo_field(static_cast<Move>(promo)) |
         captured_field(static_cast<Move>(captured)) | piece_field(static_cast<Move>(piece)) |
         kind_field(static_cast<Move>(kind));
}
static_assert(MOVE_SQUARE_BITS == 0xFFF && MOVE_TEXT_BITS == 0x7FFF && (MOVE_KIND_BITS >> MOVE_KIND_SHIFT) == 7);

// The castling moves as the king's step; make/unmake move the rook.
constexpr Move W_CASTLE_KS = make_move_word(E1, G1, 0, 0, WHITE + KING, CASTLE_KS);
constexpr Move W_CASTLE_QS = make_move_word(E1, C1, 0, 0, WHITE + KING, CASTLE_QS);
constexpr Move B_CASTLE_KS = make_move_word(E8, G8, 0, 0, BLACK + KING, CASTLE_KS);
constexpr Move B_CASTLE_QS = make_move_word(E8, C8, 0, 0, BLACK + KING, CASTLE_QS);
// The castling right a castling move uses: white king side 0 and queen side
// 1, black 2 and 3.
constexpr int castle_index(Move m) { return (move_piece_code(m) & 8) / 4 + move_kind(m) - CASTLE_KS; }
constexpr bool is_castle(Move m) {
  const Move kind = m & MOVE_KIND_BITS;
  return kind == kind_field(CASTLE_KS) || kind == kind_field(CASTLE_QS);
}
static_assert(castle_index(W_CASTLE_KS) == 0 && castle_index(W_CASTLE_QS) == 1 && castle_index(B_CASTLE_KS) == 2 &&
              castle_index(B_CASTLE_QS) == 3 && is_castle(B_CASTLE_QS) && !is_castle(kind_field(EN_PASSANT)));
// Captures or promotes: such moves are ordered as captures and never enter
// the history or killer tables.
constexpr bool is_tactical(Move m) { return (m & (MOVE_PROMO_BITS | MOVE_CAPTURED_BITS)) != 0; }
// The square one rank behind a pawn's destination, towards its own side: the
// square a double push crossed (destination on the fourth or fifth rank), or
// the en-passant victim's square (destination on the sixth or third). On
// those ranks stepping back is flipping the rank's lowest bit.
constexpr int square_behind(int to) { return to ^ 8; }
static_assert(square_behind(28) == 20 && square_behind(36) == 44 && square_behind(43) == 35 && square_behind(19) == 27);

// The special words keep the values that stored moves were written with, and
// every field reads back what it was built from, the widest values included.
static_assert(W_CASTLE_KS == 0x1200184 && W_CASTLE_QS == 0x2200084 && B_CASTLE_KS == 0x1A00FBC &&
              B_CASTLE_QS == 0x2A00EBC);
static_assert(move_from(B_CASTLE_QS) == E8 && move_to(B_CASTLE_QS) == C8 &&
              move_piece_code(B_CASTLE_QS) == BLACK + KING && move_kind(B_CASTLE_QS) == CASTLE_QS &&
              move_captured(B_CASTLE_QS) == 0 && move_promo(B_CASTLE_QS) == 0);
static_assert([] {
  constexpr Move m = make_move_word(55, 62, QUEEN, BLACK + ROOK, WHITE + PAWN, PROMOTION);
  return move_from(m) == 55 && move_to(m) == 62 && move_promo(m) == QUEEN && move_captured(m) == BLACK + ROOK &&
         move_piece_code(m) == WHITE + PAWN && move_kind(m) == PROMOTION;
}());

// ---------------------------------------------------------------- move text
// Letters of the promotion types, lower case as the protocol writes them; 0
// for a type no pawn promotes to.
inline constexpr char promo_letter[8] = {0, 0, 0, 'n', 0, 'b', 'r', 'q'};
// The squares and promotion type of a move as its text names them: castling
// in Chess960 is the king taking its own rook ("e1h1"), since a king step to
// g1 or c1 could be either castling there.
inline Move move_text_bits(Move move) {
  if (chess960 && is_castle(move)) [[unlikely]]
    return from_field(move & 63) | to_field(static_cast<Move>(castle_rook[castle_index(move)]));
  return move & MOVE_TEXT_BITS;
}

// Coordinate text of a move: origin, destination and, for a promotion, the
// letter of the new piece ("e2e4", "e7e8q"; castling as the king's move, or
// in Chess960 as the king taking its rook). The text lives in one buffer
// that every call overwrites.
inline const char* move_to_text(Move move) {
  static char text[6];
  const Move bits = move_text_bits(move);
  const int from = move_from(bits), to = move_to(bits);
  text[0] = static_cast<char>('a' + (from & 7));
  text[1] = static_cast<char>('1' + (from >> 3));
  text[2] = static_cast<char>('a' + (to & 7));
  text[3] = static_cast<char>('1' + (to >> 3));
  text[4] = promo_letter[move_promo(move)];
  text[5] = 0;
  return text;
}
