// talvo position: the one global chess position and the tables it is built on.
//
// Layout. The position is a set of plain globals: a 64-entry mailbox `board`,
// sixteen bitboards indexed by piece code (the colour slots 0/8 hold all men of
// a colour, slots 4/12 the diagonal and orthogonal sliders of both colours),
// three rotated occupancies (files, a8-h1 diagonals, a1-h8 diagonals) that
// turn every slider lookup into one shift, one mask and one table read, an
// incrementally kept Zobrist key, per-code counts with material sums, and
// per-ply rows for what unmake cannot reconstruct (en-passant square,
// castling rights, fifty-move counter). The search plays on this single
// position; row 0 is always the game position, make at row p writes row p+1.
//
// Squares are 0..63, a1 = 0, h1 = 7, h8 = 63; bit n of a bitboard is square n.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

using u64 = std::uint64_t;
using u32 = std::uint32_t;
using Move = std::uint32_t;

// The lowest square of a set (lsb), and the same taking it out of the set
// (pop_lsb). Never called with an empty set, which lets the compiler drop the
// zero case that std::countr_zero otherwise handles.
inline int lsb(u64 b) {
  if (!b) __builtin_unreachable();
  return std::countr_zero(b);
}
inline int pop_lsb(u64& b) {
  const int s = lsb(b);
  b &= b - 1;
  return s;
}

// ---------------------------------------------------------------- piece codes
// code = colour | type. The type values make single bit tests classify a man:
// type & 4 slider, (type & 5) == 5 diagonal, (type & 6) == 6 orthogonal,
// (type & 7) == 1 pawn, type & 1 a man whose moves never touch castling.
constexpr int ESQ = 0;
constexpr int PAWN = 1;
constexpr int KING = 2;
constexpr int KNIGHT = 3;
constexpr int BISHOP = 5;
constexpr int ROOK = 6;
constexpr int QUEEN = 7;
constexpr int TYPE = 7;
constexpr int WHITE = 0;
constexpr int BLACK = 8;

constexpr int CASTLE_WK = 1;
constexpr int CASTLE_WQ = 2;
constexpr int CASTLE_BK = 4;
constexpr int CASTLE_BQ = 8;

// The squares castling moves men between and tests.
constexpr int A1 = 0, B1 = 1, C1 = 2, D1 = 3, E1 = 4, F1 = 5, G1 = 6, H1 = 7;
constexpr int A8 = 56, B8 = 57, C8 = 58, D8 = 59, E8 = 60, F8 = 61, G8 = 62, H8 = 63;
// Castling moves the rook from the corner to the square the king crossed:
// h-file rook three files right of the king to one right, a-file rook four
// left to one left.
constexpr int KS_ROOK_FROM = H1 - E1, KS_ROOK_TO = F1 - E1;
constexpr int QS_ROOK_FROM = A1 - E1, QS_ROOK_TO = D1 - E1;

constexpr int MAX_ROWS = 72;

// ---------------------------------------------------------------- the position
extern int board[64];
extern u64 bitboard[16];
extern u64 occ_file;
extern u64 occ_diag7;
extern u64 occ_diag9;
extern u64 hash_key;
extern int piece_count[16];
extern int side;
extern int w_king_sq;
extern int b_king_sq;
extern int move_number;
extern int ep_square[MAX_ROWS];
extern int castling[MAX_ROWS];
extern int fifty[MAX_ROWS];
// The key as make_move found it at row p, which unmake_move puts back instead
// of undoing every term of the move.
extern u64 key_before[MAX_ROWS];

// Named bitboard slots (zero-cost aliases of `bitboard`).
inline constexpr u64& w_men = bitboard[0];
inline constexpr u64& w_pawn = bitboard[1];
inline constexpr u64& w_king = bitboard[2];
inline constexpr u64& w_knight = bitboard[3];
inline constexpr u64& diag_sliders = bitboard[4];
inline constexpr u64& w_bishop = bitboard[5];
inline constexpr u64& w_rook = bitboard[6];
inline constexpr u64& w_queen = bitboard[7];
inline constexpr u64& b_men = bitboard[8];
inline constexpr u64& b_pawn = bitboard[9];
inline constexpr u64& b_king = bitboard[10];
inline constexpr u64& b_knight = bitboard[11];
inline constexpr u64& orth_sliders = bitboard[12];
inline constexpr u64& b_bishop = bitboard[13];
inline constexpr u64& b_rook = bitboard[14];
inline constexpr u64& b_queen = bitboard[15];

// Named aggregate slots of `piece_count`.
inline constexpr int& w_material = piece_count[0];
inline constexpr int& w_pieces = piece_count[4];
inline constexpr int& b_material = piece_count[8];
inline constexpr int& b_pieces = piece_count[12];

