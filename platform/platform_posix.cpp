// POSIX side of the platform layer: the monotonic clock and standard input
// read straight from file descriptor 0, with poll() to look for input without
// blocking.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/platform.h"

namespace {

// Bytes read from standard input but not yet handed out as lines.
std::string pending;
bool input_ended = false;

bool has_whole_line() { return input_ended || pending.find('\n') != std::string::npos; }

// One read() of whatever is there; blocks only when `wait` is set.
void fill(bool wait) {
  if (input_ended) return;
  if (!wait) {
    pollfd fd{0, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0) return;
  }
  char chunk[4096];
  ssize_t n;
  do {
    n = read(0, chunk, sizeof chunk);
  } while (n < 0 && errno == EINTR);
  if (n <= 0)
    input_ended = true;
  else
    pending.append(chunk, static_cast<std::size_t>(n));
}

}  // namespace

std::int32_t tick_ms() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
  // Keep the low 32 bits: the counter wraps like a platform tick counter.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

void init_io() {}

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
