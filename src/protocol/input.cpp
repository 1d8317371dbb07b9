#include "protocol/input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/platform.h"

#if defined(_WIN32) || defined(QUANDREL_READER_THREAD)
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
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

// Assembles lines from standard input on its own thread into a numbered line map that the
// main thread takes them from. Lines carry no line end; of a line longer than kLongLineChars
// the first kLongLineChars characters are stored (readLine hands over at most kLineChars); the end of input is stored
// as a last line "quit". Neither side sleeps: the main thread waits on a condition variable that every stored line
// signals, so a line is handed over as soon as it is complete.
class ReadThread {
 public:
  void start() {
    std::thread([this] { run(); }).detach();
  }
  void stop() { quitFlag = true; }

  bool ready() {
    std::lock_guard<std::mutex> lock(mutex);
    return linesRead != linesTaken;
  }

  // Takes the next line, at most size - 1 characters of it; false when it was longer.
  bool take(char* buf, std::size_t size) {
    std::unique_lock<std::mutex> lock(mutex);
    lineStored.wait(lock, [this] { return linesRead != linesTaken; });
    auto it = lineMap.find(linesTaken);
    std::size_t n = it->second.text.size();
    bool fits = it->second.whole && n < size;
    if (n >= size) n = size - 1;
    std::memcpy(buf, it->second.text.data(), n);
    buf[n] = 0;
    lineMap.erase(it);
    linesTaken++;
    return fits;
  }

 private:
  void store() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      lineMap[linesRead] = {partialLine, partialWhole};
      linesRead++;
      partialLine.clear();
      partialWhole = true;
    }
    lineStored.notify_one();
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
      int ch = std::fgetc(stdin);
      if (ch == EOF) {
        {
          std::lock_guard<std::mutex> lock(mutex);
          if (!partialLine.empty()) {
            lineMap[linesRead] = {partialLine, partialWhole};
            linesRead++;
          }
          partialLine = "quit";
          partialWhole = true;
        }
        store();
        park();
      }
      if (ch == '\r') continue;
      if (ch != '\n') {
        // A line of any length is one line: what lies beyond kLongLineChars is dropped.
        std::lock_guard<std::mutex> lock(mutex);
        if (partialLine.size() < kLongLineChars)
          partialLine.push_back(lineChar(ch));
        else
          partialWhole = false;
        continue;
      }
      store();
      if (quitFlag) park();
    }
  }

  std::mutex mutex;
  std::string partialLine;
  bool partialWhole = true;  // nothing of the line being read was dropped
  struct Line {
    std::string text;
    bool whole;
  };
  std::map<int, Line> lineMap;
  std::condition_variable lineStored;
  std::condition_variable parked;
  int linesRead = 0;   // written by the reader thread only
  int linesTaken = 0;  // written by the main thread only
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

#else

void startInputReader() {}
void stopInputReader() {}

int bioskey() {
  fd_set readfds;
  FD_ZERO(&readfds);
  FD_SET(0, &readfds);
  timeval tv{0, 0};
  return select(1, &readfds, nullptr, nullptr, &tv) > 0 ? 1 : 0;
}

void readLine(char* buf) {
  int len = 0, ch;
  while ((ch = std::fgetc(stdin)) != EOF && ch != '\n')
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
  while ((ch = std::fgetc(stdin)) != EOF && ch != '\n') {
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
