#include "board/platform.h"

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

}  // namespace quandrel
