// SPDX-License-Identifier: Zlib
// The main program's body.
#pragma once

// The main program's body: menu, game and scores until the player quits. Returns the exit status.
int runGame();
// The same for the installed program: reads the command line and the player's settings, finds the
// art and the score table's place first. Returns the exit status.
int runGame(int argc, char** argv);
