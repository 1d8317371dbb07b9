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

#if defined(_WIN32) || defined(QUANDREL_READER_THREAD)

// Assembles lines from standard input on its own thread into a numbered line map that the
// main thread takes them from. Lines carry no line end; a line longer than kLineChars is
// stored in pieces; the end of input is stored as a last line "quit". Neither side sleeps:
// the main thread waits on a condition variable that every stored line signals, so a line
// is handed over as soon as it is complete.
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

  void take(char* buf) {
    std::unique_lock<std::mutex> lock(mutex);
    lineStored.wait(lock, [this] { return linesRead != linesTaken; });
    auto it = lineMap.find(linesTaken);
    std::snprintf(buf, kLineChars + 1, "%s", it->second.c_str());
    lineMap.erase(it);
    linesTaken++;
  }

 private:
  void store() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      lineMap[linesRead] = partialLine;
      linesRead++;
      partialLine.clear();
    }
    lineStored.notify_one();
  }

  void run() {
    for (;;) {
      int ch = std::fgetc(stdin);
      if (ch == EOF) {
        {
          std::lock_guard<std::mutex> lock(mutex);
          if (!partialLine.empty()) {
            lineMap[linesRead] = partialLine;
            linesRead++;
          }
          partialLine = "quit";
        }
        store();
        return;
      }
      if (ch == '\r') continue;
      if (ch != '\n') {
        bool full;
        {
          std::lock_guard<std::mutex> lock(mutex);
          partialLine.push_back(static_cast<char>(ch));
          full = partialLine.size() >= static_cast<std::size_t>(kLineChars);
        }
        if (full) store();
        continue;
      }
      store();
      if (quitFlag) return;
    }
  }

  std::mutex mutex;
  std::string partialLine;
  std::map<int, std::string> lineMap;
  std::condition_variable lineStored;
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
void readLine(char* buf) { reader.take(buf); }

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
  if (!std::fgets(buf, kLineChars + 1, stdin)) std::strcpy(buf, "quit\n");
}

#endif

void endProcess() {
  if constexpr (kReaderThread) {
    // The reader thread may be blocked in a read of standard input; ending the process
    // at once keeps the runtime's stream clean-up from waiting for it.
    stopInputReader();
    std::fflush(stdout);
    std::_Exit(0);
  }
}

}  // namespace quandrel
