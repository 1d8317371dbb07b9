// Start-up of the whole engine, assembled from each layer's own initialisation.
#pragma once

namespace quandrel {

// Board tables and keys, then the evaluation tables built from them, the empty hash tables,
// no saved input line, and the xboard protocol's answer to move texts that cannot be played. Runs at start-up and on
// "new"; the keys differ on every further run.
void initEngine();

}  // namespace quandrel
