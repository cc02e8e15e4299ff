// The pin finder. Everything is a table lookup through the rotated
// occupancies: one shift, one mask and one read per line, no ray walking.
#include "movegen/movegen.h"

TALVO_PER_THREAD u64 pin_ray[64];

namespace {
// One-entry cache: the capture and quiet stages of one node ask for the same
// pins, and the key identifies the position.
TALVO_PER_THREAD u64 pin_key = 0;
TALVO_PER_THREAD u64 pin_set = 0;
}  // namespace

// Only lines out of the king that hold an enemy slider of their kind can
// carry a pin, so the other lines are not looked at. On each such line the
// own man nearest the king is pinned when the line lookup from it, taken
// with the present occupancy, reaches that slider.
u64 find_pins() {
  if (hash_key == pin_key) return pin_set;
  pin_key = hash_key;
  const int k = side ? b_king_sq : w_king_sq;
  const u64 own = bitboard[side], enemy = bitboard[side ^ 8];
  const u64 occ = w_men | b_men;
  const u64 orth = orth_sliders & enemy, diag = diag_sliders & enemy;
  u64 result = 0;
  auto line = [&](const u64(*table)[128], u64 word, int shift_k, int (*shift)(int), u64 snipers) {
    if (!(table[k][0] & snipers)) return;
    for (u64 c_set = table[k][(word >> shift_k) & 127] & own; c_set; c_set &= c_set - 1) {
      const int c = lsb(c_set);
      const u64 h = table[c][(word >> shift(c)) & 127] & snipers;
      if (h) {
        result |= square_bit[c];
        pin_ray[c] = h | between[k][lsb(h)];
      }
    }
  };
  line(
      rank_attacks, occ, k & 56, [](int c) { return c & 56; }, orth);
  line(
      file_attacks, occ_file, (k & 7) * 8, [](int c) { return (c & 7) * 8; }, orth);
  line(
      diag7_attacks, occ_diag7, diag7_shift[k], [](int c) { return static_cast<int>(diag7_shift[c]); }, diag);
  line(
      diag9_attacks, occ_diag9, diag9_shift[k], [](int c) { return static_cast<int>(diag9_shift[c]); }, diag);
  pin_set = result;
  return result;
}

// Keyed on the present key, so the next query recomputes even when the board
// was edited without touching hash_key.
void reset_pin_cache() {
  pin_key = ~hash_key;
  pin_set = 0;
}
