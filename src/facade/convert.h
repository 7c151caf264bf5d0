// SPDX-License-Identifier: Zlib
// Text-to-number converters: an integer in a given base (the prefixes 0x, 0b and 0 choose 16, 2
// and 8) and a decimal number or a fraction, both skipping ',' between digits.
#pragma once

int strToInt(const char* strnum, int base1);
double strToReal(const char* strnum);

