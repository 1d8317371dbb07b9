// The xboard command interpreter.
#pragma once

namespace quandrel {

// Carries out the command the line begins with; returns a result code (-1: no command).
int parseCommand(char* line);

// Handles a line that arrives during an analysis search: a status request or a setting is
// carried out at once (0: the search goes on); any other line stays in irbuf for the main
// loop (1: the search ends).
int analysisInput();

}  // namespace quandrel
