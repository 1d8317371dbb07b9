#include "protocol/input.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/platform.h"

#if defined(_WIN32) || defined(QUANDREL_READER_THREAD)
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif
#else
#include <sys/select.h>
#include <unistd.h>
#endif

namespace quandrel {

namespace {
// A character of an input line as it is stored: a zero byte would end the text early, so it
// is stored as a space (text after it then makes the line no move).
char lineChar(int ch) { return ch ? static_cast<char>(ch) : ' '; }
}  // namespace

#if defined(_WIN32) || defined(QUANDREL_READER_THREAD)

// Assembles lines from standard input on its own thread into a queue that the main thread
// takes them from, in order; the queue holds every line that arrived and was not taken yet,
// however many. Lines carry no line end; of a line longer than kLongLineChars the first
// kLongLineChars characters are stored (readLine hands over at most kLineChars); the end of
// input is stored as a last line "quit". Neither side sleeps: the main thread waits on a
// condition variable that the stored lines signal, so a line is handed over as soon as it is
// complete. The lines of one read are stored together: lines that the front end wrote at once
// (a go and the new behind it) reach the main thread at once, as select shows them to the
// builds without the thread.
class ReadThread {
 public:
  void start() {
#if defined(_WIN32)
    // In text mode the runtime takes the byte 0x1A for the end of input; line ends are
    // handled here.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
    std::thread([this] { run(); }).detach();
  }
  void stop() { quitFlag = true; }

  bool ready() {
    std::lock_guard<std::mutex> lock(mutex);
    return !lines.empty();
  }

  // Takes the next line, at most size - 1 characters of it; false when it was longer.
  bool take(char* buf, std::size_t size) {
    std::unique_lock<std::mutex> lock(mutex);
    lineStored.wait(lock, [this] { return !lines.empty(); });
    const Line& line = lines.front();
    std::size_t n = line.text.size();
    bool fits = line.whole && n < size;
    if (n >= size) n = size - 1;
    std::memcpy(buf, line.text.data(), n);
    buf[n] = 0;
    lines.pop_front();
    return fits;
  }

  // Copies the beginning of the next line, which stays in the queue; false for the "quit"
  // that stands for the end of input.
  bool peek(char* buf, std::size_t size) {
    std::unique_lock<std::mutex> lock(mutex);
    lineStored.wait(lock, [this] { return !lines.empty(); });
    const std::string& text = lines.front().text;
    std::size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(buf, text.data(), n);
    buf[n] = 0;
    return !lines.front().endOfInput;
  }

 private:
  // Stores the line read so far; the caller holds the lock.
  void store(bool endOfInput) {
    lines.push_back({std::move(partialLine), partialWhole, endOfInput});
    partialLine.clear();
    partialWhole = true;
  }

  // Adds the bytes of one read to the line being read, storing every line they complete.
  void add(const char* bytes, long count) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      for (long i = 0; i < count; i++) {
        char ch = bytes[i];
        if (ch == '\r') continue;
        if (ch == '\n') {
          store(false);
        } else if (partialLine.size() < kLongLineChars) {
          // A line of any length is one line: what lies beyond kLongLineChars is dropped.
          partialLine.push_back(lineChar(static_cast<unsigned char>(ch)));
        } else {
          partialWhole = false;
        }
      }
    }
    lineStored.notify_one();
  }

  // Stores a line not ended before the end of input, and then the "quit" that stands for it.
  void endOfInput() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!partialLine.empty()) store(false);
      partialLine = "quit";
      store(true);
    }
    lineStored.notify_one();
  }

  // Reads what standard input has, at least a byte, at most size bytes; 0 at its end.
  static long readInput(char* buf, unsigned size) {
#if defined(_WIN32)
    int n = _read(0, buf, size);
#else
    ssize_t n;
    while ((n = read(0, buf, size)) < 0 && errno == EINTR) {
    }
#endif
    return n < 0 ? 0 : static_cast<long>(n);
  }

  // The thread never ends on its own but with the process: a thread that is ending just as
  // the process ends can be killed inside the C library's thread exit under wine, holding
  // the dynamic loader's lock. Waiting here, it is killed in a wait, as when blocked in a read.
  [[noreturn]] void park() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) parked.wait(lock);  // never signalled
  }

  void run() {
    for (;;) {
      long n = readInput(chunk, sizeof chunk);
      if (n == 0) {
        endOfInput();
        park();
      }
      add(chunk, n);
      if (quitFlag) park();
    }
  }

  // The bytes of one read: what a front end writes at once in one piece (PIPE_BUF on Linux).
  char chunk[4096];
  std::mutex mutex;
  std::string partialLine;
  bool partialWhole = true;  // nothing of the line being read was dropped
  struct Line {
    std::string text;
    bool whole;
    bool endOfInput;  // the "quit" that stands for the end of input
  };
  std::deque<Line> lines;
  std::condition_variable lineStored;
  std::condition_variable parked;
  std::atomic<bool> quitFlag{false};
};

