/*
 * Cuts the output gathered in pending_ into whole lines, refilling it through read_output until
 * the wanted line, the end of output or the time limit.
 */
#include "support/session.h"

// The platform-neutral half of Session; the process and its pipes are in
// session_posix.cpp and session_windows.cpp.

int Session::elapsed_ms(std::chrono::steady_clock::time_point since) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

std::vector<std::string> Session::read_until(const std::string& prefix, int timeout_ms) {
  std::vector<std::string> lines;
  found_ = false;
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
      lines.push_back(pending_.substr(0, end));
      pending_.erase(0, end + 1);
      if (lines.back().rfind(prefix, 0) == 0) {
        found_ = true;
        return lines;
      }
    }
    // Checked only after the buffered lines are used up; a last piece without a newline stays in
    // pending_ and is not returned.
    const int left = timeout_ms - elapsed_ms(start);
    if (!output_open() || left <= 0) return lines;
    read_output(left);
  }
}
