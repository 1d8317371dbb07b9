// The engine's settings as xboard sees them: the options it announces for xboard's engine
// settings dialog (option NAME=VALUE), the cores and memory commands, and the root moves left
// out of the search (exclude, include). XboardSession holds them and carries out the commands
// (options.cpp).
#pragma once

#include "board/types.h"
#include "search/think.h"

namespace quandrel {

// Where the threads and the hash size came from, and what xboard last sent for them. A cores
// or memory command counts when it brings a value xboard did not send before (the user
// changed it in xboard's dialog), and its first value counts unless the command line or an
// option set the setting already.
struct SettingSource {
  bool chosen = false;  // by the command line or by an option command
  int lastSent = 0;     // the value of the last cores or memory command, 0 before the first
};

// The xboard session's settings.
struct XboardSettings {
  SettingSource threads, hash;
  int multiPv = 1;
  bool ownBook = true;  // whether the engine plays from its book (the OwnBook option)
  // The moves exclude left out, and the position they belong to.
  MoveList excluded = {};
  HashKey excludedKey = 0;
  int excludedPly = -1;
};

}  // namespace quandrel
