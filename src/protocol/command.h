// The protocol command interpreter.
#pragma once

namespace quandrel {

// Carries out the command the line begins with; returns a result code (-1: no command).
int parseCommand(char* line);

// Take-back of n moves, done only when the record since the position was set up holds them.
bool takeBack(int n);

}  // namespace quandrel
