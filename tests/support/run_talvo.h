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

#ifdef _WIN32
// Starts the program on the given inheritable standard handles; its process
// handle, or null if it cannot be started.
void* spawn_program(const std::string& path, const std::vector<std::string>& args, void* in, void* out, void* err);
// Exit code given to a child ended after its timeout: what a POSIX shell
// reports for SIGKILL, so that tests read one convention.
constexpr unsigned KILLED_STATUS = 128 + 9;
#else
// In a forked child: becomes the program (exit status 127 if it cannot).
[[noreturn]] void exec_program(const std::string& path, const std::vector<std::string>& args);
#endif

// Lines of a text, without their line ends.
std::vector<std::string> split_lines(const std::string& text);
