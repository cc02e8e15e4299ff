// Windows side of the platform layer: the system tick counter, binary
// standard streams, and raw standard input that can be looked at without
// blocking. An interface starts the engine with pipes, a person with a
// console, and the two are polled differently: a pipe reports how many bytes
// wait in it, while a console delivers nothing until Enter is pressed, so
// its key events are searched for that Enter. Any other handle, and a pipe
// that cannot be peeked at (Wine hands a program run from a Linux interface
// the interface's own pipe, and PeekNamedPipe fails on it), is read by a
// thread of its own, so that a search never waits in a read for a line that
// has not come. Lines are assembled in line_input.cpp. Large tables are
// committed and touched when allocated, on large pages when the user may
// lock memory.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "page_touch.h"
#include "platform/platform.h"
#include "raw_input.h"

namespace {

HANDLE input_handle() { return GetStdHandle(STD_INPUT_HANDLE); }

bool is_console(HANDLE h) {
  DWORD mode;
  return GetFileType(h) == FILE_TYPE_CHAR && GetConsoleMode(h, &mode);
}

// A console in line mode hands out a line only once Enter is down, so a
// pending Enter key is what makes a read return at once.
bool console_line_typed(HANDLE h) {
  DWORD count = 0;
  if (!GetNumberOfConsoleInputEvents(h, &count)) return true;  // let the read report the failure
  if (count == 0) return false;
  std::vector<INPUT_RECORD> events(count);
  if (!PeekConsoleInputA(h, events.data(), count, &count)) return true;
  for (DWORD i = 0; i < count; ++i) {
    const INPUT_RECORD& e = events[i];
    if (e.EventType == KEY_EVENT && e.Event.KeyEvent.bKeyDown && e.Event.KeyEvent.wVirtualKeyCode == VK_RETURN)
      return true;
  }
  return false;
}

// How standard input is looked at without blocking, settled at the first
// look (a handle keeps its type for the life of the process).
enum InputKind { KIND_UNSEEN, KIND_PIPE, KIND_CONSOLE, KIND_FILE, KIND_PUMPED };
InputKind input_kind = KIND_UNSEEN;

InputKind kind_of(HANDLE h) {
  switch (GetFileType(h)) {
    case FILE_TYPE_PIPE:
      return KIND_PIPE;
    case FILE_TYPE_CHAR:
      return is_console(h) ? KIND_CONSOLE : KIND_PUMPED;
    case FILE_TYPE_DISK:
      return KIND_FILE;  // a file never keeps a reader waiting
    default:
      return KIND_PUMPED;
  }
}

// The reading thread hands over one chunk at a time and reads the next only
// once the loop has taken all of it, so input is never read further ahead
// than the loop's own reads would go. Once it runs, it is the only reader of
// the handle: a synchronous read in progress would hold up any other call on
// it. Plain Win32 locks, which need no destruction, so that the thread may
// still be blocked in its read while the process exits.
struct InputPump {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
  char chunk[4096];
  DWORD begin = 0, end = 0;  // the bytes not yet handed out
  bool ended = false;
};
InputPump pump;

DWORD WINAPI pump_input(void*) {
  HANDLE h = input_handle();
  for (;;) {
    AcquireSRWLockExclusive(&pump.lock);
    while (pump.begin < pump.end) SleepConditionVariableSRW(&pump.changed, &pump.lock, INFINITE, 0);
    ReleaseSRWLockExclusive(&pump.lock);
    // The chunk is empty, and the loop does not look at it until `end` says
    // otherwise, so the read goes straight into it.
    DWORD n = 0;
    const bool read = ReadFile(h, pump.chunk, sizeof pump.chunk, &n, nullptr);
    AcquireSRWLockExclusive(&pump.lock);
    pump.begin = 0;
    pump.end = read ? n : 0;
    pump.ended = pump.end == 0;  // a broken pipe (the interface has gone) or the end of input
    const bool ended = pump.ended;
    ReleaseSRWLockExclusive(&pump.lock);
    WakeAllConditionVariable(&pump.changed);
    if (ended) return 0;
  }
}

// Starts the reading thread; false when none can be had, and the reads then
// block as they would without it.
bool start_pump() {
  HANDLE thread = CreateThread(nullptr, 0, pump_input, nullptr, 0, nullptr);
  if (!thread) return false;
  CloseHandle(thread);
  input_kind = KIND_PUMPED;
  return true;
}

bool pump_ready() {
  AcquireSRWLockShared(&pump.lock);
  const bool ready = pump.begin < pump.end || pump.ended;
  ReleaseSRWLockShared(&pump.lock);
  return ready;
}

long pump_read(char* buffer, std::size_t size) {
  AcquireSRWLockExclusive(&pump.lock);
  while (pump.begin == pump.end && !pump.ended) SleepConditionVariableSRW(&pump.changed, &pump.lock, INFINITE, 0);
  const DWORD n = static_cast<DWORD>(std::min<std::size_t>(size, pump.end - pump.begin));
  std::memcpy(buffer, pump.chunk + pump.begin, n);
  pump.begin += n;
  const bool drained = pump.begin == pump.end;
  ReleaseSRWLockExclusive(&pump.lock);
  if (drained) WakeAllConditionVariable(&pump.changed);
  return static_cast<long>(n);
}

// The large-page size when this process may use large pages: they need the
// "Lock pages in memory" right (SeLockMemoryPrivilege), which an
// administrator grants and the process must then enable. 0 otherwise.
SIZE_T large_page_size() {
  const SIZE_T size = GetLargePageMinimum();
  HANDLE token;
  if (size == 0 || !OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return 0;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // AdjustTokenPrivileges succeeds even when the right was never granted;
  // only the error code tells.
  const bool enabled = LookupPrivilegeValueA(nullptr, "SeLockMemoryPrivilege", &privileges.Privileges[0].Luid) &&
                       AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                       GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  return enabled ? size : 0;
}

}  // namespace

void* alloc_large(std::size_t bytes) {
  static const SIZE_T large_page = large_page_size();
  if (large_page) {
    // Large pages are locked in memory and backed as they are allocated.
    const SIZE_T size = (bytes + large_page - 1) / large_page * large_page;
    if (void* p = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE)) return p;
  }
  void* p = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (!p) return nullptr;
  // Committed pages are only promised: one write per page has the system
  // provide each now rather than at the search's first touch.
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  touch_pages(static_cast<char*>(p), bytes, info.dwPageSize);
  return p;
}

