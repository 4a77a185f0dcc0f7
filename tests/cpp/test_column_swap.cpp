// column_swap through the stand-in host.
#include "harness.h"
#include "refusals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace {

// A with column c (0-based) holding 10*c + r + 1.
nt::Array columns(size_t M, size_t N)
{
    nt::Array a = nt::dmat(M, N);
    for (size_t c = 0; c < N; ++c)
        for (size_t r = 0; r < M; ++r) a.pr()[r + c * M] = 10.0 * double(c) + double(r) + 1;
    return a;
}

// Which original column (0-based) each column of A now holds.
std::vector<int> order(const nt::Array& A)
{
    std::vector<int> o;
    for (size_t c = 0; c < A.cols(); ++c) o.push_back(int((A[c * A.rows()] - 1) / 10));
    return o;
}

nt::Result swap(const nt::Array& A, const nt::Array& P)
{
    return nt::Module("column_swap").call(0, {A, P});
}

TEST(ColumnSwap, WorkedExamples)
{
    struct Case { std::vector<int32_t> P; std::vector<int> want; };
    const Case cases[] = {
        {{3, 1, 2}, {1, 0, 2}},      // u, v, z -> v, u, z
        {{2, 2}, {1, 0}},            // exchanged, then column 2 with itself
        {{2, 1}, {0, 1}},            // exchanged and back
        {{1, 2, 3, 4}, {0, 1, 2, 3}},
        {{2, 1, 7, -4}, {0, 1}},     // only the first N entries are read
    };
    for (const Case& k : cases) {
        nt::Array A = columns(3, k.want.size());
        nt::Array P = nt::imat(1, k.P.size());
        for (size_t e = 0; e < k.P.size(); ++e) P.ir()[e] = k.P[e];
        ASSERT_TRUE(swap(A, P).ok);
        EXPECT_EQ(order(A), k.want);
        nt::Array fresh = columns(3, k.want.size());
        for (size_t c = 0; c < A.cols(); ++c)   // whole columns move
            for (size_t r = 0; r < 3; ++r)
                EXPECT_EQ(A[r + 3 * c], fresh[r + 3 * size_t(k.want[c])]);
    }
}

TEST(ColumnSwap, SequenceOfExchangesOnRandomVectors)
{
    std::mt19937 gen(3);
    const double odd[] = {std::numeric_limits<double>::quiet_NaN(),
                          -std::numeric_limits<double>::infinity(), -0.0};
    // M = 0 stands for a random 1..9 rows; 8200 and 16389 rows are more than
    // the block of rows the module moves round a cycle at a time (8192).
    struct Shape { size_t M, N; };
    for (const Shape& shape : {Shape{0, 1}, Shape{0, 2}, Shape{0, 5}, Shape{0, 16},
                               Shape{0, 33}, Shape{8200, 9}, Shape{16389, 5}}) {
        const size_t N = shape.N, M = shape.M ? shape.M : 1 + gen() % 9;
        nt::Array A = columns(M, N), P = nt::imat(N, 1);
        for (size_t e = 0; e < A.numel(); e += 4) A.pr()[e] = odd[e % 3];   // moved unchanged
        std::vector<double> want = A.values();
        for (size_t c = 0; c < N; ++c) {
            const size_t q = gen() % N;
            P.ir()[c] = int32_t(q + 1);
            for (size_t r = 0; r < M; ++r) std::swap(want[r + c * M], want[r + q * M]);
        }
        ASSERT_TRUE(swap(A, P).ok);
        EXPECT_EQ(std::memcmp(want.data(), A.pr(), want.size() * sizeof(double)), 0) << N;
    }
}

TEST(ColumnSwap, EmptyMatrices)
{
    nt::Array A0 = nt::dmat(0, 3), P = nt::irow({3, 1, 2});
    EXPECT_TRUE(swap(A0, P).ok);
    nt::Array B = nt::dmat(4, 0), Pe = nt::imat(0, 0);
    EXPECT_TRUE(swap(B, Pe).ok);
}

TEST(ColumnSwap, RefusedInputLeavesTheMatrixUnchanged)
{
    nt::Module m("column_swap");
    nt::Array A = columns(4, 3);
    nt::Array P = nt::irow({2, 3, 1}), short_P = nt::irow({2, 3}), zero = nt::irow({2, 0, 1});
    nt::Array big = nt::irow({2, 3, 4}), late = nt::irow({3, 1, -1});   // bad last entry
    nt::Array dP = nt::drow({2, 3, 1}), i32 = nt::make(mxINT32_CLASS, {4, 3});
    const std::vector<nt::Refusal> cases = {
        {0, {A}, "nargin", "needs 2 arguments"},
        {1, {A, P}, "nargout", "returns no result"},
        {0, {i32, P}, "argClass", "argument 1 (A)"},
        {0, {A, dP}, "argClass", "argument 2 (P) must be an int32 array, got double"},
        {0, {A, short_P}, "argSize", "needs at least 3 elements"},
        {0, {A, zero}, "indexRange", "element 2 is 0; it must lie in 1..3"},
        {0, {A, big}, "indexRange", "element 3 is 4"},
        {0, {A, late}, "indexRange", "element 3 is -1"},
    };
    nt::expect_refusals("column_swap", cases);
    nt::expect_shared_storage_refused("column_swap", 0, {A, P}, {1}, {"A", "P"});
}

} // namespace
