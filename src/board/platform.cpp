#include "board/platform.h"

#include <sys/time.h>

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

}  // namespace quandrel
