// Build settings: everything that differs between the x86-64, i386 and Windows
// programs is decided here, at compile time, from the target the compiler builds for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace quandrel {

#if defined(_WIN32)
inline constexpr bool kWindows = true;
#else
inline constexpr bool kWindows = false;
#endif

// Input is read on a separate reader thread in the Windows build (and in a native test
// variant of the engine built with QUANDREL_READER_THREAD).
#if defined(_WIN32) || defined(QUANDREL_READER_THREAD)
inline constexpr bool kReaderThread = true;
#else
inline constexpr bool kReaderThread = false;
#endif

// The programs carry a second copy of the engine built with the POPCNT instruction and
// choose between the copies at start-up (app/flavour.h; set by cmake/target.cmake).
#if !defined(QUANDREL_POPCNT_FLAVOUR)
#define QUANDREL_POPCNT_FLAVOUR 0
#endif
inline constexpr bool kPopcntFlavour = QUANDREL_POPCNT_FLAVOUR;

// Node counters are unsigned machine words: 64 bits on x86-64 and Win64,
// 32 bits on i386 (they wrap at 2^32 there).
using NodeCount = std::uintptr_t;

// The full path of the running program (links resolved on Linux), or false.
bool executablePath(char* buf, std::size_t size);

// A file as the book reader last saw it: a file whose stamp differs has changed since.
struct FileStamp {
  std::int64_t size = -1;
  std::int64_t changed = 0;  // the time of the last change (in nanoseconds; 100 ns in the Windows build)
  std::uint64_t id = 0;      // the file's number in its file system
  bool operator==(const FileStamp&) const = default;
};

enum class FileOpening { Opened, Unreadable, NotRegular };

// Opens the file for reading (binary: without the Windows build's text mode) when it is a
// regular file, with its stamp. A folder, a device or a pipe is never opened, so nothing
// blocks or reads without end: NotRegular (with its stamp); a file that is missing or cannot
// be opened (the Windows build sees no pipes) is Unreadable.
std::FILE* openRegularFile(const char* path, bool binary, FileOpening& result, FileStamp& stamp);
// The stamp of an open file as it is now; false when the system cannot tell it.
bool stampOf(std::FILE* f, FileStamp& stamp);
// Moves the read position of an open file to the byte offset (files of any size, past 2 GiB
// also in the i386 and Windows builds).
bool seekFile(std::FILE* f, std::int64_t offset);

// The wall clock in milliseconds.
std::int64_t currentTimeMs();

// Memory from the system in whole pages: zero, and none of its pages taken before it is
// written; nullptr when there is none. freePages hands it back to the system at once.
void* allocatePages(std::size_t bytes);
void freePages(void* pages, std::size_t bytes);
// Hands the memory of the whole pages within [start, start + bytes) (static storage) back to
// the system; what they held is lost, and they must be written before they are read again.
void releasePages(void* start, std::size_t bytes);

// Ends the program at once with this exit status: no clean-up runs and no other thread is
// waited for. Standard output must have been flushed.
[[noreturn]] void endProgramNow(int status);

}  // namespace quandrel
