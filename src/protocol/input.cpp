#include "protocol/input.h"

#include <sys/time.h>

#include <cstdio>
#include <cstring>

#include "board/platform.h"
#include "board/position.h"
#include "protocol/command.h"
#include "protocol/control.h"
#include "protocol/notation.h"

#if defined(_WIN32) || defined(QUANDREL_READER_THREAD)
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#else
#include <sys/select.h>
#include <unistd.h>
#endif

namespace quandrel {

char irbuf[256];

namespace {
// A character of an input line as it is stored: a zero byte would end the text early, so it
// is stored as a space (text after it then makes the line no move).
char lineChar(int ch) { return ch ? static_cast<char>(ch) : ' '; }
}  // namespace

std::int64_t currentTimeMs() {
  timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<std::int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

#if defined(_WIN32) || defined(QUANDREL_READER_THREAD)

// Assembles lines from standard input on its own thread into a numbered line map that the
// main thread takes them from. Lines carry no line end; of a line longer than kLineChars
// the first kLineChars characters are stored; the end of input is stored as a last line "quit".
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
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (linesRead != linesTaken) {
          auto it = lineMap.find(linesTaken);
          std::snprintf(buf, kLineChars + 1, "%s", it->second.c_str());
          lineMap.erase(it);
          linesTaken++;
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

 private:
  void store() {
    std::lock_guard<std::mutex> lock(mutex);
    lineMap[linesRead] = partialLine;
    linesRead++;
    partialLine.clear();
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
        // A line of any length is one line: what lies beyond kLineChars is dropped.
        std::lock_guard<std::mutex> lock(mutex);
        if (partialLine.size() < static_cast<std::size_t>(kLineChars)) partialLine.push_back(lineChar(ch));
        continue;
      }
      store();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (quitFlag) return;
    }
  }

  std::mutex mutex;
  std::string partialLine;
  std::map<int, std::string> lineMap;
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

#endif

int readAndDispatch(int side) {
  char line[256];
  if (irbuf[0])
    std::memcpy(line, irbuf, sizeof line);
  else
    readLine(line);
  irbuf[0] = 0;
  int r = parseCommand(line);
  if (r == RESULT_NONE) r = handleMoveLine(line, side);
  return r;
}

int inputPondering() {
  if (!pondering) return 1;
  readLine(irbuf);
  // A command that changes the position must not run under a search: the search ends
  // and the main loop carries it out once the prediction has been taken back.
  if (std::strncmp(irbuf, "setboard", 8) == 0 || std::strncmp(irbuf, "undo", 4) == 0) {
    pondering = 0;
    return 1;
  }
  int r = parseCommand(irbuf);
  if (!ponderEnabled) {
    pondering = 0;
    if (r == RESULT_DONE) irbuf[0] = 0;
  } else if (r != RESULT_DONE) {
    pondering = 0;
  } else {
    if (engineSide != onmove) pondering = 0;
    irbuf[0] = 0;
  }
  if (r == RESULT_NONE) {
    int m = parseMove(irbuf, ONMV(ponderMove), ponderMove);
    if (m == -1 || m == 0) return 1;
    irbuf[0] = 0;
    ponderMove = 0;
    return 0;
  }
  return pondering ? 0 : 1;
}

}  // namespace quandrel
