// Transposition table: buckets of two 16-byte entries, indexed by the low
// 32 bits of the position key. The data word packs bound (bits 0-1), the
// score biased by 65536 (bits 3-19), depth (20-31), move (32-59) and an age
// bit (60). The first slot of a bucket holds the preferred entry: a new
// result goes there unless it holds another position stored in this search
// at greater depth, and whatever it displaces drops to the second slot.
// Mate scores are stored as distances from the storing node, so that the
// same entry reads correctly when met again at another ply.
//
// Threads probe and store without locks. An entry keeps its key xored with
// its data, so that an entry torn by two writers at once (one's key, the
// other's data) no longer matches the key of either position, and is read as
// a miss; each word is read and written whole (relaxed atomics, which are
// plain moves on x86-64). A move read from the table is only an ordering
// hint, matched against the moves generated at the node. Whatever changes
// the table's size, epochs or stamps parks the helpers first, so that no
// helper still finishing the last search meets it.
//
// Aging and clearing are owed rather than done, so that neither costs a
// search a pass over a table of gigabytes: each only advances `epoch` (a
// clear also records it as `clear_epoch`). Every 64-byte line of four
// entries (two buckets) carries the epoch it was last brought up to date
// at, and the first probe or store that reaches a line pays what it owes:
// zeroing if the line predates the last clear, then the age bit if an age
// followed. Every entry therefore reads exactly as if each pass had run in
// full when it was asked for.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/platform.h"
#include "search/search.h"

