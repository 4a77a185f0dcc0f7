// matmul_probe: the printed product and handover flag.
#include "harness.h"
#include "refusals.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

std::string probe(const nt::Array& A, const nt::Array& B)
{
    nt::Result r = nt::Module("matmul_probe").call(0, {A, B});
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_FALSE(r.out[0]) << "no result slot is filled";
    return r.console;
}

TEST(MatmulProbe, PrintsProductAndHandoverFlag)
{
    EXPECT_EQ(probe(nt::dmat(2, 2, {1, 3, 2, 4}), nt::dcol({5, 6})),
              "2 x 1 array:\n"
              "  17.0000 \n"
              "  39.0000 \n"
              "*(C.dalloc): 2 \n");
    // the sum over k in increasing order: (1 + 1e16) - 1e16 is 0, the other way 1
    EXPECT_EQ(probe(nt::drow({1, 1e16, -1e16}), nt::dcol({1, 1, 1})),
              "1 x 1 array:\n   0.0000 \n*(C.dalloc): 2 \n");
}

TEST(MatmulProbe, EmptyShapes)
{
    // N_A = 0: all zeros; M_A = 0: header and flag only; N_B = 0: empty lines.
    EXPECT_EQ(probe(nt::dmat(2, 0), nt::dmat(0, 2)),
              "2 x 2 array:\n   0.0000    0.0000 \n   0.0000    0.0000 \n*(C.dalloc): 2 \n");
    EXPECT_EQ(probe(nt::dmat(0, 2), nt::dmat(2, 3)), "0 x 3 array:\n*(C.dalloc): 2 \n");
    EXPECT_EQ(probe(nt::dmat(2, 1, {1, 2}), nt::dmat(1, 0)),
              "2 x 0 array:\n\n\n*(C.dalloc): 2 \n");
}

TEST(MatmulProbe, UsesOnlyTheFirstNARowsOfB)
{
    // B has an extra row that must not enter the product; columns are M_B apart.
    EXPECT_EQ(probe(nt::dmat(1, 2, {1, 10}), nt::dmat(3, 2, {2, 3, 1000, -1, 0.5, 1000})),
              "1 x 2 array:\n  32.0000    4.0000 \n*(C.dalloc): 2 \n");
}

TEST(MatmulProbe, RefusedInput)
{
    nt::Module m("matmul_probe");
    nt::Array A = nt::dmat(2, 3), B2 = nt::dmat(2, 1), B3 = nt::dmat(3, 1);
    nt::Array s = nt::str("ab");
    std::vector<nt::Refusal> cases = {
        {0, {A}, "nargin", "needs 2 arguments (A, B), got 1"},
        {1, {A, B3}, "nargout", "returns no result, 1 requested"},
        {0, {s, B3}, "argClass", "argument 1 (A)"},
        {0, {A, s}, "argClass", "argument 2 (B)"},
        {0, {A, B2}, "argShape",
         "argument 2 (B) needs at least 3 rows (one per column of A), got 2"},
    };
#if SIZE_MAX > 0xFFFFFFFFu
    // columns of an N-d array: 2^31+1 times 2^32, past 2^63
    nt::Array E = nt::make(mxDOUBLE_CLASS, {1, 0});
    nt::Array Bnd = nt::make(mxDOUBLE_CLASS, {0, 2147483649ULL, 4294967296ULL});
    cases.push_back({0, {E, Bnd}, "argSize", "argument 2 (B) is 0 x 9223372041149743104"});
#endif
    nt::expect_refusals("matmul_probe", cases);
}

} // namespace
