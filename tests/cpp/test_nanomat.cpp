// The matrix class itself: ownership, copies, printing, checked access,
// column normalisation.
#include "alloc_hooks.h"
#include "harness.h"
#include "nanoMat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

// Array allocations are counted (alloc_hooks.cpp) so that "freed exactly
// once" can be observed. Under valgrind, which puts its own allocator in
// their place, the counts stay at zero and only valgrind's own checks apply.
static long& g_array_news = alloc_hooks::array_news;
// Bound by reference, so each read sees the current count, not the value at start-up.
static long& g_array_deletes = alloc_hooks::array_deletes;

namespace {

// Whether this program's array new and delete are the ones that run.
bool counting_observable()
{
    const long before = g_array_news;
    // The volatile pointer keeps the compiler from removing the unused new and delete pair. The
    // probe raises both counts by one itself, so a caller must read its counts before calling
    // this, as EXPECT_ALLOCATIONS does.
    char* volatile p = new char[1];
    delete[] p;
    return g_array_news != before;
}

// Takes the counts at construction and reports the differences since. Host arrays have to be made
// before it, or their array allocations could be counted too.
struct Counts {
    long news0 = g_array_news, deletes0 = g_array_deletes;
    long news() const { return g_array_news - news0; }
    long deletes() const { return g_array_deletes - deletes0; }
};

// The array allocations made and freed since c was taken.
#define EXPECT_ALLOCATIONS(c, n, d)                        \
    do {                                                   \
        const long news_ = (c).news(), deletes_ = (c).deletes(); \
        if (counting_observable()) {                       \
            EXPECT_EQ(news_, (n)) << "allocations";        \
            EXPECT_EQ(deletes_, (d)) << "frees";           \
        }                                                  \
    } while (0)

// A flag of 0 in *dalloc marks borrowed storage: the view reads and writes the host's buffer, and
// its destructor leaves that buffer alone.
TEST(NanoMat, ViewOfHostArrayBorrowsAndLeavesElements)
{
    nt::Array a = nt::dmat(2, 3, {1, 2, 3, 4, 5, 6});
    Counts c;
    {
        nanoMat<double> v(a.get());
        EXPECT_EQ(v.data, a.pr());
        EXPECT_EQ(v.M, 2);
        EXPECT_EQ(v.N, 3);
        EXPECT_EQ(*v.dalloc, 0);
        EXPECT_EQ(v(1, 2), 6.0);
        // Row 0 of column 1 is offset 0 + 1 * 2 = 2, so the write shows up as the third host
        // element.
        v(0, 1) = 30;
    }
    EXPECT_ALLOCATIONS(c, 0, 0);
    EXPECT_EQ(a.values(), (std::vector<double>{1, 2, 30, 4, 5, 6}));
}

TEST(NanoMat, OwnedConstructorsAndDeepCopy)
{
    Counts c;
    {
        nanoMat<double> z(3, 2, 0.5);
        EXPECT_EQ(*z.dalloc, 1);
        for (int e = 0; e < 6; ++e) EXPECT_EQ(z(e), 0.5);
        nanoMat<double> copy(z);
        EXPECT_NE(copy.data, z.data);
        EXPECT_EQ(*copy.dalloc, 1);
        EXPECT_EQ(*z.dalloc, 1);
        copy(4) = 7;
        EXPECT_EQ(z(4), 0.5);
        EXPECT_EQ(copy(1, 1), 7.0);   // element 4 of a 3-row matrix
        // Each matrix needs a flag of its own; with a shared one, changing the ownership of one
        // copy would change the other's.
        EXPECT_NE(copy.dalloc, z.dalloc);
    }
    EXPECT_ALLOCATIONS(c, 2, 2);
}

TEST(NanoMat, CopyOfBorrowedViewIsIndependent)
{
    nt::Array a = nt::dmat(2, 2, {1, 2, 3, 4});
    nanoMat<double> v(a.get());
    // Copying a borrowed view allocates a buffer, so the copy owns its data (flag 1) while the
    // source stays borrowed (flag 0).
    nanoMat<double> copy(v);
    EXPECT_EQ(*copy.dalloc, 1);
    EXPECT_EQ(*v.dalloc, 0);
    copy(0) = -1;
    EXPECT_EQ(a[0], 1.0);
}

TEST(NanoMat, HandoverCopyTakesBufferAndFreesItOnce)
{
    Counts c;
    {
        nanoMat<double> src(2, 2, 1.0);
        *src.dalloc = 2;
        // Flag 2 makes this copy take the pointer instead of duplicating the elements. Ownership
        // moves with it: the copy ends at 1 and the source at 0. The copy is destroyed first and
        // frees the buffer, then the source's destructor must leave it alone.
        nanoMat<double> copy(src);
        EXPECT_EQ(copy.data, src.data);
        EXPECT_EQ(*copy.dalloc, 1);
        EXPECT_EQ(*src.dalloc, 0);
        EXPECT_EQ(src(3), 1.0);   // still a valid view
    }
    EXPECT_ALLOCATIONS(c, 1, 1);
}

// If no copy takes up the offered buffer, the matrix still owns it, so the destructor has to free
// it for flag 2 as well as for 1.
TEST(NanoMat, HandoverFlagAloneStillFreesOnce)
{
    Counts c;
    {
        nanoMat<double> m(4, 1);
        *m.dalloc = 2;
    }
    EXPECT_ALLOCATIONS(c, 1, 1);
}

TEST(NanoMat, PrintMeDoubleWritesToHostConsole)
{
    nt::Array a = nt::dmat(2, 3, {1, 2, 3, 4, 5, 6});
    nanoMat<double> v(a.get());
    nh_console_clear();
    v.printMe();
    EXPECT_EQ(std::string(nh_console()),
              "2 x 3 array:\n"
              "   1.0000    3.0000    5.0000 \n"
              "   2.0000    4.0000    6.0000 \n");
    // values that fill the field: the space flag still sets positive ones apart
    nt::Array wide = nt::dmat(1, 2, {12345.6789, -1234.56789});
    nanoMat<double> w(wide.get());
    nh_console_clear();
    w.printMe();
    // 12345.6789 already fills ten characters, and the space flag adds an eleventh in front. The
    // negative value is rounded to four decimals and has its sign there instead.
    EXPECT_EQ(std::string(nh_console()), "1 x 2 array:\n 12345.6789 -1234.5679 \n");
}

TEST(NanoMat, PrintMeEmptyShapes)
{
    struct Case { size_t m, n; const char* text; };
    // With no rows only the header appears. With 3 rows and no columns each row still ends its
    // line, giving three newlines after the header's own.
    for (const Case& k : {Case{0, 3, "0 x 3 array:\n"}, Case{3, 0, "3 x 0 array:\n\n\n\n"}}) {
        nt::Array a = nt::dmat(k.m, k.n);
        nanoMat<double> v(a.get());
        nh_console_clear();
        v.printMe();
        EXPECT_EQ(std::string(nh_console()), k.text) << k.m << " x " << k.n;
    }
}

TEST(NanoMat, PrintMeIntWritesToStandardOutput)
{
    nt::Array a = nt::imat(2, 2, {1, -2, 30, 4});
    nanoMat<int> v(a.get());
    nh_console_clear();
    // The int version prints to standard output, so that stream is captured, and the host console
    // is checked to be empty.
    testing::internal::CaptureStdout();
    v.printMe();
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "2 x 2 array:\n 1  30 \n-2  4 \n");
    EXPECT_EQ(std::string(nh_console()), "");
}

