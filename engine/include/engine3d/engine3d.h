// SPDX-License-Identifier: Zlib
// The documented form, #include <engine3d/engine3d.h>, in the source tree (an install holds the header itself there).
#include "../engine3d.h"
