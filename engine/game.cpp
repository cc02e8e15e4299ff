// talvo game record: coordinate move text, whole game moves forward and back,
// and the decision whether the game has ended.
//
// Game moves are played at ply row 0 like any search move, then row 1 (the
// state after the move) is copied down, so row 0 is always the game position
// and the search can use rows 1.. as scratch. The record keeps one entry per
// position (key, en-passant square, fifty counter, castling rights) with the
// move that left it; the repetition test and take-back read it.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "internal.h"
#include "search/search.h"

namespace {

// A game move writes entry record_top + 1; once that is the last entry the
// record holds, the oldest RECORD_DROP entries are dropped from its front.
constexpr int RECORD_LIMIT = RECORD_SIZE - 1;
constexpr int RECORD_DROP = 20;
static_assert(RECORD_DROP > 0 && RECORD_DROP < RECORD_LIMIT);

int promo_type(char letter) {
  for (int type = KNIGHT; type <= QUEEN; ++type) {
    if (promo_letter[type] == letter) return type;
  }
  return 0;
}

// Twice before with the same side to move, within the plies since the last
// irreversible move (the nearest such earlier position is 4 plies back).
bool is_third_occurrence() { return record_repetitions(4, fifty[0], 2) == 2; }

// Squares of the colour of a1 (a dark square), one bit per square.
constexpr u64 DARK_SQUARES = 0xAA55AA55AA55AA55ull;

// A draw is claimed only when no sequence of legal moves can mate, the test
// interfaces apply to a claim: each knight counts 1, bishops 1 for each
// square colour any bishop (of either side) stands on, and a pawn, rook or
// queen 2; the position is dead at a count of 1 or less (bare kings, a
// single minor, bishops all on one square colour). K+N+N v K or K+B v K+N
// cannot be forced but can still be mated by a blunder, so they play on;
// the search's own, wider draw test is about scoring, not claiming.
bool is_dead_position() {
  const int heavy = piece_count[WHITE + PAWN] + piece_count[BLACK + PAWN] + piece_count[WHITE + ROOK] +
                    piece_count[BLACK + ROOK] + piece_count[WHITE + QUEEN] + piece_count[BLACK + QUEEN];
  const u64 bishops = w_bishop | b_bishop;
  const int force = 2 * heavy + piece_count[WHITE + KNIGHT] + piece_count[BLACK + KNIGHT] +
                    ((bishops & DARK_SQUARES) != 0) + ((bishops & ~DARK_SQUARES) != 0);
  return force <= 1;
}

int classify_position() {
  if (legal_count == 0) {
    if (in_check()) return side == BLACK ? WHITE_MATES : BLACK_MATES;
    return STALEMATE;
  }
  if (fifty[0] >= 100) return FIFTY_MOVES;
  if (is_third_occurrence()) return REPETITION;
  if (is_dead_position()) return INSUFFICIENT;
  return IN_PROGRESS;
}

}  // namespace

// The position builds itself and refuses what cannot arise; a position
// without a legal move is a finished game, refused here with the same
// fallback. The start position always has moves, so the fallback's own load
// cannot fail.
bool load_fen(const char* text) {
  const bool placed = set_position(text);
  engine_side = side ^ 8;
  refresh_legal_moves();
  if (legal_count == 0) {
    std::snprintf(fen_error, sizeof fen_error, "%s", "game over - no moves");
    load_fen(start_fen);
    return false;
  }
  root_score = 0;
  game_result = 0;
  clear_tables();
  return placed;
}

Move text_to_move(const char* text) {
  char word[6];
  int n = 0;
  while (text[n] && !std::isspace(static_cast<unsigned char>(text[n]))) {
    if (n == 6) return 0;  // longer than any move
    word[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[n])));
    ++n;
  }
  if (n < 4 || n > 5) return 0;
  // Only real squares name a move: "a9a1" must not alias a1b1.
  for (int i = 0; i < 4; i += 2) {
    if (word[i] < 'a' || word[i] > 'h' || word[i + 1] < '1' || word[i + 1] > '8') return 0;
  }
  Move value = from_field(static_cast<Move>((word[0] - 'a') + 8 * (word[1] - '1'))) |
               to_field(static_cast<Move>((word[2] - 'a') + 8 * (word[3] - '1')));
  if (n == 5) {
    int promo = promo_type(word[4]);
    if (promo == 0) return 0;
    value |= promo_field(static_cast<Move>(promo));
  }
  for (int i = 0; i < legal_count; ++i) {
    if (move_text_bits(legal_moves[i].move) == value) return legal_moves[i].move;
  }
  return 0;
}

void refresh_legal_moves() { legal_count = static_cast<int>(gen_legal(legal_moves, 0) - legal_moves); }

void restore_legal_order(const std::vector<MoveEntry>& order) {
  TALVO_CHECK("game.cpp", static_cast<int>(order.size()) == legal_count, "order.size() == legal_count");
  std::copy(order.begin(), order.end(), legal_moves);
}

int play_game_move(Move move) {
  make_move(move, 0);
  castling[0] = castling[1];
  ep_square[0] = ep_square[1];
  fifty[0] = fifty[1];

  game_record[record_top].move = move;
  game_record[record_top + 1] = {hash_key, ep_square[0], fifty[0], castling[0], 0};
  if (record_top + 1 < RECORD_LIMIT) {
    ++record_top;
  } else {
    // Entry 20 becomes entry 0; the current position ends up at 180.
    std::memmove(game_record, game_record + RECORD_DROP, (record_top + 2 - RECORD_DROP) * sizeof(GameRecord));
    record_top -= RECORD_DROP - 1;
  }

  if (side == WHITE) ++move_number;
  refresh_legal_moves();
  return classify_position();
}

bool take_back() {
  if (record_top == 0) return false;
  castling[1] = castling[0];
  ep_square[1] = ep_square[0];
  --record_top;
  const GameRecord& before = game_record[record_top];
  castling[0] = before.castling;
  ep_square[0] = before.ep_square;
  fifty[1] = fifty[0];
  fifty[0] = before.fifty;
  key_before[0] = before.key;
  unmake_move(before.move, 0);
  if (side == BLACK) --move_number;
  refresh_legal_moves();
  return true;
}

void announce_result() {
  static const char* const lines[9] = {nullptr,
                                       "1-0 {Checkmate}",
                                       "0-1 {Checkmate}",
                                       "1-0 {Black resigns}",
                                       "0-1 {White resigns}",
                                       "1/2-1/2 {Stalemate}",
                                       "1/2-1/2 {3 repetitions}",
                                       "1/2-1/2 {50 move rule}",
                                       "1/2-1/2 {Insufficient force}"};
  if (game_result >= 1 && game_result <= 8) print_line("%s", lines[game_result]);
}