namespace {
// An entry as the table holds it.
struct TTEntry {
  u64 lock;  // the full position key xor data; 0 in an empty entry
  u64 data;
};
static_assert(sizeof(TTEntry) == 16);

// An entry as read: the key and data it holds, each word read whole.
struct TTWords {
  u64 key;
  u64 data;
};

// The compilers' atomic builtins: std::atomic_ref is not in every standard
// library the engine is built with.
inline u64 load_word(const u64& word) { return __atomic_load_n(&word, __ATOMIC_RELAXED); }
inline void store_word(u64& word, u64 value) { __atomic_store_n(&word, value, __ATOMIC_RELAXED); }
inline TTWords load_entry(TTEntry& e) {
  const u64 data = load_word(e.data);
  return {load_word(e.lock) ^ data, data};
}
inline void store_entry(TTEntry& e, TTWords w) {
  store_word(e.lock, w.key ^ w.data);
  store_word(e.data, w.data);
}

using Stamp = std::uint16_t;
constexpr u32 LINE_ENTRIES = 4;

TTEntry* tt_entries;
u32 entry_count;
u32 index_mask;
Stamp* line_stamps;  // entry_count / LINE_ENTRIES of them
Stamp epoch;
Stamp clear_epoch;

// A table set aside with what the search learnt alongside it, while another
// job (the bench) searches on a table of its own.
struct SetAside {
  TTEntry* entries;
  u32 entry_count;
  u32 index_mask;
  Stamp* line_stamps;
  Stamp epoch;
  Stamp clear_epoch;
  u32 history[2][4096];
};
SetAside set_aside;

// Used when no table could be allocated: every position shares it. It is
// never cleared or aged, so its line stays current at epoch 0.
TTEntry builtin_bucket[2];
Stamp builtin_stamp;

// The data word, field by field.
constexpr u64 BOUND_MASK = 3;
constexpr int SCORE_SHIFT = 3;
constexpr u64 SCORE_MASK = 0x1FFFF;
constexpr int SCORE_BIAS = 65536;  // keeps the stored score non-negative
constexpr int DEPTH_SHIFT = 20;
constexpr u64 DEPTH_MASK = 0xFFF;
constexpr int MOVE_SHIFT = 32;
constexpr u64 MOVE_MASK = 0x0FFFFFFF;  // the Move's low 28 bits: all it uses
constexpr u64 MOVE_BITS = MOVE_MASK << MOVE_SHIFT;
constexpr u64 OLD_BIT = u64{1} << 60;
static_assert(((SCORE_MASK << SCORE_SHIFT) & (DEPTH_MASK << DEPTH_SHIFT)) == 0);
static_assert(((DEPTH_MASK << DEPTH_SHIFT) & MOVE_BITS) == 0);
static_assert((MOVE_BITS & OLD_BIT) == 0 && (BOUND_MASK & (SCORE_MASK << SCORE_SHIFT)) == 0);

// 4096 MB would be 2^32 bytes; larger requests are taken as the largest
// size the sizing handles (a 2048 MB table).
constexpr int MAX_MEGABYTES = 4095;
// The smallest table allocated (2 MB); below it, the built-in bucket.
constexpr u64 MIN_ENTRIES = 131072;
// An absurd "sd" must not spill out of the depth field into the move.
constexpr int MAX_DEPTH_FIELD = static_cast<int>(DEPTH_MASK);

// The entries and their stamps share one block.
u64 block_bytes(u64 count) { return count * sizeof(TTEntry) + count / LINE_ENTRIES * sizeof(Stamp); }

int stored_depth(u64 data) { return static_cast<int>((data >> DEPTH_SHIFT) & DEPTH_MASK); }

// A line's stamp, read and written whole by every thread.
inline Stamp load_stamp(u32 line) { return __atomic_load_n(&line_stamps[line], __ATOMIC_RELAXED); }

// An entry of a line stamped `stamp` as it reads after what the line owes.
TTWords current(TTWords e, Stamp stamp) {
  if (stamp < clear_epoch) e = {};
  if (std::max(stamp, clear_epoch) < epoch) e.data |= OLD_BIT;
  return e;
}

// Out of line: the probes of a long search almost never need it. Two
// threads may bring the same line up to date at once; at worst an entry
// stored in between is lost, and one torn by it reads as a miss.
[[gnu::noinline]] void catch_up(u32 line) {
  TTEntry* e = tt_entries + line * LINE_ENTRIES;
  const Stamp stamp = load_stamp(line);
  if (stamp < clear_epoch) {
    // Owed a clear (every line after a new game): the old entries are not
    // read at all.
    const TTWords empty = current({}, stamp);
    for (u32 j = 0; j < LINE_ENTRIES; ++j) store_entry(e[j], empty);
  } else {
    for (u32 j = 0; j < LINE_ENTRIES; ++j) store_entry(e[j], current(load_entry(e[j]), stamp));
  }
  __atomic_store_n(&line_stamps[line], epoch, __ATOMIC_RELAXED);
}

u32 bucket_index(u64 key) { return static_cast<u32>(key) & index_mask; }

// The bucket of the current position, brought up to date.
inline TTEntry* bucket() {
  const u32 i = bucket_index(hash_key);
  if (load_stamp(i / LINE_ENTRIES) != epoch) [[unlikely]]
    catch_up(i / LINE_ENTRIES);
  return tt_entries + i;
}

// Only how a line's stamp compares with the two epochs matters. When the
// counter runs out, the stamps are mapped onto 0 (owes a clear) and 1, just
// before an advance: after it, every line still owes what it owed, since
// the age or clear that caused the advance is owed by all lines alike. This
// is a pass over the stamps alone, once in 65535 searches and loads.
void renumber_stamps() {
  for (u32 line = 0; line < entry_count / LINE_ENTRIES; ++line)
    line_stamps[line] = line_stamps[line] < clear_epoch ? 0 : 1;
  clear_epoch = epoch = 1;
}

void advance_epoch() {
  if (epoch == std::numeric_limits<Stamp>::max()) renumber_stamps();
  ++epoch;
}

void decode(u64 data, int ply, TTHit& hit) {
  hit.move = static_cast<Move>((data >> MOVE_SHIFT) & MOVE_MASK);
  hit.bound = static_cast<int>(data & BOUND_MASK);
  hit.depth = stored_depth(data);
  int score = static_cast<int>((data >> SCORE_SHIFT) & SCORE_MASK) - SCORE_BIAS;
  if (score > MATE_BOUND)
    score -= ply;
  else if (score < -MATE_BOUND)
    score += ply;
  hit.score = score;
}
}  // namespace

void clear_killers() {
  for (SearchPly& sp : search_stack) sp.killer1 = sp.killer2 = 0;
}

int tt_init(int megabytes) {
  park_helpers();
  // A negative size is no table: as a count of entries it would wrap to one
  // no power of two exceeds.
  const int n = std::clamp(megabytes, 0, MAX_MEGABYTES);
  // The smallest power of two above n * 32768 entries is the largest number
  // of 16-byte entries that fits in n megabytes.
  u64 count = 65536;
  while (count <= static_cast<u64>(n) * 32768) count <<= 1;
  if (n >= 2 && count == entry_count) {
    // The same size again (a GUI resending its options): a fresh table is
    // an empty one, which the clear owes every line at no cost, and the
    // memory already faulted in is kept.
    clear_tables();
    return static_cast<int>(count * sizeof(TTEntry) >> 20);
  }
  // The old table goes back first, so that a resize never holds both.
  tt_free();
  // Halving until the block can be had.
  for (; n >= 2 && count >= MIN_ENTRIES; count >>= 1) {
    void* p = alloc_large(block_bytes(count));
    if (!p) continue;
    // The entries need no zeroing here: the clear below leaves every line
    // owing one. The stamps start at 0, before that clear.
    tt_entries = static_cast<TTEntry*>(p);
    line_stamps = reinterpret_cast<Stamp*>(tt_entries + count);
    std::memset(line_stamps, 0, count / LINE_ENTRIES * sizeof(Stamp));
    entry_count = static_cast<u32>(count);
    index_mask = static_cast<u32>(count - 1) & ~u32{1};
    clear_tables();
    return static_cast<int>(count * sizeof(TTEntry) >> 20);
  }
  tt_entries = builtin_bucket;
  line_stamps = &builtin_stamp;
  clear_tables();
  return 0;
}

