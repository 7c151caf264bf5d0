// SPDX-License-Identifier: Zlib
// Matchers the tests share.
#pragma once

#include <gmock/gmock.h>

#include <string>

// lo <= value <= hi, both ends in: EXPECT_THAT(x, InRange(lo, hi)). The same comparisons as an
// EXPECT_GE / EXPECT_LE pair (a NaN is in no range), with one message that names the range.
MATCHER_P2(InRange, lo, hi,
           std::string(negation ? "is outside" : "is within") + " the range [" + ::testing::PrintToString(lo) +
               ", " + ::testing::PrintToString(hi) + "]") {
  return arg >= lo && arg <= hi;
}
