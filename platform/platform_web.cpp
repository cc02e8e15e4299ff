// Web side of the platform layer, for the engine compiled to WebAssembly and
// run in a Web Worker (or under node). There is no standard input: the page
// hands each command line to the module's talvoInput(line), which queues its
// bytes on the JavaScript side and wakes a reader that waits for them; the
// engine takes them from there. Nothing calls into the module from outside
// while it waits: a call made then (ccall and the like) would leave its
// arguments on the C stack until the waiting main() returns, which it never
// does, and a long session would run the stack out.
//
// The engine has one thread, so a search only sees a new message once it
// gives the worker's event loop a turn. The clock poll does that through
// Asyncify, which unwinds the wasm stack to the event loop and rewinds it
// afterwards; it costs little per turn, but every turn is a task on the
// worker, so the poll takes one only every YIELD_MS milliseconds. That keeps
// "isready" and "stop" answered well inside a tenth of a second with no
// shared memory, so the page needs no cross-origin isolation from its host.
// The turn is a message posted to a channel, not setTimeout(0), which the
// browser clamps to 4 ms once timers nest.
#include <emscripten.h>

#include <new>

#include "platform/platform.h"
#include "raw_input.h"

namespace {
constexpr double YIELD_MS = 10;
double last_yield = 0;
}  // namespace

// clang-format off
EM_JS(void, install_input, (), {
  Module["talvoQueue"] = [];
  Module["talvoInput"] = (line) => {
    const queue = Module["talvoQueue"];
    for (const byte of new TextEncoder().encode(String(line) + "\n")) queue.push(byte);
    const wake = Module["talvoWake"];
    if (wake) wake();
  };
});

EM_JS(int, queued_bytes, (), { return Module["talvoQueue"].length; });

EM_JS(int, take_queued, (char* buffer, int size), {
  const bytes = Module["talvoQueue"].splice(0, size);
  HEAPU8.set(bytes, buffer);
  return bytes.length;
});

EM_ASYNC_JS(void, wait_for_input, (), {
  await new Promise((resolve) => { Module["talvoWake"] = resolve; });
  Module["talvoWake"] = null;
});

EM_ASYNC_JS(void, yield_to_events, (), {
  await new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => { channel.port1.close(); resolve(); };
    channel.port2.postMessage(0);
  });
});
// clang-format on

bool input_ready() {
  if (queued_bytes() == 0 && emscripten_get_now() - last_yield >= YIELD_MS) {
    yield_to_events();
    last_yield = emscripten_get_now();
  }
  return queued_bytes() > 0;
}

long read_input(char* buffer, std::size_t size) {
  while (queued_bytes() == 0) wait_for_input();
  last_yield = emscripten_get_now();
  return take_queued(buffer, static_cast<int>(size));
}

std::int32_t tick_ms() {
  // Keep the low 32 bits: the counter wraps like a platform tick counter.
  const auto ms = static_cast<unsigned long long>(emscripten_get_now());
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

void init_io() { install_input(); }

// A WebAssembly memory has no huge pages and no pages to fault in: the
// module's heap serves large tables like any other block.
void* alloc_large(std::size_t bytes) { return ::operator new(bytes, std::nothrow); }

void free_large(void* p, std::size_t) { ::operator delete(p); }

// One thread: no workers to start.
int max_threads() { return 1; }
void set_workers(int) {}
int worker_count() { return 0; }
void run_workers(void (*)(int)) {}
void wait_workers() {}
