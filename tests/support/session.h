// A program driven line by line, the way a GUI drives an engine: lines are
// written to its standard input while it runs, and its output is read as it
// comes, so that a test can answer what the program says and time how soon
// it answers. The program is ended (and reaped) when the session is.
#pragma once

#ifndef _WIN32
#include <sys/types.h>
#endif

#include <chrono>
#include <string>
#include <vector>

class Session {
 public:
  explicit Session(const std::string& path, const std::vector<std::string>& args = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  void send(const std::string& line);  // a line end is added
  // The output lines up to and including the first that starts with
  // `prefix`. Stops early (without such a line) at the end of the output or
  // after `timeout_ms`; found() tells which.
  std::vector<std::string> read_until(const std::string& prefix, int timeout_ms = 60000);
  bool found() const { return found_; }
  // Closes the program's input and waits for its exit status (128 + signal
  // number if it had to be killed after `timeout_ms`).
  int finish(int timeout_ms = 10000);

 private:
  static int elapsed_ms(std::chrono::steady_clock::time_point since);
  // What the program wrote within `timeout_ms`, into pending_ (closes the
  // pipe at its end).
  void read_output(int timeout_ms);
  bool output_open() const;
#ifdef _WIN32
  void* process_ = nullptr;  // HANDLEs
  void* in_ = nullptr;
  void* out_ = nullptr;
#else
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
#endif
  std::string pending_;
  bool found_ = false;
  int status_ = -1;
};
