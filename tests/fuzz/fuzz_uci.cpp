// The UCI command stream, run through the engine's UCI loop in-process. An input is a whole
// session as the program reads it: its first line must be "uci" (else the program would
// take the stream for xboard, and the input is passed over).
//
// UCI has no depth limit of the engine's own: a go searches until its clock, its limits or
// a stop end it, and in a stream read at once it reads the rest of the input at its polls.
// So every go line of an input is rewritten before the session reads it, always (also when
// replaying): its depth is held to kStreamDepth, and the go words the engine reads stay
// as they were.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "protocol/input.h"
#include "protocol/uci.h"
#include "stream_session.h"

using namespace quandrel;

namespace {

class Uci : public fuzz::StreamSession {
 public:
  explicit Uci(Game& game) : session_(game) {}
  bool step() override { return session_.step(); }

 private:
  UciSession session_;
};

std::unique_ptr<fuzz::StreamSession> startUci(Game& game) {
  char first[kLineChars + 2];
  readLine(first);
  if (!isUciLine(first)) return nullptr;
  return std::make_unique<Uci>(game);
}

const fuzz::StreamProtocol kUci = {"uci", startUci, nullptr};

// White space as the UCI loop splits words; a zero byte reads as a space, a carriage
// return is dropped (protocol/input.cpp).
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == 0; }

bool sameWord(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (std::size_t i = 0; i < a.size(); i++) {
    char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    if (c != b[i]) return false;
  }
  return true;
}

// The go words that take the next word as their value (whatever it is).
bool takesValue(const std::string& w) {
  for (const char* k : {"wtime", "btime", "winc", "binc", "movestogo", "depth", "nodes", "movetime"})
    if (sameWord(w, k)) return true;
  return false;
}

// The depth a go line's depth word asks for, held to kStreamDepth: the engine reads the
// value as a number clamped to 1 and up, and a value that is no number as no depth limit.
std::string heldDepth(const std::string& value) {
  char* end = nullptr;
  long long v = std::strtoll(value.c_str(), &end, 10);
  if (end == value.c_str() || v >= fuzz::kStreamDepth) return std::to_string(fuzz::kStreamDepth);
  return v <= 1 ? "1" : value;
}

// Appends the line (without its line end) to out; a go line is written as its words with
// the depth held: every depth value at most kStreamDepth, and a depth of kStreamDepth when
// the line names none (placed right after go, where no other word can take it as its value).
void appendLine(const char* line, std::size_t length, std::string& out) {
  std::string text;
  for (std::size_t i = 0; i < length; i++)
    if (line[i] != '\r') text.push_back(line[i]);
  std::vector<std::string> words;
  for (std::size_t i = 0; i < text.size();) {
    while (i < text.size() && isSpace(text[i])) i++;
    std::size_t start = i;
    while (i < text.size() && !isSpace(text[i])) i++;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  // A line too long to read is passed over by the loop; it stays as it is.
  if (words.empty() || !sameWord(words[0], "go") || text.size() > kLongLineChars) {
    out.append(line, length);
    return;
  }
  bool depthNamed = false, depthValued = false;
  for (std::size_t i = 1; i < words.size(); i++) {
    if (!takesValue(words[i])) continue;
    bool depth = sameWord(words[i], "depth");
    i++;
    if (!depth) continue;
    depthNamed = true;
    depthValued = i < words.size();
    if (depthValued) words[i] = heldDepth(words[i]);
  }
  out += words[0];
  if (!depthNamed) out += " depth " + std::to_string(fuzz::kStreamDepth);
  for (std::size_t i = 1; i < words.size(); i++) out += ' ' + words[i];
  if (depthNamed && !depthValued) out += ' ' + std::to_string(fuzz::kStreamDepth);
}

// The input with its go lines rewritten; the first line (the one that chooses the
// protocol) stays as it is.
std::string heldDepthStream(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  std::string out;
  out.reserve(size + 64);
  for (std::size_t start = 0, line = 0; start < size; line++) {
    std::size_t end = start;
    while (end < size && text[end] != '\n') end++;
    if (line == 0)
      out.append(text + start, end - start);
    else
      appendLine(text + start, end - start, out);
    if (end < size) out.push_back('\n');
    start = end + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initStreamHarness();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string stream = heldDepthStream(data, size);
  fuzz::runStream(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(), kUci);
  return 0;
}
