// The benchmark as the programs' bench command prints it.
#pragma once

namespace quandrel {

class ThreadPool;

// A line per position on standard output, then the time, "Nodes searched: N" (the search
// signature) and "Nodes/second: N", searched by threads.
void printBench(ThreadPool& threads, int depth);

}  // namespace quandrel
