// POSIX side of the platform layer: the monotonic clock and standard input
// read straight from file descriptor 0, with poll() to look for input without
// blocking. Lines are assembled in line_input.cpp.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/platform.h"
#include "raw_input.h"

bool input_ready() {
  pollfd fd{0, POLLIN, 0};
  return poll(&fd, 1, 0) > 0;
}

long read_input(char* buffer, std::size_t size) {
  ssize_t n;
  do {
    n = read(0, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

std::int32_t tick_ms() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
  // Keep the low 32 bits: the counter wraps like a platform tick counter.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

void init_io() {}
