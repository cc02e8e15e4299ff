/*
 * Runs one child to completion: run_program forks, the child wires descriptors 0 to 2 and goes on
 * into exec_program, and the parent polls both output pipes until they end or the deadline passes.
 * It then reaps the child and folds its wait status into one number. Input comes from a file, so
 * only output needs polling.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "support/run_talvo.h"

namespace {

// Writes the input to an unlinked temporary file so that the child can read
// it at its own pace while we drain its output pipes.
int input_fd(const std::string& input) {
  char name[] = "/tmp/talvo-input-XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return -1;
  unlink(name);
  size_t done = 0;
  while (done < input.size()) {
    ssize_t n = write(fd, input.data() + done, input.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The child shares this descriptor's offset, so without the rewind it would start at the end and
  // read nothing.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

}  // namespace

RunResult run_program(const std::string& path, const std::vector<std::string>& args, const std::string& input,
                      int timeout_s) {
  RunResult result;
  int in = input_fd(input);
  int out_pipe[2], err_pipe[2];
  if (in < 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(in);
    close(out_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[0]);
    close(err_pipe[1]);
    exec_program(path, args);
  }
  close(in);
  // While the parent holds a write end, that pipe never reports end of file and the loop would run
  // to the deadline.
  close(out_pipe[1]);
  close(err_pipe[1]);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_fds = 2;
  bool killed = false;
  while (open_fds > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    if (poll(fds, 2, static_cast<int>(left.count())) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, so a finished stream can stay in the array.
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child that dies of SIGKILL gives 128 + 9 = 137; one that exits with 3 gives 3.
  if (killed || WIFSIGNALED(status))
    result.status = 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL);
  else
    result.status = WEXITSTATUS(status);
  return result;
}

void exec_program(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  // Reached only when execv fails; _exit skips the exit handlers and stdio buffers copied from the
  // parent.
  _exit(127);
}
