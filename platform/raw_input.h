// The two things the shared line reader (line_input.cpp) needs from each
// operating system; the rest of the program never sees them.
#pragma once

#include <cstddef>

// True when a read_input call would return at once: bytes are there, or the
// input has ended. Never blocks.
bool input_ready();

// Reads up to `size` bytes of standard input, blocking until some are there;
// 0 or less at the end of input (or on an error, which ends it too).
long read_input(char* buffer, std::size_t size);
