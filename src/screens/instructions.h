// SPDX-License-Identifier: Zlib
// The instructions screen.
#pragma once

class Choices;
class Master;
template <class T>
class Mouse;

// Shows the instructions until the player leaves them: true to go back to the title menu, false to
// quit. With the player's settings, a note says when their controls differ from the picture's.
bool showinstructions(Master* master, Mouse<int>* mouse, Choices* choices);
