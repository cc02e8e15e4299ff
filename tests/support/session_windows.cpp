// Windows side of Session: the program on two pipes of ours (standard error
// stays the test's own, as on POSIX), its output looked at with
// PeekNamedPipe so that a read never waits past its time limit.
#include <windows.h>

#include "support/run_talvo.h"
#include "support/session.h"

Session::Session(const std::string& path, const std::vector<std::string>& args) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE child_in, child_out, child_err = nullptr;
  HANDLE our_in, our_out;
  if (!CreatePipe(&child_in, &our_in, &inherit, 0)) return;
  if (!CreatePipe(&our_out, &child_out, &inherit, 0)) {
    CloseHandle(child_in);
    CloseHandle(our_in);
    return;
  }
  SetHandleInformation(our_in, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(our_out, HANDLE_FLAG_INHERIT, 0);
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &child_err, 0, TRUE,
                  DUPLICATE_SAME_ACCESS);
  process_ = spawn_program(path, args, child_in, child_out, child_err);
  CloseHandle(child_in);
  CloseHandle(child_out);
  if (child_err) CloseHandle(child_err);
  if (!process_) {
    CloseHandle(our_in);
    CloseHandle(our_out);
    return;
  }
  in_ = our_in;
  out_ = our_out;
}

Session::~Session() { finish(); }

bool Session::output_open() const { return out_ != nullptr; }

void Session::send(const std::string& line) {
  if (!in_) return;
  const std::string text = line + "\n";
  std::size_t done = 0;
  DWORD n = 0;
  while (done < text.size() && WriteFile(in_, text.data() + done, static_cast<DWORD>(text.size() - done), &n, nullptr))
    done += n;
}

void Session::read_output(int timeout_ms) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    DWORD bytes = 0;
    // The peek fails once the program has ended and everything is read.
    if (!PeekNamedPipe(out_, nullptr, 0, nullptr, &bytes, nullptr)) {
      CloseHandle(out_);
      out_ = nullptr;
      return;
    }
    if (bytes > 0) {
      char buffer[65536];
      DWORD n = 0;
      if (ReadFile(out_, buffer, bytes < sizeof buffer ? bytes : sizeof buffer, &n, nullptr))
        pending_.append(buffer, n);
      return;
    }
    if (elapsed_ms(start) >= timeout_ms) return;
    Sleep(1);
  }
}

int Session::finish(int timeout_ms) {
  if (!process_) return status_;
  if (in_) CloseHandle(in_);
  in_ = nullptr;
  const auto start = std::chrono::steady_clock::now();
  while (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) {
    if (elapsed_ms(start) > timeout_ms) {
      TerminateProcess(process_, KILLED_STATUS);
      WaitForSingleObject(process_, INFINITE);
      break;
    }
    // Drain the output so that a program blocked on a full pipe can end.
    if (out_)
      read_output(10);
    else
      Sleep(1);
  }
  // What it wrote just before it ended is still in the pipe.
  while (out_ && elapsed_ms(start) <= timeout_ms) read_output(10);
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  CloseHandle(process_);
  process_ = nullptr;
  if (out_) CloseHandle(out_);
  out_ = nullptr;
  status_ = static_cast<int>(code);
  return status_;
}
