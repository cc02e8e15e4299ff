// POSIX side of the platform layer: the monotonic clock, standard input
// read straight from file descriptor 0, with poll() to look for input without
// blocking, and large tables mapped straight from the system. Lines are
// assembled in line_input.cpp, large blocks faulted in by page_touch.cpp.
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>

#include "platform/platform.h"
#include "page_touch.h"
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

namespace {
constexpr std::size_t HUGE_PAGE = std::size_t{2} << 20;

std::size_t mapped_size(std::size_t bytes) { return (bytes + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1); }
}  // namespace

// A mapping of its own rather than the C++ heap: munmap gives all of it
// back at once, where a heap keeps what it was given.
void* alloc_large(std::size_t bytes) {
  const std::size_t size = mapped_size(bytes);
  // One huge page more than needed, trimmed at both ends, so that the block
  // starts on a huge-page boundary and every page of it can be a huge one.
  void* raw = mmap(nullptr, size + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto raw_address = reinterpret_cast<std::uintptr_t>(raw);
  const std::size_t head = ((raw_address + HUGE_PAGE - 1) & ~(HUGE_PAGE - 1)) - raw_address;
  char* const block = static_cast<char*>(raw) + head;
  if (head) munmap(raw, head);
  munmap(block + size, HUGE_PAGE - head);
#if defined(MADV_HUGEPAGE)
  // Advice only: where transparent huge pages are off, the block works the
  // same on small pages.
  madvise(block, size, MADV_HUGEPAGE);
#endif
  // One write per small page faults the whole block in now; on huge pages
  // all but one write in each land on a page already there.
  touch_pages(block, size, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)));
  return block;
}

void free_large(void* p, std::size_t bytes) {
  if (p) munmap(p, mapped_size(bytes));
}
