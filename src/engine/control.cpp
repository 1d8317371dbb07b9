/*
 * Gives the shared settings their start values: no engine side, depth 32 and 30000 centiseconds,
 * five minutes, of clock.
 */
#include "engine/control.h"

namespace quandrel {

int engineSide = -1;
int maxDepth = 32;
int depthSetByCommand = 0;
int timeLeft = 30000;
int mps = 0;
int timeIncrement = 0;
int secondsPerMove = 0;
int ponderEnabled = 0;
int pondering = 0;
Move ponderMove;
int analyzeMode = 0;
int analysisDone = 0;
int book = 0;
int showThinking = 1;
ThreadPool searchPool;

}  // namespace quandrel
