// Parked workers over the standard library's threads. One mutex guards the
// job generation and the count of workers still running it; a worker sleeps
// on `wake` until the generation moves, the caller of wait_workers on `idle`
// until the count falls to 0.
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {
std::mutex lock;
std::condition_variable wake;
std::condition_variable idle;
std::vector<std::thread> workers;
void (*current_job)(int) = nullptr;
unsigned generation = 0;
int running = 0;
bool ending = false;

// `seen` is the generation at the worker's start: it waits for the next.
void worker_main(int index, unsigned seen) {
  for (;;) {
    void (*job)(int);
    {
      std::unique_lock<std::mutex> held(lock);
      wake.wait(held, [&] { return ending || generation != seen; });
      if (ending) return;
      seen = generation;
      job = current_job;
    }
    job(index);
    std::lock_guard<std::mutex> held(lock);
    if (--running == 0) idle.notify_all();
  }
}

void end_workers() {
  {
    std::lock_guard<std::mutex> held(lock);
    ending = true;
  }
  wake.notify_all();
  for (std::thread& t : workers) t.join();
  workers.clear();
  ending = false;
}

// A program that ends without ending its workers (a fuzz target after its
// last input) has them joined on the way out, parked as they are, instead
// of destroying threads still joinable, which would abort it. Defined after
// the lock and conditions, so destroyed before them.
struct EndAtExit {
  ~EndAtExit() { end_workers(); }
} end_at_exit;
}  // namespace

int max_threads() {
  if (!PER_THREAD_STORAGE) return 1;
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void set_workers(int count) {
  count = std::clamp(count, 0, max_threads() - 1);
  if (count == static_cast<int>(workers.size())) return;
  end_workers();
  for (int i = 1; i <= count; ++i) {
    try {
      workers.emplace_back(worker_main, i, generation);
    } catch (const std::system_error&) {
      break;  // the system has no more threads to give: work with fewer
    }
  }
}

int worker_count() { return static_cast<int>(workers.size()); }

void run_workers(void (*job)(int index)) {
  if (workers.empty()) return;
  {
    std::lock_guard<std::mutex> held(lock);
    current_job = job;
    running = static_cast<int>(workers.size());
    ++generation;
  }
  wake.notify_all();
}

void wait_workers() {
  std::unique_lock<std::mutex> held(lock);
  idle.wait(held, [] { return running == 0; });
}
