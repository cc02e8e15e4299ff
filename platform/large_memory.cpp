// Memory for large tables, shared by both platforms: aligned to the 2 MB
// huge-page size, and on Linux marked for transparent huge pages when asked,
// so that the random probes of a transposition table of many megabytes do
// not pay a TLB miss on top of the cache miss. Elsewhere the alignment costs
// nothing.
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "platform/platform.h"

namespace {
constexpr std::align_val_t HUGE_PAGE_ALIGN{std::size_t{2} << 20};
}

void* alloc_large(std::size_t bytes, bool huge_pages) {
  void* p = ::operator new(bytes, HUGE_PAGE_ALIGN, std::nothrow);
#if defined(MADV_HUGEPAGE)
  // Advice only: without huge pages the block works the same.
  if (p && huge_pages) madvise(p, bytes, MADV_HUGEPAGE);
#else
  (void)huge_pages;
#endif
  return p;
}

void free_large(void* p) { ::operator delete(p, HUGE_PAGE_ALIGN); }
