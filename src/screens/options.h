// SPDX-License-Identifier: Zlib
// The options screen.
#pragma once

class Choices;
class Master;
template <class T>
class Mouse;

// Shows the options until the player goes back (true). Each change takes effect at once and is told
// to `choices`, which keeps it; without them it lasts for the run.
bool showoptions(Master* master, Mouse<int>* mouse, Choices* choices);
