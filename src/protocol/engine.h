// Program entry: the command line, start-up, and the protocol's main loop.
#pragma once

namespace quandrel {

int engineMain(int argc, char** argv);

}  // namespace quandrel
