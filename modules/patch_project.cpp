// patch_project(image, coefficients, radius, height, width, planes, basis,
// mean): for every interior position (y, x), adds basis*(patch - mean(1:L))
// into rows 1..K of column x*height + y of coefficients, in place. The
// patch is the one patch_gather gives; basis is K x Nb with Nb <= L, and only
// the first Nb patch elements take part.
//
// Every coefficient is built as Nb successive updates c = c + d[b]*basis(m, b),
// b in increasing order, each rounded to a double. The positions are taken
// in blocks: their centred patches are gathered into a small scratch matrix
// and the block's updates run as a register-blocked matrix product whose
// innermost loop is still the one over b, so every coefficient sees exactly
// the same operations in the same order as one position at a time.
#include "cpu.h"
#include "gateway.h"
#include "patch_geometry.h"

#include <cstddef>

namespace {

typedef double v4d __attribute__((vector_size(32)));

constexpr int block_positions = 32;   // positions gathered per block

__attribute__((always_inline)) inline void load4(v4d& v, const double* p)
{
    __builtin_memcpy(&v, p, sizeof v);
}

__attribute__((always_inline)) inline void store4(double* p, const v4d& v)
{
    __builtin_memcpy(p, &v, sizeof v);
}

// Rows m0 .. m0+rows-1 (rows <= 4*NV) of NP consecutive coefficient columns
// (cols, Mc apart), updated by b = 0 .. Nb-1 of the padded basis Bp (Kp rows)
// and the centred patches D (L apart).
template <int NV, int NP>
__attribute__((always_inline)) inline void update_tile(double* cols, std::ptrdiff_t Mc,
                                                       const double* Bp, std::ptrdiff_t Kp,
                                                       const double* D, std::ptrdiff_t L,
                                                       std::ptrdiff_t Nb, std::ptrdiff_t m0,
                                                       int rows)
{
    v4d acc[NV][NP];
    #pragma GCC unroll 4
    for (int p = 0; p < NP; ++p)
        #pragma GCC unroll 4
        for (int v = 0; v < NV; ++v) {
            const double* c = cols + p * Mc + m0 + 4 * v;
            const int n = rows - 4 * v;
            if (n >= 4) {
                load4(acc[v][p], c);
            } else {   // the last rows: through a small buffer, so acc stays in registers
                double t[4] = {0.0, 0.0, 0.0, 0.0};
                #pragma GCC unroll 4
                for (int e = 0; e < n; ++e) t[e] = c[e];
                load4(acc[v][p], t);
            }
        }
    const double* B = Bp + m0;
    for (std::ptrdiff_t b = 0; b < Nb; ++b, B += Kp) {
        v4d bv[NV];
        #pragma GCC unroll 4
        for (int v = 0; v < NV; ++v) load4(bv[v], B + 4 * v);
        #pragma GCC unroll 4
        for (int p = 0; p < NP; ++p) {
            const double s = D[p * L + b];
            const v4d d = {s, s, s, s};
            #pragma GCC unroll 4
            for (int v = 0; v < NV; ++v) acc[v][p] = acc[v][p] + d * bv[v];
        }
    }
    #pragma GCC unroll 4
    for (int p = 0; p < NP; ++p)
        #pragma GCC unroll 4
        for (int v = 0; v < NV; ++v) {
            double* c = cols + p * Mc + m0 + 4 * v;
            const int n = rows - 4 * v;
            if (n >= 4) {
                store4(c, acc[v][p]);
            } else {
                double t[4];
                store4(t, acc[v][p]);
                #pragma GCC unroll 4
                for (int e = 0; e < n; ++e) c[e] = t[e];
            }
        }
}

template <int NV>
__attribute__((always_inline)) inline void update_rows(double* cols, std::ptrdiff_t Mc,
                                                       const double* Bp, std::ptrdiff_t Kp,
                                                       const double* D, std::ptrdiff_t L,
                                                       std::ptrdiff_t Nb, std::ptrdiff_t np,
                                                       std::ptrdiff_t m0, int rows)
{
    std::ptrdiff_t p = 0;
    for (; p + 4 <= np; p += 4)
        update_tile<NV, 4>(cols + p * Mc, Mc, Bp, Kp, D + p * L, L, Nb, m0, rows);
    switch (np - p) {
    case 3: update_tile<NV, 3>(cols + p * Mc, Mc, Bp, Kp, D + p * L, L, Nb, m0, rows); break;
    case 2: update_tile<NV, 2>(cols + p * Mc, Mc, Bp, Kp, D + p * L, L, Nb, m0, rows); break;
    case 1: update_tile<NV, 1>(cols + p * Mc, Mc, Bp, Kp, D + p * L, L, Nb, m0, rows); break;
    default: break;
    }
}

// Adds Bp(0:K-1, 0:Nb-1) * D(0:Nb-1, 0:np-1) into K rows of np columns.
__attribute__((always_inline)) inline void update_block(double* cols, std::ptrdiff_t Mc,
                                                        const double* Bp, std::ptrdiff_t K,
                                                        std::ptrdiff_t Kp, const double* D,
                                                        std::ptrdiff_t L, std::ptrdiff_t Nb,
                                                        std::ptrdiff_t np)
{
    std::ptrdiff_t m0 = 0;
    while (m0 < K) {
        const std::ptrdiff_t left = K - m0;
        if (left > 8) {
            const int rows = left >= 12 ? 12 : static_cast<int>(left);
            update_rows<3>(cols, Mc, Bp, Kp, D, L, Nb, np, m0, rows);
            m0 += 12;
        } else if (left > 4) {
            update_rows<2>(cols, Mc, Bp, Kp, D, L, Nb, np, m0, static_cast<int>(left));
            m0 += 8;
        } else {
            update_rows<1>(cols, Mc, Bp, Kp, D, L, Nb, np, m0, static_cast<int>(left));
            m0 += 4;
        }
    }
}

#if NANOMEX_HAVE_AVX2_PATH
NANOMEX_AVX2 void update_block_avx2(double* cols, std::ptrdiff_t Mc,
                                                       const double* Bp, std::ptrdiff_t K,
                                                       std::ptrdiff_t Kp, const double* D,
                                                       std::ptrdiff_t L, std::ptrdiff_t Nb,
                                                       std::ptrdiff_t np)
{
    update_block(cols, Mc, Bp, K, Kp, D, L, Nb, np);
}
#endif

void update_block_plain(double* cols, std::ptrdiff_t Mc, const double* Bp, std::ptrdiff_t K,
                        std::ptrdiff_t Kp, const double* D, std::ptrdiff_t L, std::ptrdiff_t Nb,
                        std::ptrdiff_t np)
{
    update_block(cols, Mc, Bp, K, Kp, D, L, Nb, np);
}

} // namespace

