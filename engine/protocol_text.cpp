// What both front ends read and write the same way: the protocol's numbers,
// saturated instead of overflowing, and its lines, each flushed as it is
// written so that an interface waiting for it never waits on a buffer.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "internal.h"

long long read_saturated(const char*& text, long long limit) {
  long long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = std::min(value * 10 + (*text - '0'), limit);
  return value;
}

void write_line(int size, const char* format, std::va_list args) {
  char buffer[MAX_LINE_SIZE];
  std::vsnprintf(buffer, static_cast<std::size_t>(std::min(size, MAX_LINE_SIZE)), format, args);
  std::fputs(buffer, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
