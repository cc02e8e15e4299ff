// Windows side of the platform layer: the system tick counter, binary
// standard streams, and raw standard input that can be looked at without
// blocking. An interface starts the engine with pipes, a person with a
// console, and the two are polled differently: a pipe reports how many bytes
// wait in it, while a console delivers nothing until Enter is pressed, so
// its key events are searched for that Enter. Lines are assembled in
// line_input.cpp. Large tables are committed and touched when allocated, on
// large pages when the user may lock memory.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "page_touch.h"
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
  switch (GetFileType(h)) {
    case FILE_TYPE_PIPE: {
      DWORD bytes = 0;
      // A pipe whose writer has gone fails the peek; the read then reports
      // the end of input.
      return !PeekNamedPipe(h, nullptr, 0, nullptr, &bytes, nullptr) || bytes > 0;
    }
    case FILE_TYPE_CHAR:
      return !is_console(h) || console_line_typed(h);
    default:
      return true;  // a file never keeps a reader waiting
  }
}

long read_input(char* buffer, std::size_t size) {
  HANDLE h = input_handle();
  DWORD n = 0;
  // A broken pipe (the interface has gone) is the end of input.
  if (!ReadFile(h, buffer, static_cast<DWORD>(size), &n, nullptr)) return 0;
  // Ctrl-Z at the start of a console line is the end of input there.
  if (n > 0 && buffer[0] == '\x1a' && is_console(h)) return 0;
  return static_cast<long>(n);
}
