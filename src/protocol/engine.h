// Program entry and the main loop of the engine.
#pragma once

namespace quandrel {

int engineMain(int argc, char** argv);
int doponder();

}  // namespace quandrel
