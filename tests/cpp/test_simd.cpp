// The buffer-size helper of the vector helpers (core/simd.h).
#include "simd.h"

#include <gtest/gtest.h>

namespace {

TEST(Simd, PaddedSizesThatDoNotFitAreAllocationFailures)
{
    EXPECT_EQ(padded_to_4(0), 0);
    EXPECT_EQ(padded_to_4(1), 4);
    EXPECT_EQ(padded_to_4(8), 8);
    EXPECT_EQ(padded_to_4(2147483644LL), 2147483644);
    // 2^31 - 1 rows would pad to 2^31, beyond a 32-bit extent (found by fuzzing
    // logistic_objective with an empty W of 2^31 - 1 rows)
    EXPECT_THROW(padded_to_4(2147483645LL), std::bad_alloc);
    EXPECT_THROW(padded_to_4(2147483647LL), std::bad_alloc);
}

} // namespace