NANOMEX_ENTRY void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    (void)plhs;
    Gate g("patch_project", nlhs, nrhs, prhs);
    g.results(0);
    g.arguments(8, "image, coefficients, radius, height, width, planes, basis, mean");
    g.realDouble(1, "image");
    g.realDouble(2, "coefficients");
    const patch::Geometry s = patch::read_geometry(g, 3);
    g.realDouble(7, "basis");
    g.realDouble(8, "mean");
    g.writtenInPlace(2, "coefficients");
    if (s.r < 0) g.fail(3, "radius", "setting", "must be at least 0, got %lld", s.r);
    if (s.C < 0) g.fail(6, "planes", "setting", "must be at least 0, got %lld", s.C);
    if (s.L > 2147483647LL)
        g.fail(3, "radius", "setting",
               "gives a patch length planes*(2*radius+1)^2 of %lld; at most 2^31-1 is supported",
               s.L);
    g.atMostColumns(7, "basis", s.L, "one per patch element, planes*(2*radius+1)^2");
    g.atMostRows(7, "basis", g.rows(2), "the rows of coefficients");
    g.atLeastElements(8, "mean", s.L, "the patch length planes*(2*radius+1)^2");
    const bool positions = s.H > 0 && s.W > 0;
    if (positions) {
        patch::check_image(g, 1, s);
        g.atLeastColumns(2, "coefficients", s.positions, "one per position, height*width");
    }

    run(g, [&] {
        nanoMat<double> image(prhs[0]);
        nanoMat<double> coefficients(prhs[1]);
        nanoMat<double> basis(prhs[6]);
        nanoMat<double> mean(prhs[7]);
        const std::ptrdiff_t L = s.L, K = basis.M, Nb = basis.N, Mc = coefficients.M;
        // The centred patches of one block of positions, one per column.
        nanoMat<double> d(static_cast<int>(L), block_positions);
        if (!positions || K == 0) return;
        const std::ptrdiff_t Kp = padded_to_4(K);
        // The basis with its rows padded to a multiple of four; the padding
        // rows are zeros whose results are never stored.
        nanoMat<double> Bp(static_cast<int>(Kp), static_cast<int>(Nb), 0.0);
        for (std::ptrdiff_t b = 0; b < Nb; ++b)
            for (std::ptrdiff_t m = 0; m < K; ++m) Bp.data[m + b * Kp] = basis.data[m + b * K];

        const bool avx2 = cpu_has_avx2();
        // The plane size saturates: with no planes (C = 0) a bordered plane
        // may exceed every integer type, and it is then never used.
        const std::ptrdiff_t H = s.H, Hp = s.Hp, plane = patch::product(s.Hp, s.Wp), side = s.side;
        const std::ptrdiff_t total = s.positions;
        const double* mu = mean.data;
        std::ptrdiff_t y = 0, x = 0;
        for (std::ptrdiff_t k0 = 0; k0 < total; k0 += block_positions) {
            const std::ptrdiff_t np = total - k0 < block_positions ? total - k0 : block_positions;
            for (std::ptrdiff_t p = 0; p < np; ++p) {
                // Centre: d(e, p) = image element - mean[e], in patch order.
                double* dp = d.data + p * L;
                const double* corner = image.data + y + x * Hp;
                std::ptrdiff_t e = 0;
                for (std::ptrdiff_t z = 0; z < s.C; ++z)
                    for (std::ptrdiff_t j = 0; j < side; ++j, e += side) {
                        const double* col = corner + j * Hp + z * plane;
                        for (std::ptrdiff_t i = 0; i < side; ++i) dp[e + i] = col[i] - mu[e + i];
                    }
                if (++y == H) { y = 0; ++x; }
            }
            double* cols = coefficients.data + k0 * Mc;
#if NANOMEX_HAVE_AVX2_PATH
            if (avx2) {
                update_block_avx2(cols, Mc, Bp.data, K, Kp, d.data, L, Nb, np);
                continue;
            }
#endif
            update_block_plain(cols, Mc, Bp.data, K, Kp, d.data, L, Nb, np);
        }
        (void)avx2;
    });
}
