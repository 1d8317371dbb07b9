// The benchmark as the programs' bench command prints it.
#pragma once

namespace quandrel {

// A line per position on standard output, then the time, "Nodes searched: N" (the search
// signature) and "Nodes/second: N".
void printBench(int depth);

}  // namespace quandrel
