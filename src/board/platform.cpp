#include "board/platform.h"

#include <sys/time.h>

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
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

void* allocatePages(std::size_t bytes) {
#if defined(_WIN32)
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p == MAP_FAILED ? nullptr : p;
#endif
}

void freePages(void* pages, std::size_t bytes) {
  if (!pages) return;
#if defined(_WIN32)
  (void)bytes;
  VirtualFree(pages, 0, MEM_RELEASE);
#else
  munmap(pages, bytes);
#endif
}

void releasePages(void* start, std::size_t bytes) {
  constexpr std::uintptr_t kPage = 4096;  // the page size of every target
  std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(start) + kPage - 1) & ~(kPage - 1);
  std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(kPage - 1);
  if (end <= first) return;
  void* pages = reinterpret_cast<void*>(first);
#if defined(_WIN32)
  // The program's own pages cannot be given back; marked as not needed and taken out of the
  // working set, they are dropped rather than written to the paging file.
  VirtualAlloc(pages, end - first, MEM_RESET, PAGE_READWRITE);
  VirtualUnlock(pages, end - first);
#else
  madvise(pages, end - first, MADV_DONTNEED);
#endif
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