// A side can still force mate with a pawn, a rook or a queen, two bishops, or
// a bishop and a knight; knights alone or a lone bishop cannot.
inline bool has_mating_material(int colour) {
  const int* c = piece_count + colour;
  return c[PAWN] || c[ROOK] || c[QUEEN] || c[BISHOP] >= 2 || (c[BISHOP] == 1 && c[KNIGHT] >= 1);
}

// ---------------------------------------------------------------- keys
// 1024 fixed random constants, the first 1024 outputs of splitmix64 from a
// fixed seed, made by the compiler; the position key and the opening book's
// key are both drawn from them, so the book's generator and the engine cannot
// disagree about a key.
namespace keys_detail {
constexpr u64 ZOBRIST_SEED = 0x7A1B0C0FFEE15EEDull;
constexpr u64 splitmix64(u64& state) {
  u64 z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace keys_detail
inline constexpr auto zobrist_table = [] {
  std::array<u64, 1024> keys{};
  u64 state = keys_detail::ZOBRIST_SEED;
  for (u64& key : keys) key = keys_detail::splitmix64(state);
  return keys;
}();
static_assert(zobrist_table[0] == 0x6F8F1C66EC24D7E1ull && zobrist_table[1023] == 0xDA64D41DA57CAC2Full);
// piece_keys[code][square] is zobrist_table[code * 64 + square], read in
// place; state_keys serves castling values (0..15) and en-passant squares
// (16..23, 40..47), entry 0 is 0; side_key is xored in with black to move.
extern const u64 (*piece_keys)[64];
extern u64 state_keys[48];
extern u64 side_key;
// Binds the three key views to zobrist_table (run once at start-up).
void bind_keys();

// ---------------------------------------------------------------- game record
struct GameRecord {
  u64 key;
  int ep_square;
  int fifty;
  int castling;
  Move move;
};
static_assert(sizeof(GameRecord) == 24);

constexpr int RECORD_SIZE = 201;
extern GameRecord game_record[RECORD_SIZE];
extern int record_top;

// The repetition scan over the game record: how many entries hold hash_key
// at distances first, first + 2, ... plies back from entry record_top (so
// every one with the same side to move as the first), no further back than
// `last` plies nor before entry 0. Counting stops at `enough`.
inline int record_repetitions(int first, int last, int enough) {
  int found = 0;
  for (int d = first; d <= last && record_top - d >= 0; d += 2)
    if (game_record[record_top - d].key == hash_key && ++found == enough) break;
  return found;
}

// ---------------------------------------------------------------- assertions
// Consistency checks that stay active in every build: a failure reports the
// expression, the source name and the line, then aborts.
[[noreturn]] void assert_fail(const char* expr, const char* file, int line);
#define TALVO_CHECK(file, expr) ((expr) ? (void)0 : assert_fail(#expr, file, __LINE__))

// The invariant checker: recomputes the bitboards, rotated occupancies,
// counts and material, king squares and key from `board`, `side` and row p,
// and names every field that disagrees ("" when the position is consistent).
// The text lives in one buffer that the next call overwrites.
const char* position_error(int p);
// Reports the position_error of row p as a failed check (file, line), if any.
void check_position(int p, const char* file, int line);
// Builds configured with TALVO_CHECK_POSITION run the checker after every
// make, unmake and position load; elsewhere it costs nothing.
#ifdef TALVO_CHECK_POSITION
#define TALVO_CHECK_POSITION_ROW(file, p) check_position(p, file, __LINE__)
#else
#define TALVO_CHECK_POSITION_ROW(file, p) ((void)0)
#endif

// ---------------------------------------------------------------- constant tables
namespace tables_detail {
constexpr u64 bit(int s) { return u64{1} << s; }
constexpr bool on_board(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }
constexpr u64 leaper(int s, const int (&df)[8], const int (&dr)[8]) {
  u64 b = 0;
  for (int i = 0; i < 8; ++i) {
    int f = (s & 7) + df[i], r = (s >> 3) + dr[i];
    if (on_board(f, r)) b |= bit(8 * r + f);
  }
  return b;
}
constexpr int knight_df[8] = {1, 2, 2, 1, -1, -2, -2, -1};
constexpr int knight_dr[8] = {2, 1, -1, -2, -2, -1, 1, 2};
constexpr int king_df[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int king_dr[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int diag_run_start[15] = {0, 1, 3, 6, 10, 15, 21, 28, 36, 43, 49, 54, 58, 61, 63};
// serial number of a square in the three rotated layouts
constexpr int file_bit(int s) { return 8 * (s & 7) + (7 - (s >> 3)); }
constexpr int diag7_bit(int s) {
  int f = s & 7, r = s >> 3, d = f + r;
  return diag_run_start[d] + (d <= 7 ? f : 7 - r);
}
constexpr int diag9_bit(int s) {
  int f = s & 7, r = s >> 3;
  return diag_run_start[7 - (f - r)] + (f < r ? f : r);
}
template <class T, class F>
constexpr std::array<T, 64> make64(F fn) {
  std::array<T, 64> a{};
  for (int s = 0; s < 64; ++s) a[s] = fn(s);
  return a;
}
template <int (*Bit)(int)>
constexpr std::array<std::uint8_t, 64> make_unrot() {
  std::array<std::uint8_t, 64> a{};
  for (int s = 0; s < 64; ++s) a[Bit(s)] = static_cast<std::uint8_t>(s);
  return a;
}
}  // namespace tables_detail

inline constexpr auto square_bit = tables_detail::make64<u64>([](int s) { return u64{1} << s; });
inline constexpr auto clear_bit = tables_detail::make64<u64>([](int s) { return ~(u64{1} << s); });
inline constexpr auto knight_attacks = tables_detail::make64<u64>(
    [](int s) { return tables_detail::leaper(s, tables_detail::knight_df, tables_detail::knight_dr); });
inline constexpr auto king_attacks = tables_detail::make64<u64>(
    [](int s) { return tables_detail::leaper(s, tables_detail::king_df, tables_detail::king_dr); });
inline constexpr auto w_pawn_attacks = tables_detail::make64<u64>([](int s) {
  u64 b = 0;
  if (s >= 56) return b;
  if (s & 7) b |= u64{1} << (s + 7);
  if ((s & 7) != 7) b |= u64{1} << (s + 9);
  return b;
});
inline constexpr auto b_pawn_attacks = tables_detail::make64<u64>([](int s) {
  u64 b = 0;
  if (s < 8) return b;
  if (s & 7) b |= u64{1} << (s - 9);
  if ((s & 7) != 7) b |= u64{1} << (s - 7);
  return b;
});
inline constexpr auto queen_rays = tables_detail::make64<u64>([](int s) {
  u64 b = 0;
  int f = s & 7, r = s >> 3;
  for (int t = 0; t < 64; ++t) {
    int tf = t & 7, tr = t >> 3;
    if (t != s && (tf == f || tr == r || tf - tr == f - r || tf + tr == f + r)) b |= u64{1} << t;
  }
  return b;
});
// The diagonal and orthogonal halves of queen_rays: a slider can only attack
// along a line it stands on, which lets attack tests skip the lookups.
inline constexpr auto bishop_rays = tables_detail::make64<u64>([](int s) {
  u64 b = 0;
  for (int t = 0; t < 64; ++t)
    if (t != s && ((t & 7) - (t >> 3) == (s & 7) - (s >> 3) || (t & 7) + (t >> 3) == (s & 7) + (s >> 3)))
      b |= u64{1} << t;
  return b;
});
inline constexpr auto rook_rays = tables_detail::make64<u64>([](int s) {
  u64 b = 0;
  for (int t = 0; t < 64; ++t)
    if (t != s && ((t & 7) == (s & 7) || (t >> 3) == (s >> 3))) b |= u64{1} << t;
  return b;
});
static_assert((bishop_rays[27] | rook_rays[27]) == queen_rays[27] && (bishop_rays[0] & rook_rays[0]) == 0);
inline constexpr auto file_rot = tables_detail::make64<u64>([](int s) { return u64{1} << tables_detail::file_bit(s); });
inline constexpr auto diag7_rot =
    tables_detail::make64<u64>([](int s) { return u64{1} << tables_detail::diag7_bit(s); });
inline constexpr auto diag9_rot =
    tables_detail::make64<u64>([](int s) { return u64{1} << tables_detail::diag9_bit(s); });
inline constexpr auto diag7_shift = tables_detail::make64<std::uint8_t>(
    [](int s) { return static_cast<std::uint8_t>(tables_detail::diag_run_start[(s & 7) + (s >> 3)]); });
inline constexpr auto diag9_shift = tables_detail::make64<std::uint8_t>(
    [](int s) { return static_cast<std::uint8_t>(tables_detail::diag_run_start[7 - ((s & 7) - (s >> 3))]); });
inline constexpr auto file_unrot = tables_detail::make_unrot<tables_detail::file_bit>();
inline constexpr auto diag7_unrot = tables_detail::make_unrot<tables_detail::diag7_bit>();
inline constexpr auto diag9_unrot = tables_detail::make_unrot<tables_detail::diag9_bit>();
inline constexpr auto run_start = [] {
  std::array<std::uint8_t, 64> a{};
  for (int d = 0; d < 15; ++d) {
    int len = d <= 7 ? d + 1 : 15 - d;
    for (int i = 0; i < len; ++i)
      a[tables_detail::diag_run_start[d] + i] = static_cast<std::uint8_t>(tables_detail::diag_run_start[d]);
  }
  return a;
}();
inline constexpr int piece_value[16] = {0, 100, 0, 300, 0, 300, 500, 900, 0, 100, 0, 300, 0, 300, 500, 900};
inline constexpr auto rank_mask = [] {
  std::array<u64, 8> a{};
  for (int r = 0; r < 8; ++r) a[r] = u64{0xFF} << (8 * r);
  return a;
}();
inline constexpr auto file_mask = [] {
  std::array<u64, 8> a{};
  for (int f = 0; f < 8; ++f) a[f] = u64{0x0101010101010101} << f;
  return a;
}();

static_assert(diag7_rot[0] == 1 && diag7_rot[8] == 2 && diag7_rot[1] == 4 && diag7_rot[7] == u64{1} << 35);
static_assert(diag9_rot[7] == 1 && diag9_rot[6] == 2 && diag9_rot[15] == 4 && diag9_rot[0] == u64{1} << 28);
static_assert(diag9_rot[63] == u64{1} << 35 && diag9_rot[56] == u64{1} << 63 && diag7_rot[63] == u64{1} << 63);
static_assert(diag7_shift[7] == 28 && diag9_shift[1] == 21 && diag9_shift[7] == 0);

// ---------------------------------------------------------------- computed tables
// Allocated once at the very start of start-up (alloc_tables), filled after the
// hash-size line (build_tables), released at exit (free_tables).
extern int (*direction)[64];
extern u64 (*between)[64];
extern u64 (*rank_attacks)[128];
extern u64 (*file_attacks)[128];
extern u64 (*diag7_attacks)[128];
extern u64 (*diag9_attacks)[128];
void alloc_tables();
void build_tables();
void free_tables();

// The squares a slider on s reaches along one line: the line's occupancy is
// shifted down to its own 7-bit pattern and looked up. `occ` is the normal
// occupancy for the rank, the rotated one of the same line otherwise.
inline u64 rank_reach(int s, u64 occ) { return rank_attacks[s][(occ >> (s & 56)) & 127]; }
inline u64 file_reach(int s, u64 rotated) { return file_attacks[s][(rotated >> ((s & 7) * 8)) & 127]; }
inline u64 diag7_reach(int s, u64 rotated) { return diag7_attacks[s][(rotated >> diag7_shift[s]) & 127]; }
inline u64 diag9_reach(int s, u64 rotated) { return diag9_attacks[s][(rotated >> diag9_shift[s]) & 127]; }

// Squares a bishop (diag) or a rook (orth) on s reaches with the occupancy
// as it stands: one shift, one mask and one read per line.
inline u64 diag_attacks(int s) { return diag7_reach(s, occ_diag7) | diag9_reach(s, occ_diag9); }
inline u64 orth_attacks(int s) { return rank_reach(s, w_men | b_men) | file_reach(s, occ_file); }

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
// Coordinate text of a move: origin, destination and, for a promotion, the
// letter of the new piece ("e2e4", "e7e8q"; castling as the king's move). The
// text lives in one buffer that every call overwrites.
inline const char* move_to_text(Move move) {
  static char text[6];
  const int from = move_from(move), to = move_to(move);
  text[0] = static_cast<char>('a' + (from & 7));
  text[1] = static_cast<char>('1' + (from >> 3));
  text[2] = static_cast<char>('a' + (to & 7));
  text[3] = static_cast<char>('1' + (to >> 3));
  text[4] = promo_letter[move_promo(move)];
  text[5] = 0;
  return text;
}

// ---------------------------------------------------------------- make / unmake
void put_piece(int c1, int b1);
void remove_piece(int c1, int b2);
void move_piece(int c1, int b1, int b2);
void make_move(Move move, int p);
void unmake_move(Move move, int p);

// ---------------------------------------------------------------- FEN and display
// The letter of each piece code as FEN and the board drawing write it (upper
// case white, lower case black); a space for the codes no man has.
inline constexpr char piece_letter[17] = " PKN BRQ pkn brq";
extern char fen_error[64];
extern const char* const start_fen;
// Reads a position text, checks that it can arise in a game and builds every
// field of the position from scratch, with a one-entry game record. A text it
// cannot accept leaves its failure text in fen_error and the starting
// position in its place; the position is never half-built.
bool set_position(const char* text);
// The game position (row 0) as a position text, in the form set_position
// reads. The text lives in one buffer that every call overwrites.
const char* position_fen();
bool validate_material();
void print_board(bool flipped);
