// Playing levels for people: what UCI_LimitStrength and UCI_Elo ask for.
//
// A level is a smaller search, not a strong one that blunders at random. Its
// node budget shrinks step by step down the scale, so a low level looks
// fewer plies ahead and misses the tactics a person can find against it; the
// lowest levels stop at a depth as well. Lower levels also search the best
// LEVEL_LINES root moves, each scored exactly, and now and then prefer one
// that is only a little worse than the best: a move `loss` centipawns behind
// the best is chosen with a weight of exp(-loss / spread), and never when it
// loses more than LEVEL_REACH spreads, where the spread grows as the level
// falls. A level never gives away what its own search sees as a clear loss
// (the reach stays below a minor piece), so the material it loses is the
// material its horizon hides.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "internal.h"
#include "search/search.h"

namespace {
// The single-line search's nodes at the measured levels; a level between
// two of them lies on the straight line between their logarithms. Lower
// down a doubling is worth more, as every ply seen finds a tactic the level
// would have missed.
struct LevelNodes {
  int elo;
  double nodes;
};
constexpr LevelNodes LEVEL_NODES[] = {{800, 2000}, {1100, 5000}, {1400, 50000}, {1600, 160000}, {1700, 700000}};
static_assert(LEVEL_NODES[0].elo == LEVEL_ELO_MIN && LEVEL_NODES[std::size(LEVEL_NODES) - 1].elo == LEVEL_ELO_MAX);
// The lowest levels also stop at a depth. Their strength is set by how many
// plies they see, and a node budget cannot hold a search that small: it is
// checked at the clock poll, every 1024 nodes, by when a search of the
// opening has finished its third iteration. Between two of these levels the
// depth lies on the straight line between theirs, and a fraction of a ply is
// the share of the moves searched one ply deeper. Two plies are the fewest
// that see a mate in one; from the last level on, the node budget alone
// sets the depth.
struct LevelDepth {
  int elo;
  double depth;
};
constexpr LevelDepth LEVEL_DEPTHS[] = {{800, 2.85}, {1000, 3}, {1100, 3}};
// Four exact root lines reach a depth on about twice one line's nodes: the
// root moves below them need only prove that they are worse than the fourth.
constexpr double LINES_COST = 2;
// The choice among near moves starts below SPREAD_TOP, with a spread that
// grows by SPREAD_PER_ELO centipawns for each Elo below it, to 100 at the
// lowest level. Above it the levels search one line, which reaches deeper on
// the same nodes.
constexpr int SPREAD_TOP = 1550;
constexpr double SPREAD_PER_ELO = 100.0 / (SPREAD_TOP - LEVEL_ELO_MIN);
constexpr int LEVEL_LINES = 4;
constexpr double LEVEL_REACH = 2.5;

double spread_of(int elo) { return std::max(0, SPREAD_TOP - elo) * SPREAD_PER_ELO; }

// splitmix64: a small generator of its own, so that the levels' choices do
// not touch the book's random numbers.
std::uint64_t level_seed;
double next_unit() {
  if (level_seed == 0) level_seed = static_cast<std::uint64_t>(static_cast<std::uint32_t>(tick_ms())) | 1;
  std::uint64_t z = (level_seed += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) / 9007199254740992.0;
}
}  // namespace

void limit_to_level(SearchLimits& l, int elo) {
  elo = std::clamp(elo, LEVEL_ELO_MIN, LEVEL_ELO_MAX);
  int i = 1;
  while (LEVEL_NODES[i].elo < elo) ++i;
  const LevelNodes &low = LEVEL_NODES[i - 1], &high = LEVEL_NODES[i];
  double nodes =
      low.nodes * std::pow(high.nodes / low.nodes, static_cast<double>(elo - low.elo) / (high.elo - low.elo));
  if (spread_of(elo) > 0) {
    l.lines = std::max(l.lines, LEVEL_LINES);
    nodes *= LINES_COST;
  }
  if (elo < LEVEL_DEPTHS[std::size(LEVEL_DEPTHS) - 1].elo) {
    int j = 1;
    while (LEVEL_DEPTHS[j].elo <= elo) ++j;
    const LevelDepth &below = LEVEL_DEPTHS[j - 1], &above = LEVEL_DEPTHS[j];
    const double depth =
        below.depth + (above.depth - below.depth) * (elo - below.elo) / static_cast<double>(above.elo - below.elo);
    int plies = static_cast<int>(depth);
    if (next_unit() < depth - plies) ++plies;
    l.depth = std::min(l.depth, plies);
  }
  const auto budget = std::max<std::int64_t>(static_cast<std::int64_t>(nodes), 1);
  l.nodes = l.nodes > 0 ? std::min(l.nodes, budget) : budget;
  // The budgets were measured on one thread, and helpers would spend them
  // in a search of another shape.
  l.threads = 1;
}

Move level_move(Move searched, int elo) {
  const double spread = spread_of(std::clamp(elo, LEVEL_ELO_MIN, LEVEL_ELO_MAX));
  if (root_line_count < 2 || spread <= 0) return searched;
  const int best = root_lines[0].score;
  // Mates are played or avoided, never traded for a near move.
  if (best > MATE_BOUND || best < -MATE_BOUND) return searched;
  double weights[MAX_LINES];
  double total = 0;
  for (int k = 0; k < root_line_count; ++k) {
    const double loss = best - root_lines[k].score;
    weights[k] = loss > LEVEL_REACH * spread ? 0 : std::exp(-loss / spread);
    total += weights[k];
  }
  // The best line is the searched move, unless a stop cut the last iteration
  // short after it found a better one.
  double pick = next_unit() * total;
  for (int k = 0; k < root_line_count; ++k) {
    if (pick < weights[k]) return k == 0 ? searched : root_lines[k].pv[0];
    pick -= weights[k];
  }
  return searched;
}