TEST(NanoMat, CheckedAccessMessagesAndElementZeroFallback)
{
    nt::Array a = nt::dmat(2, 3, {10, 11, 12, 13, 14, 15});
    nanoMat<double, true> v(a.get());
    struct Case { int i, j; const char* text; };
    // The row index is tested before the column index and only the first failure is reported: (-1,
    // 7) is wrong in both but names i alone.
    const Case cases[] = {
        {-1, 7, "illegal index: (i,j), i<0  \n"},
        {2, 0, "illegal index: (i,j), i>=M \n"},
        {0, -1, "illegal index: (i,j), j<0  \n"},
        {1, 3, "illegal index: (i,j), j>=N  3>=3 \n"},
    };
    for (const Case& k : cases) {
        nh_console_clear();
        EXPECT_EQ(&v(k.i, k.j), &v.data[0]) << k.text;
        EXPECT_EQ(std::string(nh_console()), k.text);
    }
    nh_console_clear();
    // Six elements make 5 the last linear index, so 6 is the first one refused.
    EXPECT_EQ(&v(6), &v.data[0]);
    EXPECT_EQ(std::string(nh_console()), "illegal index: (i), i>=M*N  6>=6 M=2  N=3 \n");
    nh_console_clear();
    EXPECT_EQ(&v(-4), &v.data[0]);
    EXPECT_EQ(std::string(nh_console()), "illegal index: (i), i<0 -4<0 \n");

    // A write through a bad index overwrites element 0; good indices are silent.
    nh_console_clear();
    v(5, 5) = 99;
    EXPECT_EQ(a[0], 99.0);
    EXPECT_EQ(v(1, 2), 15.0);
    EXPECT_EQ(v(5), 15.0);
    EXPECT_EQ(std::string(nh_console()), "illegal index: (i,j), i>=M \n");
}

