// The engine program: a console engine for xboard/WinBoard front ends.
#include "protocol/engine.h"

int main(int argc, char** argv) { return quandrel::engineMain(argc, argv); }
