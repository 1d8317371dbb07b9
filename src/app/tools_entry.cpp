// quandrel-tools' entry: the tools of the engine built for this CPU (app/flavour.h).
#include "app/flavour.h"

int main(int argc, char** argv) {
#if QUANDREL_POPCNT_FLAVOUR
  return quandrel::runFlavour(quandrel::toolsMain, quandrel_popcnt::toolsMain, argc, argv);
#else
  return quandrel::runFlavour(quandrel::toolsMain, quandrel::toolsMain, argc, argv);
#endif
}
