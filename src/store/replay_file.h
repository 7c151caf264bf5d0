// SPDX-License-Identifier: Zlib
// A replay's file: read and written whole.
#pragma once

#include <string>

struct Replay;

// Reads a replay file: never waits on a named pipe, reads no more than kReplayMaxFile, and refuses a
// replay of other rules. False with `error` one line naming the file and why.
bool readReplay(const std::string& path, Replay& out, std::string& error);
// Writes it whole beside the old file and renames it over (as the score table is written); a
// symbolic link, a folder or another kind of file at `path` is left alone. False with `error`.
bool writeReplay(const std::string& path, const Replay& r, std::string& error);
