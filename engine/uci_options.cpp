// talvo-uci's options: one table, one row per option with its name, type,
// default, range and what puts a new value in force. The "uci" reply,
// "setoption" and the reset to a fresh start all read it, so that a default
// or a range is written once.
//
// Values live in `values`, indexed like the table; most options are read
// where they are used (the "go" reader, the book) and need no action of
// their own. Names are matched without regard to case, as GUIs differ in how
// they write them.
#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "internal.h"
#include "search/search.h"

namespace {

constexpr int HASH_MAX_MB = 2048;

enum OptionType { SPIN, CHECK, BUTTON };

struct OptionRow {
  const char* name;
  OptionType type;
  int default_value;
  int min, max;  // a spin's range; a check's is 0 to 1
  // Puts the value just stored in force (a button runs it); null when the
  // value is only read where it is used.
  void (*apply)(int value);
};

void apply_hash(int megabytes);
void apply_threads(int count);
void apply_clear_hash(int) { clear_tables(); }
void apply_chess960(int on) { use_chess960(on != 0); }

constexpr int OVERHEAD_DEFAULT_MS = 30;
constexpr int OVERHEAD_MAX_MS = 5000;
// Threads beyond the processors the system reports are taken as that many.
constexpr int THREADS_MAX = 256;

constexpr OptionRow options[] = {
    {"Hash", SPIN, DEFAULT_HASH_MB, MIN_HASH_MB, HASH_MAX_MB, apply_hash},
    {"Threads", SPIN, 1, 1, THREADS_MAX, apply_threads},
    {"Clear Hash", BUTTON, 0, 0, 0, apply_clear_hash},
    {"OwnBook", CHECK, 1, 0, 1, nullptr},
    // It only tells the GUI that it may send "go ponder": checked, not used.
    {"Ponder", CHECK, 0, 0, 1, nullptr},
    {"Move Overhead", SPIN, OVERHEAD_DEFAULT_MS, 0, OVERHEAD_MAX_MS, nullptr},
    {"MultiPV", SPIN, 1, 1, MAX_LINES, nullptr},
    {"UCI_LimitStrength", CHECK, 0, 0, 1, nullptr},
    {"UCI_Elo", SPIN, LEVEL_ELO_MAX, LEVEL_ELO_MIN, LEVEL_ELO_MAX, nullptr},
    {"UCI_Chess960", CHECK, 0, 0, 1, apply_chess960},
    // GUIs send it when the user analyses: the book then stays silent.
    {"UCI_AnalyseMode", CHECK, 0, 0, 1, nullptr},
    // Win, draw and loss chances with every score, from the model in uci.cpp.
    {"UCI_ShowWDL", CHECK, 0, 0, 1, nullptr},
};
static_assert(std::size(options) == OPTION_COUNT, "one row per option");

// The values in force, the defaults from the first line read on.
std::array<int, OPTION_COUNT> values = [] {
  std::array<int, OPTION_COUNT> defaults{};
  for (int i = 0; i < OPTION_COUNT; ++i) defaults[i] = options[i].default_value;
  return defaults;
}();

// A fresh table, rounded down to a power of two as at start-up; the size
// obtained is reported.
void apply_hash(int megabytes) {
  values[OPTION_HASH] = tt_init(megabytes);
  uci_send("info string hash %d mb", values[OPTION_HASH]);
}

// The helpers are started or ended at once, between searches, so that a
// search finds them parked and ready. More threads than processors would
// only take turns on them: the count is capped there, and said so.
void apply_threads(int count) {
  set_workers(std::min(count, max_threads()) - 1);
  values[OPTION_THREADS] = worker_count() + 1;
  if (values[OPTION_THREADS] < count)
    uci_send("info string threads %d, the most this program runs here", values[OPTION_THREADS]);
}

// The row named `name` (already lower case); OPTION_COUNT when none is.
int find_option(const std::string& name) {
  for (int i = 0; i < OPTION_COUNT; ++i)
    if (lower(options[i].name) == name) return i;
  return OPTION_COUNT;
}

}  // namespace

int option_value(UciOption option) { return values[option]; }
int option_default(UciOption option) { return options[option].default_value; }

void send_options() {
  for (const OptionRow& o : options) {
    if (o.type == SPIN)
      uci_send("option name %s type spin default %d min %d max %d", o.name, o.default_value, o.min, o.max);
    else if (o.type == CHECK)
      uci_send("option name %s type check default %s", o.name, o.default_value ? "true" : "false");
    else
      uci_send("option name %s type button", o.name);
  }
}

void set_option(const std::vector<std::string>& words) {
  std::string name, value;
  std::string* part = nullptr;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string word = lower(words[i]);
    if (word == "name" && part != &value) {
      part = &name;
    } else if (word == "value" && part == &name) {
      part = &value;
    } else if (part) {
      if (!part->empty()) *part += ' ';
      *part += part == &name ? word : words[i];
    }
  }
  const int i = find_option(name);
  if (i == OPTION_COUNT) {
    uci_send("info string unknown option %s", printable(name).c_str());
    return;
  }
  const OptionRow& o = options[i];
  // A slip in the GUI's settings must not change what the user chose: only
  // a whole number in range, or true or false, replaces the value.
  if (o.type == CHECK) {
    const std::string v = lower(value);
    if (v != "true" && v != "false") {
      uci_send("info string %s takes true or false, not \"%s\"; it stays %s", o.name, printable(value).c_str(),
               values[i] ? "true" : "false");
      return;
    }
    values[i] = v == "true";
  } else if (o.type == SPIN) {
    const long long number = to_number(value);
    if (!is_number(value) || number < o.min || number > o.max) {
      uci_send("info string %s takes a number from %d to %d, not \"%s\"; it stays %d", o.name, o.min, o.max,
               printable(value).c_str(), values[i]);
      return;
    }
    values[i] = static_cast<int>(number);
  }
  if (o.apply) o.apply(values[i]);
}

void reset_options() {
  for (int i = 0; i < OPTION_COUNT; ++i) values[i] = options[i].default_value;
}
