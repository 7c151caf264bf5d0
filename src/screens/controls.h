// SPDX-License-Identifier: Zlib
// The controls screen, opened from the options.
#pragma once

class Choices;
class Master;
template <class T>
class Mouse;

// Shows each action's key and pad control until the player goes back (true); one is bound by
// choosing its line and pressing the new key or control. Without `choices` the bindings are the
// screen's own, for the run.
bool showcontrols(Master* master, Mouse<int>* mouse, Choices* choices);
