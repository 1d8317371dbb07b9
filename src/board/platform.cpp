#include "board/platform.h"

#include <sys/time.h>

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace quandrel {

bool executablePath(char* buf, std::size_t size) {
  if (size == 0) return false;
#if defined(_WIN32)
  DWORD n = GetModuleFileNameA(nullptr, buf, static_cast<DWORD>(size));
  if (n == 0 || n >= size) return false;
#else
  ssize_t n = readlink("/proc/self/exe", buf, size - 1);
  if (n <= 0) return false;
  buf[n] = 0;
#endif
  return true;
}

std::int64_t currentTimeMs() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<std::int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

void endProgramNow(int status) {
#if defined(_WIN32)
  // Not ExitProcess (nor the C runtime's _exit, which calls it): under wine, ExitProcess first
  // kills the other threads, tells the wine server that the process has gone and only then
  // runs the C library's exit() with its loader clean-up. A thread killed while it was ending
  // on its own (the input reader at the end of input) can die holding the dynamic loader's
  // lock; exit() then waits for that lock forever, and the server, which gives a process it
  // counts as gone half a second, ends it with SIGKILL. Terminating the own process goes
  // straight to _exit().
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
#endif
  std::_Exit(status);
}

}  // namespace quandrel
