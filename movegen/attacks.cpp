// Attack and pin queries. Everything is a table lookup through the rotated
// occupancies: one shift, one mask and one read per line, no ray walking.
#include "movegen/movegen.h"

u64 pin_ray[64];

namespace {
// One-entry cache: the capture and quiet stages of one node ask for the same
// pins, and the key identifies the position.
u64 pin_key = 0;
u64 pin_set = 0;
}  // namespace

int attacked(int s, int by) {
  const int c = by ? BLACK : WHITE;
  const u64 men = bitboard[c];
  if ((c ? w_pawn_attacks[s] : b_pawn_attacks[s]) & bitboard[c + PAWN]) return 1;
  if (knight_attacks[s] & bitboard[c + KNIGHT]) return 1;
  if (diag_attacks(s) & diag_sliders & men) return 1;
  if (orth_attacks(s) & orth_sliders & men) return 1;
  return (king_attacks[s] & bitboard[c + KING]) != 0;
}

u64 find_pins() {
  if (hash_key == pin_key) return pin_set;
  pin_key = hash_key;
  pin_set = 0;
  const int k = side ? b_king_sq : w_king_sq;
  const u64 own = bitboard[side], enemy = bitboard[side ^ 8];
  u64 candidates = own & (diag_attacks(k) | orth_attacks(k));
  const u64 occ = w_men | b_men;
  for (; candidates; candidates &= candidates - 1) {
    const int c = __builtin_ctzll(candidates);
    u64 h;
    switch (direction[k][c]) {
      case 1:
      case -1:
        h = rank_attacks[c][(occ >> (c & 56)) & 127] & orth_sliders;
        break;
      case 8:
      case -8:
        h = file_attacks[c][(occ_file >> ((c & 7) * 8)) & 127] & orth_sliders;
        break;
      case 7:
      case -7:
        h = diag7_attacks[c][(occ_diag7 >> diag7_shift[c]) & 127] & diag_sliders;
        break;
      default:
        h = diag9_attacks[c][(occ_diag9 >> diag9_shift[c]) & 127] & diag_sliders;
        break;
    }
    h &= enemy;
    if (h) {
      pin_set |= square_bit[c];
      pin_ray[c] = h | between[k][__builtin_ctzll(h)];
    }
  }
  return pin_set;
}

// Keyed on the present key, so the next query recomputes even when the board
// was edited without touching hash_key.
void reset_pin_cache() {
  pin_key = ~hash_key;
  pin_set = 0;
}