namespace {
ReadThread reader;
}

void startInputReader() { reader.start(); }
void stopInputReader() { reader.stop(); }
int bioskey() { return reader.ready() ? 1 : 0; }
void readLine(char* buf) { reader.take(buf, kLineChars + 1); }
bool readLongLine(char* buf, std::size_t capacity) { return reader.take(buf, capacity); }
bool peekLine(char* buf, std::size_t size) { return reader.peek(buf, size); }
void skipLine() {
  char rest[1];
  reader.take(rest, sizeof rest);
}
void forgetPeekedInput() {}

#else

namespace {
// Standard input is unbuffered here (select sees every byte the runtime has not taken).
// What peekLine reads ahead of the line readers: the beginning of one line, at most up to its
// line end, and whether the end of input came after it.
struct ReadAhead {
  unsigned char bytes[kPeekChars + 1];
  std::size_t first = 0, count = 0;
  bool endOfInput = false;
};
ReadAhead ahead;

// The next byte of input: the bytes read ahead first.
int nextByte() {
  if (ahead.first < ahead.count) return ahead.bytes[ahead.first++];
  if (ahead.endOfInput) {
    ahead.endOfInput = false;
    return EOF;
  }
  return std::fgetc(stdin);
}

bool readAheadWaiting() { return ahead.first < ahead.count || ahead.endOfInput; }
}  // namespace

void startInputReader() {}
void stopInputReader() {}

void forgetPeekedInput() { ahead = ReadAhead(); }

int bioskey() {
  if (readAheadWaiting()) return 1;
  fd_set readfds;
  FD_ZERO(&readfds);
  FD_SET(0, &readfds);
  timeval tv{0, 0};
  return select(1, &readfds, nullptr, nullptr, &tv) > 0 ? 1 : 0;
}

void readLine(char* buf) {
  int len = 0, ch;
  while ((ch = nextByte()) != EOF && ch != '\n')
    if (len < kLineChars) buf[len++] = lineChar(ch);
  if (ch == EOF && len == 0) {
    std::strcpy(buf, "quit\n");
    return;
  }
  if (ch == '\n') buf[len++] = '\n';
  buf[len] = 0;
}

bool readLongLine(char* buf, std::size_t capacity) {
  std::size_t len = 0;
  bool fits = true;
  int ch;
  while ((ch = nextByte()) != EOF && ch != '\n') {
    if (ch == '\r') continue;
    if (len + 1 < capacity)
      buf[len++] = lineChar(ch);
    else
      fits = false;
  }
  if (ch == EOF && len == 0) {
    std::strcpy(buf, "quit");
    return true;
  }
  buf[len] = 0;
  return fits;
}

bool peekLine(char* buf, std::size_t size) {
  if (size > kPeekChars + 1) size = kPeekChars + 1;
  if (ahead.first > 0) {
    std::memmove(ahead.bytes, ahead.bytes + ahead.first, ahead.count - ahead.first);
    ahead.count -= ahead.first;
    ahead.first = 0;
  }
  auto lineEnded = [] { return ahead.count > 0 && ahead.bytes[ahead.count - 1] == '\n'; };
  while (ahead.count < size - 1 && !lineEnded() && !ahead.endOfInput) {
    int ch = std::fgetc(stdin);
    if (ch == EOF)
      ahead.endOfInput = true;
    else
      ahead.bytes[ahead.count++] = static_cast<unsigned char>(ch);
  }
  if (ahead.count == 0 && ahead.endOfInput) {
    std::snprintf(buf, size, "quit");
    return false;
  }
  std::size_t n = 0;
  for (std::size_t i = 0; i < ahead.count && n + 1 < size && ahead.bytes[i] != '\n'; i++)
    if (ahead.bytes[i] != '\r') buf[n++] = lineChar(ahead.bytes[i]);
  buf[n] = 0;
  return true;
}

void skipLine() {
  int ch;
  while ((ch = nextByte()) != EOF && ch != '\n') {
  }
}

#endif

void endProcess() {
  if constexpr (kReaderThread) {
    // The reader thread may be blocked in a read of standard input; ending the process
    // at once keeps the runtime's stream clean-up from waiting for it.
    stopInputReader();
    std::fflush(stdout);
    endProgramNow(0);
  }
}

}  // namespace quandrel
