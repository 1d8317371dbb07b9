// The engine program: a console engine for xboard/WinBoard front ends.
#include "app/flavour.h"

int main(int argc, char** argv) {
#if QUANDREL_POPCNT_FLAVOUR
  return quandrel::runFlavour(quandrel::engineMain, quandrel_popcnt::engineMain, argc, argv);
#else
  return quandrel::runFlavour(quandrel::engineMain, quandrel::engineMain, argc, argv);
#endif
}
