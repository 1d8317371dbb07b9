// Small bounded text readers used by the protocol and the book reader.
#pragma once

#include <climits>

#include "board/platform.h"

namespace quandrel {

// Field separators: white space in the Linux builds, the space alone in the Windows build.
inline bool isSeparator(char c) {
  if constexpr (kWindows) return c == ' ';
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

struct Word {
  char text[128] = {};
  int len = 0;
  bool truncated = false;
};

// Reads the next separated word into w, keeping at most limit (< 128) characters and
// skipping the rest of a longer word. Returns false at the end of the text.
inline bool nextWord(const char*& p, Word& w, int limit = 63) {
  if (limit > 127) limit = 127;
  w.len = 0;
  w.truncated = false;
  while (*p && isSeparator(*p)) p++;
  if (!*p) {
    w.text[0] = 0;
    return false;
  }
  while (*p && !isSeparator(*p)) {
    if (w.len < limit)
      w.text[w.len++] = *p;
    else
      w.truncated = true;
    p++;
  }
  w.text[w.len] = 0;
  return true;
}

// Reads a decimal integer after optional white space, stopping at the first character
// that is not part of it; values beyond the int range are clamped. On success stores
// the value, advances p and returns true; otherwise leaves both unchanged.
inline bool readInt(const char*& p, int& out) {
  const char* q = p;
  while (*q == ' ' || *q == '\t' || *q == '\n' || *q == '\r' || *q == '\v' || *q == '\f') q++;
  bool neg = false;
  if (*q == '+' || *q == '-') neg = *q++ == '-';
  if (*q < '0' || *q > '9') return false;
  long long v = 0;
  while (*q >= '0' && *q <= '9') {
    if (v < 10000000000LL) v = v * 10 + (*q - '0');
    q++;
  }
  if (neg) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  out = static_cast<int>(v);
  p = q;
  return true;
}

// Reads seconds with an optional decimal fraction ("2", "0.1", ".25", "1.5") as milliseconds,
// digits past the third decimal dropped and the result clamped to the int range. On success
// stores the value, advances p and returns true; otherwise leaves both unchanged.
inline bool readSecondsAsMs(const char*& p, int& ms) {
  const char* q = p;
  while (*q == ' ' || *q == '\t') q++;
  bool negative = *q == '-';
  if (*q == '+' || *q == '-') q++;
  bool digits = false;
  long long v = 0;
  for (; *q >= '0' && *q <= '9'; q++, digits = true)
    if (v < 10000000000LL) v = v * 10 + (*q - '0');
  v *= 1000;
  if (*q == '.' && q[1] >= '0' && q[1] <= '9') {
    q++;
    for (long long scale = 100; *q >= '0' && *q <= '9'; q++, scale /= 10, digits = true) v += (*q - '0') * scale;
  }
  if (!digits) return false;
  if (negative) v = -v;
  ms = static_cast<int>(v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : v);
  p = q;
  return true;
}

// Whether two words are the same but for the case of their ASCII letters.
inline bool sameWord(const char* a, const char* b) {
  for (; *a && *b; a++, b++) {
    char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a + 32) : *a;
    char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b + 32) : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

}  // namespace quandrel
