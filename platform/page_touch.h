// How a large block is faulted in, shared by the POSIX and Windows sides;
// the rest of the program never sees it.
#pragma once

#include <cstddef>

// One write per `page` bytes of [block, block + size), so that the system
// provides every page of it before this returns. A large block is split
// among several threads: a page the system must fetch back from a host or
// zero is paid for mostly in waiting, and the waits overlap across threads
// (a 2 GB table on a virtual machine whose host has taken its memory back
// takes seconds in one thread, a fraction of one in eight). Every thread has
// ended by the time this returns.
void touch_pages(char* block, std::size_t size, std::size_t page);
