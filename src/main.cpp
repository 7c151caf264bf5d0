// SPDX-License-Identifier: Zlib
#include "program/run.h"

// Hands the arguments to runGame, whose result is the exit status.
int main(int argc, char** argv) { return runGame(argc, argv); }
