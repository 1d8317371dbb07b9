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

#include <vector>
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
  struct Line {
    std::string text;
    bool whole;
    bool endOfInput;  // the "quit" that stands for the end of input
  };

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

  // Whether the line at place index has come, or the end of input stands there.
  bool arrived(std::size_t index) {
    std::lock_guard<std::mutex> lock(mutex);
    return has(index);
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

  // Copies the beginning of the line at place index, which stays in the queue; false for the
  // "quit" that stands for the end of input.
  bool peek(char* buf, std::size_t size, std::size_t index) {
    std::unique_lock<std::mutex> lock(mutex);
    lineStored.wait(lock, [this, index] { return has(index); });
    const Line& line = at(index);
    std::size_t n = line.text.size() < size ? line.text.size() : size - 1;
    std::memcpy(buf, line.text.data(), n);
    buf[n] = 0;
    return !line.endOfInput;
  }

  // Drops the line at place index, unless it is the end of input.
  void skip(std::size_t index) {
    std::unique_lock<std::mutex> lock(mutex);
    lineStored.wait(lock, [this, index] { return has(index); });
    if (!at(index).endOfInput) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
  }

 private:
  // The caller holds the lock. The "quit" of the end of input stands at every place past it.
  bool has(std::size_t index) const { return index < lines.size() || (!lines.empty() && lines.back().endOfInput); }
  const Line& at(std::size_t index) const { return index < lines.size() ? lines[index] : lines.back(); }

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
bool lineArrived(std::size_t index) { return reader.arrived(index); }
int bioskey() { return reader.arrived(0) ? 1 : 0; }
void readLine(char* buf) { reader.take(buf, kLineChars + 1); }
bool readLongLine(char* buf, std::size_t capacity) { return reader.take(buf, capacity); }
bool peekLine(char* buf, std::size_t size, std::size_t index) { return reader.peek(buf, size, index); }
void skipLine(std::size_t index) { reader.skip(index); }
void forgetPeekedInput() {}

#else

namespace {
// Standard input is read here in chunks with read(2), never through the C library's stream:
// the bytes read and not yet taken wait in one buffer, which holds every line that has come
// and waits (it grows only when more waits than it holds, as when many lines come during a
// search), so that lines anywhere in the queue can be looked at and dropped.
struct InputBuffer {
  std::vector<unsigned char> bytes;  // bytes[first, end) wait to be read
  std::size_t first = 0;
  bool endOfInput = false;
  std::size_t waiting() const { return bytes.size() - first; }
  const unsigned char* data() const { return bytes.data() + first; }
};
InputBuffer input;

// One read: what a front end writes at once in one piece (PIPE_BUF on Linux).
constexpr std::size_t kReadChunk = 4096;
// Taken bytes at the buffer's front are dropped once there are this many of them.
constexpr std::size_t kCompactAfter = 1 << 16;
constexpr std::size_t kNotYet = static_cast<std::size_t>(-1);

bool inputReadable() {
  fd_set readfds;
  FD_ZERO(&readfds);
  FD_SET(0, &readfds);
  timeval tv{0, 0};
  return select(1, &readfds, nullptr, nullptr, &tv) > 0;
}

// Reads what standard input has into the buffer (waiting for it when wait); false when
// nothing came (without wait: nothing was there; or the input has ended).
bool fill(bool wait) {
  if (input.endOfInput || (!wait && !inputReadable())) return false;
  if (input.first == input.bytes.size()) {
    input.bytes.clear();
    input.first = 0;
  } else if (input.first >= kCompactAfter) {
    input.bytes.erase(input.bytes.begin(), input.bytes.begin() + static_cast<std::ptrdiff_t>(input.first));
    input.first = 0;
  }
  std::size_t had = input.bytes.size();
  input.bytes.resize(had + kReadChunk);
  ssize_t n;
  while ((n = read(0, input.bytes.data() + had, kReadChunk)) < 0 && errno == EINTR) {
  }
  input.bytes.resize(had + (n > 0 ? static_cast<std::size_t>(n) : 0));
  if (n <= 0) input.endOfInput = true;
  return n > 0;
}

// Where the line at place index begins, as an offset from the first waiting byte (reading
// more input as it needs, waiting for it when wait); kNotYet when it has not come yet or the
// input ended before it.
std::size_t lineOffset(std::size_t index, bool wait) {
  std::size_t at = 0, seen = 0;
  for (;;) {
    while (seen < index && at < input.waiting()) {  // (an empty buffer may have no storage)
      const void* end = std::memchr(input.data() + at, '\n', input.waiting() - at);
      if (!end) break;
      at = static_cast<std::size_t>(static_cast<const unsigned char*>(end) - input.data()) + 1;
      seen++;
    }
    if (seen == index && at < input.waiting()) return at;
    if (!fill(wait)) return kNotYet;
  }
}

// The end of the line that begins at offset at: the offset after its line end, or the end
// of what the input holds when it ended within the line. Reads (waiting) until then.
std::size_t lineEnd(std::size_t at) {
  for (;;) {
    const void* end = at < input.waiting() ? std::memchr(input.data() + at, '\n', input.waiting() - at) : nullptr;
    if (end) return static_cast<std::size_t>(static_cast<const unsigned char*>(end) - input.data()) + 1;
    if (!fill(true)) return input.waiting();
  }
}

// The next byte of input, or EOF.
int nextByte() {
  while (input.first == input.bytes.size())
    if (!fill(true)) return EOF;
  return input.bytes[input.first++];
}
}  // namespace

void startInputReader() {}
void stopInputReader() {}

void forgetPeekedInput() { input = InputBuffer(); }

bool lineArrived(std::size_t index) { return lineOffset(index, false) != kNotYet || input.endOfInput; }

int bioskey() { return lineArrived(0) ? 1 : 0; }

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

bool peekLine(char* buf, std::size_t size, std::size_t index) {
  if (size > kPeekChars + 1) size = kPeekChars + 1;
  std::size_t at = lineOffset(index, true);
  if (at == kNotYet) {
    std::snprintf(buf, size, "quit");
    return false;
  }
  // Enough of the line to show: up to its end, or size - 1 characters besides carriage returns.
  std::size_t n = 0;
  for (std::size_t i = at;; i++) {
    if (i == input.waiting() && !fill(true)) break;
    unsigned char ch = input.data()[i];
    if (ch == '\n' || n + 1 >= size) break;
    if (ch != '\r') buf[n++] = lineChar(ch);
  }
  buf[n] = 0;
  return true;
}

void skipLine(std::size_t index) {
  std::size_t at = lineOffset(index, true);
  if (at == kNotYet) return;
  std::size_t end = lineEnd(at);
  if (at == 0) {
    input.first += end;
    return;
  }
  auto from = input.bytes.begin() + static_cast<std::ptrdiff_t>(input.first);
  input.bytes.erase(from + static_cast<std::ptrdiff_t>(at), from + static_cast<std::ptrdiff_t>(end));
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
