// Program entry and the main loop of the engine.
#pragma once

namespace quandrel {

int engineMain(int argc, char** argv);

// The main loop in steps, for drivers that run the engine in-process: startSession sets the
// engine up as the program does at its start; each sessionStep thinks when the engine is to
// move (or ponders) and carries out one input line. It returns false after "quit" (or the end
// of input). lastResult starts as RESULT_NONE.
void startSession(int argc, char** argv);
// The part of startSession after the engine's tables are built: the book and the arguments.
void openSession(int argc, char** argv);
bool sessionStep(int& lastResult);
int doponder();

}  // namespace quandrel
