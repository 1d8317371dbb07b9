// 64-bit file offsets in the i386 build too (before any system header): book files of any size.
#define _FILE_OFFSET_BITS 64

#include "board/platform.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <cstdlib>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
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

#if !defined(_WIN32)
namespace {
FileStamp stampFrom(const struct stat& st) {
  return {static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<std::uint64_t>(st.st_ino)};
}
}  // namespace
#endif

#if defined(_WIN32)
// The type is seen by the path (a folder's stamp too); an open file's stamp by its handle,
// with the time in 100 ns and the file's number.
std::FILE* openRegularFile(const char* path, bool binary, FileOpening& result, FileStamp& stamp) {
  result = FileOpening::Unreadable;
  struct _stat64 st;
  if (_stat64(path, &st) != 0) return nullptr;
  stamp = {st.st_size, st.st_mtime, 0};
  if ((st.st_mode & _S_IFMT) != _S_IFREG) {
    result = FileOpening::NotRegular;
    return nullptr;
  }
  std::FILE* f = std::fopen(path, binary ? "rb" : "r");
  if (f && !stampOf(f, stamp)) {
    std::fclose(f);
    f = nullptr;
  }
  if (f) result = FileOpening::Opened;
  return f;
}

bool stampOf(std::FILE* f, FileStamp& stamp) {
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  BY_HANDLE_FILE_INFORMATION info;
  if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &info)) return false;
  auto wide = [](DWORD high, DWORD low) { return static_cast<std::uint64_t>(high) << 32 | low; };
  stamp = {static_cast<std::int64_t>(wide(info.nFileSizeHigh, info.nFileSizeLow)),
           static_cast<std::int64_t>(wide(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)),
           wide(info.nFileIndexHigh, info.nFileIndexLow)};
  return true;
}

bool seekFile(std::FILE* f, std::int64_t offset) { return _fseeki64(f, offset, SEEK_SET) == 0; }
#else
// Opened without waiting (a pipe with no writer would block the open), and looked at before
// anything is read from it.
std::FILE* openRegularFile(const char* path, bool, FileOpening& result, FileStamp& stamp) {
  result = FileOpening::Unreadable;
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return nullptr;
  }
  stamp = stampFrom(st);
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    result = FileOpening::NotRegular;
    return nullptr;
  }
  std::FILE* f = fcntl(fd, F_SETFL, 0) == 0 ? fdopen(fd, "rb") : nullptr;
  if (!f) {
    close(fd);
    return nullptr;
  }
  result = FileOpening::Opened;
  return f;
}

bool stampOf(std::FILE* f, FileStamp& stamp) {
  struct stat st;
  if (fstat(fileno(f), &st) != 0) return false;
  stamp = stampFrom(st);
  return true;
}

bool seekFile(std::FILE* f, std::int64_t offset) { return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0; }
#endif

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
