// SPDX-License-Identifier: Zlib
// The game's thin layer over engine3d, whole: the facade, random and geometry helpers, text-to-number
// converters, the scene entity wrappers, the particle effects and the sounds. The game's own files
// include the header they need of src/facade/; this one is for those outside it that want all.
#pragma once

#include "facade/convert.h"
#include "facade/entities.h"
#include "facade/facade.h"
#include "facade/keys.h"
#include "facade/particles.h"
#include "facade/random.h"
#include "facade/sound.h"