void free_large(void* p, std::size_t) {
  if (p) VirtualFree(p, 0, MEM_RELEASE);
}

std::int32_t tick_ms() {
  // GetTickCount wraps after 49.7 days; the 32-bit differences allow for it.
  return static_cast<std::int32_t>(GetTickCount());
}

void init_io() {
  // Binary streams: every line goes out with a bare line feed, the same bytes
  // as on every other platform (interfaces and the console accept it), and
  // input bytes arrive untouched, so CR LF is left to the loop's own
  // line-end handling and a stray Ctrl-Z byte in a pipe cannot end the
  // input. A console keeps text mode, where Ctrl-Z then Enter ends the input
  // as a person expects.
  if (!is_console(input_handle())) _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

bool input_ready() {
  HANDLE h = input_handle();
  if (input_kind == KIND_UNSEEN) {
    input_kind = kind_of(h);
    if (input_kind == KIND_PUMPED && !start_pump()) input_kind = KIND_FILE;
  }
  switch (input_kind) {
    case KIND_PIPE: {
      DWORD bytes = 0;
      if (PeekNamedPipe(h, nullptr, 0, nullptr, &bytes, nullptr)) return bytes > 0;
      // A pipe whose writer has gone fails the peek; the read then reports
      // the end of input. Any other failure says nothing about what waits.
      if (GetLastError() == ERROR_BROKEN_PIPE || !start_pump()) return true;
      return pump_ready();
    }
    case KIND_CONSOLE:
      return console_line_typed(h);
    case KIND_PUMPED:
      return pump_ready();
    default:
      return true;
  }
}

long read_input(char* buffer, std::size_t size) {
  if (input_kind == KIND_PUMPED) return pump_read(buffer, size);
  HANDLE h = input_handle();
  DWORD n = 0;
  // A broken pipe (the interface has gone) is the end of input.
  if (!ReadFile(h, buffer, static_cast<DWORD>(size), &n, nullptr)) return 0;
  // Ctrl-Z at the start of a console line is the end of input there.
  if (n > 0 && buffer[0] == '\x1a' && is_console(h)) return 0;
  return static_cast<long>(n);
}
