#include "page_touch.h"

#include <algorithm>
#include <exception>
#include <thread>

namespace {
// Below this share a thread costs more to start than it saves.
constexpr std::size_t MIN_SHARE = std::size_t{64} << 20;
constexpr std::size_t MAX_THREADS = 16;
// Shares end on huge-page boundaries, so that no huge page is faulted by
// two threads at once.
constexpr std::size_t SHARE_ALIGN = std::size_t{2} << 20;

void touch_range(char* begin, char* end, std::size_t page) {
  for (char* p = begin; p < end; p += page) *static_cast<volatile char*>(p) = 0;
}
}  // namespace

void touch_pages(char* block, std::size_t size, std::size_t page) {
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t shares = std::clamp<std::size_t>(size / MIN_SHARE, 1, std::min(cores, MAX_THREADS));
  const std::size_t share = (size / shares + SHARE_ALIGN - 1) & ~(SHARE_ALIGN - 1);
  char* const end = block + size;
  // A fixed list, so that only a thread's own start can fail.
  std::thread helpers[MAX_THREADS];
  for (std::size_t i = 1; i < shares; ++i) {
    char* const begin = block + std::min(size, i * share);
    char* const stop = block + std::min(size, (i + 1) * share);
    try {
      helpers[i] = std::thread(touch_range, begin, stop, page);
    } catch (const std::exception&) {
      // No thread to be had (the system refused one, or there was no memory
      // for its state): the rest is this thread's.
      touch_range(begin, end, page);
      break;
    }
  }
  touch_range(block, block + std::min(size, share), page);
  for (std::thread& t : helpers)
    if (t.joinable()) t.join();
}
