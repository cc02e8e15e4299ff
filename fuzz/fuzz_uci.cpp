// Feeds arbitrary bytes to talvo-uci's command loop as standard input would
// deliver them: lines split at LF (a CR before it dropped), over-long lines
// refused by the loop. Searches stay short: whenever a search asks whether
// input is waiting, it is, and the search reads the next line of the input
// or, every third time and at the end of the input, a "stop". So the lines a
// GUI sends during a search (isready, stop, quit, anything else) reach the
// search's own reader. Resizing the table and the bench are skipped: their
// cost does not depend on the input; so is a perft deeper than 3 plies,
// whose cost grows with the depth alone, and Threads, whose helpers would
// make a search's course depend on timing, so that a finding could not be
// replayed. After every line the game position must be legal and
// consistent.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"

namespace {

const std::uint8_t* input;
std::size_t input_size, input_at;
bool searching;
int search_reads;

bool skipped(const std::string& line) {
  std::string text;
  for (char c : line) text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t start = text.find_first_not_of(" \t");
  if (start != std::string::npos && text.compare(start, 5, "bench") == 0) return true;
  const std::size_t perft = text.find("perft");
  if (perft != std::string::npos && std::strtol(text.c_str() + perft + 5, nullptr, 10) > 3) return true;
  return (text.find("hash") != std::string::npos || text.find("threads") != std::string::npos) &&
         text.find("value") != std::string::npos;
}

bool fuzz_waiting() {
  searching = true;
  return true;
}

ReadResult fuzz_read(std::string& line, std::size_t limit) {
  line.clear();
  const bool in_search = searching;
  searching = false;
  if (in_search && (++search_reads % 3 == 0 || input_at >= input_size)) {
    line = "stop";
    return READ_LINE;
  }
  if (input_at >= input_size) return READ_END;
  std::size_t end = input_at;
  while (end < input_size && input[end] != '\n') ++end;
  line.assign(reinterpret_cast<const char*>(input) + input_at, end - input_at);
  input_at = end < input_size ? end + 1 : end;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > limit) {
    line.clear();
    return READ_LONG_LINE;
  }
  if (skipped(line)) line.clear();
  return READ_LINE;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_start_engine();
  uci_input = {fuzz_waiting, fuzz_read};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  uci_reset();
  std::srand(1);  // the book's weighted choice
  input = data;
  input_size = size;
  input_at = 0;
  search_reads = 0;
  searching = false;
  for (bool more = true; more;) {
    more = uci_step();
    fuzz_check_position();
  }
  return 0;
}
