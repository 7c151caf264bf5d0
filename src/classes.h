// SPDX-License-Identifier: Zlib
// The game, whole: the world and its step, the ships and space objects, the front-end screens, the
// score file and the main program's body. The game's own files include the header they need of
// its rooms (src/world/, src/screens/, src/store/, src/program/); this one is for those outside
// them that want all. Fields are public: the world's sections read and write them directly, and so
// do the tests.
#pragma once

#include "3dclasses.h"
#include "program/cycle.h"
#include "program/run.h"
#include "screens/buttons.h"
#include "screens/choices.h"
#include "screens/controls.h"
#include "screens/frame_counter.h"
#include "screens/gameover.h"
#include "screens/instructions.h"
#include "screens/name_entry.h"
#include "screens/options.h"
#include "screens/score_table.h"
#include "screens/screen_frame.h"
#include "screens/title.h"
#include "store/score_file.h"
#include "world/asteroids.h"
#include "world/banner.h"
#include "world/bonuses.h"
#include "world/boss.h"
#include "world/dust.h"
#include "world/enemies.h"
#include "world/missiles.h"
#include "world/player.h"
#include "world/world.h"
