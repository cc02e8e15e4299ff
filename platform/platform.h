// talvo platform layer: the few services the engine needs from the operating
// system, behind one header so that every other module stays on the C++
// standard library alone. One implementation file per platform.
//
// Standard input is read either through the C streams (the xboard loop, which
// reads only between searches) or through read_line here (a front end that
// must notice commands while it searches). The two are never mixed in one
// program: read_line keeps its own buffer of bytes read ahead, which the C
// streams cannot see.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A 32-bit millisecond tick counter that wraps; take differences in signed
// 32-bit arithmetic.
std::int32_t tick_ms();

// Once at start-up, before any input is read or output written.
void init_io();

// True when read_line can return without blocking: a whole line, or the end
// of input, is already there. Never blocks; cheap enough to call from the
// search's clock poll.
bool input_waiting();

enum ReadResult { READ_LINE, READ_LONG_LINE, READ_END };

// The next line of standard input without its line end (LF or CRLF). Blocks
// until a whole line or the end of input is there. A line longer than `limit`
// bytes is discarded up to its line end and reported as READ_LONG_LINE with
// `line` empty, so that its tail can never act as a line of its own.
// READ_END at the end of input; an unterminated last line still comes back
// first as a line.
ReadResult read_line(std::string& line, std::size_t limit);

// A block of at least `bytes` for a large table, aligned for huge pages and
// not zeroed, every page of it already backed by memory: the system's price
// for a page it hands out (a fault and a zeroing at its first touch) is paid
// here, before any clock runs, not inside a search that reaches the page for
// the first time. Backed by huge pages where the system offers them, which
// spares the table's random probes most of their TLB misses. Null when it
// cannot be had. Released only by free_large with the same size (which
// accepts null), and then wholly given back to the system.
void* alloc_large(std::size_t bytes);
void free_large(void* p, std::size_t bytes);

// ---------------------------------------------------------------- threads
// The engine's per-thread globals (the position, the search stacks and
// counters) are declared TALVO_PER_THREAD: with native thread-local storage
// a read is one segment-relative load on Linux (three instructions through
// the thread's TLS slot on Windows), and constinit tells every other file
// that no initialiser has to run first, so no access goes through a wrapper
// call. The Windows programs are built with clang for that reason: GCC for
// MinGW can only emulate thread-local storage, a call per access, and built
// with it they are plain globals and the engine keeps to one thread, as in
// the web build, which has no threads at all: max_threads() is 1 there.
#if defined(__EMSCRIPTEN__) || (defined(_WIN32) && defined(__GNUC__) && !defined(__clang__))
#define TALVO_PER_THREAD
inline constexpr bool PER_THREAD_STORAGE = false;
#else
#define TALVO_PER_THREAD thread_local constinit
inline constexpr bool PER_THREAD_STORAGE = true;
#endif

// How many threads may search or count at once: the processors the system
// reports (at least 1), or 1 without per-thread storage.
int max_threads();

// Workers: threads parked on a condition until they are given a job, so that
// nothing they touch can change under them between jobs. set_workers ends
// the workers there are and starts `count` parked ones (0 ends them all; the
// count is capped below max_threads()); it must not be called while a job
// runs. run_workers starts job(index) on every worker, index 1..count (the
// caller is thread 0), and returns at once; wait_workers returns once every
// worker has returned from it. Fewer workers than asked for are started when
// the system refuses a thread; worker_count says how many there are.
void set_workers(int count);
int worker_count();
void run_workers(void (*job)(int index));
void wait_workers();