TEST(NanoMat, UncheckedAccessIsTheDefault)
{
    nt::Array a = nt::dmat(2, 2, {1, 2, 3, 4});
    nanoMat<double> v(a.get());
    nh_console_clear();
    EXPECT_EQ(&v(1, 1), &v.data[3]);
    EXPECT_EQ(std::string(nh_console()), "");
}

TEST(NanoMat, OffsetsUsePointerWidthArithmetic)
{
    if (sizeof(void*) < 8) GTEST_SKIP() << "needs a 64-bit address space";
    // A 65536 x 65536 view over a sparse mapping: element (65535, 65535) lies
    // at offset 2^32 - 1, past what a 32-bit product can express.
    const std::size_t n = std::size_t(1) << 32;
    void* p = mmap(nullptr, n * sizeof(double), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) GTEST_SKIP() << "no 32 GiB sparse mapping on this machine";
    double* base = static_cast<double*>(p);
    {
        nt::Array a = nt::dscalar(0);
        // The view starts on a 1 x 1 host array and has its public fields redirected to the
        // mapping. Being borrowed, it will not free the mapping, which is released by munmap
        // below.
        nanoMat<double> v(a.get());
        v.data = base;
        v.M = 65536;
        v.N = 65536;
        // The offset is 65535 + 65535 * 65536 = 4294967295, the last element of the mapping.
        v(65535, 65535) = 5;
        v(4294967294LL) = 4;
        EXPECT_EQ(v.count(), std::ptrdiff_t(4294967296LL));
        // Puts the host pointer back before the view is destroyed, so the destructor sees the
        // state it was built with.
        v.data = a.pr();
    }
    EXPECT_EQ(base[n - 1], 5.0);
    EXPECT_EQ(base[n - 2], 4.0);
    munmap(p, n * sizeof(double));
}

TEST(NanoMat, NormalizeColumn)
{
    nt::Array a = nt::dmat(3, 2, {9, 9, 9, 1, 1, 2});
    nanoMat<double> v(a.get());
    // Column 1 sums to 4, giving 0.25, 0.25 and 0.5; the nines show that column 0 is not touched.
    v.normalizeColumn(1);
    EXPECT_EQ(a.values(), (std::vector<double>{9, 9, 9, 0.25, 0.25, 0.5}));
    // each element divided by the sum: 3/5 is 0.6, 3*(1/5) is not
    nt::Array d = nt::dmat(3, 1, {1, 1, 3});
    nanoMat<double> vd(d.get());
    vd.normalizeColumn(0);
    EXPECT_EQ(d.values(), (std::vector<double>{1.0 / 5, 1.0 / 5, 3.0 / 5}));

    nt::Array z = nt::dmat(2, 1, {0, 0});
    nanoMat<double> vz(z.get());
    vz.normalizeColumn(0);   // 0/0: NaN, no guard
    EXPECT_TRUE(std::isnan(z[0]) && std::isnan(z[1]));

    nt::Array e = nt::dmat(0, 1);
    nanoMat<double> ve(e.get());
    ve.normalizeColumn(0);   // M = 0: nothing to do
}

} // namespace
