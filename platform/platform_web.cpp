// Web side of the platform layer, for the engine compiled to WebAssembly and
// run in a Web Worker (or under node). There is no standard input: the page
// hands each command line to the module's talvo_input(), which queues its
// bytes here and wakes a reader that waits for them.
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

#include <cstring>
#include <new>
#include <string>

#include "platform/platform.h"
#include "raw_input.h"

namespace {

constexpr double YIELD_MS = 10;

// Bytes queued by talvo_input and not yet read.
std::string queued;
double last_yield = 0;

}  // namespace

// clang-format off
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

EM_JS(void, wake_reader, (), {
  const wake = Module["talvoWake"];
  if (wake) wake();
});
// clang-format on

// Called from JavaScript with one command line (a line end is added).
extern "C" EMSCRIPTEN_KEEPALIVE void talvo_input(const char* line) {
  queued += line;
  queued += '\n';
  wake_reader();
}

bool input_ready() {
  if (queued.empty() && emscripten_get_now() - last_yield >= YIELD_MS) {
    yield_to_events();
    last_yield = emscripten_get_now();
  }
  return !queued.empty();
}

long read_input(char* buffer, std::size_t size) {
  while (queued.empty()) wait_for_input();
  const std::size_t n = queued.size() < size ? queued.size() : size;
  std::memcpy(buffer, queued.data(), n);
  queued.erase(0, n);
  last_yield = emscripten_get_now();
  return static_cast<long>(n);
}

std::int32_t tick_ms() {
  // Keep the low 32 bits: the counter wraps like a platform tick counter.
  const auto ms = static_cast<unsigned long long>(emscripten_get_now());
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

void init_io() {}

// A WebAssembly memory has no huge pages and no pages to fault in: the
// module's heap serves large tables like any other block.
void* alloc_large(std::size_t bytes) { return ::operator new(bytes, std::nothrow); }

void free_large(void* p, std::size_t) { ::operator delete(p); }
