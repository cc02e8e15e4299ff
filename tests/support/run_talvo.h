// Runs a program the way an interface does: the given text on its standard
// input, its standard output (and optionally standard error) captured, and
// its exit status returned. Used by every end-to-end test.
#pragma once

#include <string>
#include <vector>

struct RunResult {
  std::string out;  // standard output
  std::string err;  // standard error
  int status = -1;  // exit status, or 128 + signal number
};

// `args` excludes the program name. `timeout_s` kills a hung child (the
// result then has status 128 + SIGKILL).
RunResult run_program(const std::string& path, const std::vector<std::string>& args, const std::string& input,
                      int timeout_s = 120);

inline RunResult run_talvo(const std::string& input, const std::vector<std::string>& args = {}, int timeout_s = 120) {
  return run_program(TALVO_BIN, args, input, timeout_s);
}

// In a forked child: becomes the program (exit status 127 if it cannot).
[[noreturn]] void exec_program(const std::string& path, const std::vector<std::string>& args);

// Lines of a text, without their line ends.
std::vector<std::string> split_lines(const std::string& text);