void tt_free() {
  park_helpers();
  if (tt_entries && tt_entries != builtin_bucket) free_large(tt_entries, block_bytes(entry_count));
  tt_entries = nullptr;
  line_stamps = nullptr;
  entry_count = 0;
  index_mask = 0;
  epoch = clear_epoch = 0;
}

void tt_set_aside() {
  park_helpers();
  set_aside = {tt_entries, entry_count, index_mask, line_stamps, epoch, clear_epoch, {}};
  std::memcpy(set_aside.history, history, sizeof history);
  tt_entries = nullptr;  // kept, not freed
  tt_free();
}

void tt_restore() {
  tt_free();
  tt_entries = set_aside.entries;
  entry_count = set_aside.entry_count;
  index_mask = set_aside.index_mask;
  line_stamps = set_aside.line_stamps;
  epoch = set_aside.epoch;
  clear_epoch = set_aside.clear_epoch;
  std::memcpy(history, set_aside.history, sizeof history);
  set_aside = {};
}

unsigned table_clears;

void clear_tables() {
  park_helpers();
  ++table_clears;
  if (entry_count) {
    advance_epoch();
    clear_epoch = epoch;
  }
  std::memset(history, 0, sizeof history);
  clear_killers();
}

void tt_age() {
  park_helpers();
  if (entry_count) advance_epoch();
}

bool tt_probe(int ply, TTHit& hit) {
  TTEntry* e = bucket();
  TTWords w = load_entry(*e);
  if (w.key != hash_key) {
    w = load_entry(*++e);
    if (w.key != hash_key) return false;
  }
  // Found by this search: no longer old.
  if (w.data & OLD_BIT) {
    w.data &= ~OLD_BIT;
    store_entry(*e, w);
  }
  decode(w.data, ply, hit);
  return true;
}

void tt_store(int ply, int depth, int bound, int score, Move move) {
  if (score > MATE_BOUND)
    score += ply;
  else if (score < -MATE_BOUND)
    score -= ply;
  TTEntry* a = bucket();
  TTEntry* b = a + 1;
  const TTWords first = load_entry(*a);
  TTEntry* slot;
  u64 move_bits = static_cast<u64>(move & MOVE_MASK) << MOVE_SHIFT;
  if (first.key == hash_key) {
    slot = a;
    if (!move) move_bits = first.data & MOVE_BITS;
  } else if ((first.data & OLD_BIT) || depth >= stored_depth(first.data)) {
    if (!move) {
      const TTWords second = load_entry(*b);
      if (second.key == hash_key) move_bits = second.data & MOVE_BITS;
    }
    store_entry(*b, first);
    slot = a;
  } else {
    slot = b;
  }
  const u64 data = static_cast<u64>(bound) | (static_cast<u64>(score + SCORE_BIAS) << SCORE_SHIFT) |
                   (static_cast<u64>(std::clamp(depth, 0, MAX_DEPTH_FIELD)) << DEPTH_SHIFT) | move_bits;
  store_entry(*slot, {hash_key, data});
}

void tt_prefetch(u64 key) {
  const u32 i = bucket_index(key);
  __builtin_prefetch(tt_entries + i);
  __builtin_prefetch(line_stamps + i / LINE_ENTRIES);
}

u32 tt_entry_count() { return entry_count; }

TTSlot tt_slot(u64 key, int slot) {
  const u32 i = bucket_index(key);
  const TTWords e = current(load_entry(tt_entries[i + slot]), load_stamp(i / LINE_ENTRIES));
  TTSlot s{e.key, {}, (e.data & OLD_BIT) != 0};
  decode(e.data, 0, s.hit);
  return s;
}

int tt_hashfull() {
  const u32 sampled = entry_count ? std::min<u32>(entry_count, 1000) : 2;
  int used = 0;
  for (u32 i = 0; i < sampled; ++i) {
    const TTWords e = current(load_entry(tt_entries[i]), load_stamp(i / LINE_ENTRIES));
    if (e.key && !(e.data & OLD_BIT)) ++used;
  }
  return static_cast<int>(used * 1000 / sampled);
}
