// Windows side of run_program: the child gets three pipes, as a graphical
// interface starts an engine. One thread feeds standard input while two drain
// standard output and standard error, so a child that writes more than a
// pipe's buffer before reading on never deadlocks against us.
#include <windows.h>

#include <string>
#include <thread>

#include "support/run_talvo.h"

namespace {

// Quotes one argument so that the child's C runtime splits the command line
// back into exactly the same words (backslashes double only before a quote).
std::string quote_argument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + '"';
}

// A pipe whose end `ours` stays in this process; the other end is
// inheritable for the child.
bool make_pipe(HANDLE& read_end, HANDLE& write_end, bool ours_is_read) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return false;
  return SetHandleInformation(ours_is_read ? read_end : write_end, HANDLE_FLAG_INHERIT, 0);
}

void drain(HANDLE pipe, std::string* sink) {
  char buf[65536];
  DWORD n = 0;
  while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0) sink->append(buf, n);
}

void feed(HANDLE pipe, const std::string* input) {
  size_t done = 0;
  DWORD n = 0;
  // A child that quits before reading everything breaks the pipe; the rest
  // of the input is simply dropped, as it is on POSIX.
  while (done < input->size() &&
         WriteFile(pipe, input->data() + done, static_cast<DWORD>(input->size() - done), &n, nullptr))
    done += n;
  CloseHandle(pipe);
}

}  // namespace

void* spawn_program(const std::string& path, const std::vector<std::string>& args, void* in, void* out, void* err) {
  std::string command_line = quote_argument(path);
  for (const std::string& a : args) command_line += ' ' + quote_argument(a);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION child{};
  // No crash dialog or debugger for a child that dies: the test reads its
  // exit code instead.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  // The program is found from the command line, as a shell finds it, so a
  // path without ".exe" names the program too.
  if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child))
    return nullptr;
  CloseHandle(child.hThread);
  return child.hProcess;
}

RunResult run_program(const std::string& path, const std::vector<std::string>& args, const std::string& input,
                      int timeout_s) {
  RunResult result;
  HANDLE in_read, in_write, out_read, out_write, err_read, err_write;
  if (!make_pipe(in_read, in_write, false)) return result;
  if (!make_pipe(out_read, out_write, true) || !make_pipe(err_read, err_write, true)) return result;
  HANDLE child = spawn_program(path, args, in_read, out_write, err_write);
  CloseHandle(in_read);
  CloseHandle(out_write);
  CloseHandle(err_write);
  if (!child) {
    CloseHandle(in_write);
    CloseHandle(out_read);
    CloseHandle(err_read);
    result.status = 127;
    return result;
  }

  std::thread feeder(feed, in_write, &input);
  std::thread out_reader(drain, out_read, &result.out);
  std::thread err_reader(drain, err_read, &result.err);
  if (WaitForSingleObject(child, static_cast<DWORD>(timeout_s) * 1000) != WAIT_OBJECT_0) {
    TerminateProcess(child, KILLED_STATUS);
    WaitForSingleObject(child, INFINITE);
  }
  DWORD code = 0;
  GetExitCodeProcess(child, &code);
  CloseHandle(child);
  // The child is gone, so its pipe ends are closed and the threads finish.
  out_reader.join();
  err_reader.join();
  feeder.join();
  CloseHandle(out_read);
  CloseHandle(err_read);
  result.status = static_cast<int>(code);
  return result;
}
