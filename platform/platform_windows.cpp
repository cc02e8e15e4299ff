// Windows side of the platform layer: the system tick counter, binary
// standard streams, and raw standard input that can be looked at without
// blocking. An interface starts the engine with pipes, a person with a
// console, and the two are polled differently: a pipe reports how many bytes
// wait in it, while a console delivers nothing until Enter is pressed, so
// its key events are searched for that Enter. Lines are assembled in
// line_input.cpp.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <vector>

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

}  // namespace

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
