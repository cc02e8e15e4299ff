// Line input that can be polled during a search, on top of each platform's
// raw reads: the bytes read ahead stay here until read_line hands them out,
// so a poll that finds half a line loses nothing.
#include "platform/platform.h"
#include "raw_input.h"

namespace {

// Bytes read from standard input but not yet handed out as lines.
std::string pending;
bool input_ended = false;

bool has_whole_line() { return input_ended || pending.find('\n') != std::string::npos; }

// One read of whatever is there; blocks only when `wait` is set.
void fill(bool wait) {
  if (input_ended || (!wait && !input_ready())) return;
  char chunk[4096];
  const long n = read_input(chunk, sizeof chunk);
  if (n <= 0)
    input_ended = true;
  else
    pending.append(chunk, static_cast<std::size_t>(n));
}

}  // namespace

bool input_waiting() {
  if (has_whole_line()) return true;
  fill(false);
  return has_whole_line();
}

ReadResult read_line(std::string& line, std::size_t limit) {
  line.clear();
  bool too_long = false;
  for (;;) {
    const std::size_t end = pending.find('\n');
    if (end != std::string::npos) {
      if (!too_long) line.assign(pending, 0, end);
      pending.erase(0, end + 1);
      break;
    }
    if (input_ended) {
      if (pending.empty() && !too_long) return READ_END;
      if (!too_long) line.swap(pending);
      pending.clear();
      break;
    }
    // No line end yet: a runaway line is dropped as it arrives, so that it
    // cannot grow the buffer without bound.
    if (pending.size() > limit + 1) {
      too_long = true;
      pending.clear();
    }
    fill(true);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (too_long || line.size() > limit) {
    line.clear();
    return READ_LONG_LINE;
  }
  return READ_LINE;
}
