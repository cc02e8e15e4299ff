/*
 * Runs the program in a forked child with pipes on its standard input and output, while its
 * standard error stays the test's own. A descriptor or pid of -1 means closed or reaped, which
 * lets send() and finish() return at once after the session has ended.
 */
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "support/run_talvo.h"
#include "support/session.h"

Session::Session(const std::string& path, const std::vector<std::string>& args) {
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0) return;
  if (pipe(out_pipe) != 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    // The child must not keep in_pipe[1]: holding a write end of its own input, it would never see
    // end of file there.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
    exec_program(path, args);
  }
  close(in_pipe[0]);
  // With this copy left open, read_output() would never meet the end of the output.
  close(out_pipe[1]);
  in_ = in_pipe[1];
  out_ = out_pipe[0];
  // A program that exits early must not kill the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
}

Session::~Session() { finish(); }

bool Session::output_open() const { return out_ >= 0; }

void Session::send(const std::string& line) {
  if (in_ < 0) return;
  const std::string text = line + "\n";
  std::size_t done = 0;
  // write() may take only part of the text, so each pass resumes at `done`.
  while (done < text.size()) {
    const ssize_t n = write(in_, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void Session::read_output(int timeout_ms) {
  pollfd fd{out_, POLLIN, 0};
  if (poll(&fd, 1, timeout_ms) <= 0) return;
  char buffer[65536];
  const ssize_t n = read(out_, buffer, sizeof buffer);
  if (n <= 0) {
    close(out_);
    out_ = -1;
  } else {
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

int Session::finish(int timeout_ms) {
  // The destructor calls this again after an explicit finish(); the saved status is returned.
  if (pid_ <= 0) return status_;
  if (in_ >= 0) close(in_);
  in_ = -1;
  const auto start = std::chrono::steady_clock::now();
  int status = 0;
  bool killed = false;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (elapsed_ms(start) > timeout_ms) {
      kill(pid_, SIGKILL);
      killed = true;
      waitpid(pid_, &status, 0);
      break;
    }
    // Drain the output so that a program blocked on a full pipe can end.
    if (out_ >= 0)
      read_output(10);
    else
      usleep(1000);
  }
  // What it wrote just before it ended is still in the pipe.
  while (out_ >= 0 && elapsed_ms(start) <= timeout_ms) read_output(10);
  if (out_ >= 0) close(out_);
  out_ = -1;
  pid_ = -1;
  // A timeout gives 128 + 9 = 137, even if the program exited by itself just before the kill.
  status_ =
      killed || WIFSIGNALED(status) ? 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL) : WEXITSTATUS(status);
  return status_;
}
