// libmx of the stand-in host: arrays of any class and dimensions.
#define NANOHOST_BUILDING_MX
#include "nanohost.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#  include <sys/mman.h>
#endif

struct nanohost_array {
    size_t mapped;    // bytes of a sparse mapping holding re, or 0
    mxClassID cls;
    bool complex;
    bool sparse;
    mwSize ndim;
    mwSize* dims;
    size_t count;     // elements (for sparse: nzmax)
    size_t elsize;
    void* re;
    void* im;
};

namespace {

long g_alive = 0;
long g_fail_countdown = 0;
size_t g_byte_limit = 0;   // 0: none

size_t element_size(mxClassID cls)
{
    switch (cls) {
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS: case mxUINT16_CLASS: case mxCHAR_CLASS: return 2;
    case mxINT8_CLASS: case mxUINT8_CLASS: case mxLOGICAL_CLASS: return 1;
    default: return sizeof(void*);
    }
}

bool injected_failure()
{
    if (g_fail_countdown <= 0) return false;
    return --g_fail_countdown == 0;
}

// Product of the extents, or SIZE_MAX when it does not fit.
size_t product(mwSize ndim, const mwSize* dims)
{
    size_t n = 1;
    for (mwSize d = 0; d < ndim; ++d) {
        if (dims[d] == 0) return 0;
        if (n > SIZE_MAX / dims[d]) n = SIZE_MAX;
        else n *= dims[d];
    }
    return n;
}

mxArray* make(mxClassID cls, mwSize ndim, const mwSize* dims, mxComplexity c, bool sparse,
              size_t count)
{
    if (injected_failure()) return nullptr;
    mwSize nd = ndim < 2 ? 2 : ndim;
    mxArray* a = static_cast<mxArray*>(std::calloc(1, sizeof(mxArray)));
    if (!a) return nullptr;
    a->dims = static_cast<mwSize*>(std::calloc(nd, sizeof(mwSize)));
    if (!a->dims) { std::free(a); return nullptr; }
    for (mwSize d = 0; d < nd; ++d) a->dims[d] = d < ndim ? dims[d] : (ndim == 0 ? 0 : 1);
    // Trailing singleton extents beyond the second are dropped, as hosts do.
    while (nd > 2 && a->dims[nd - 1] == 1) --nd;
    a->ndim = nd;
    a->cls = cls;
    a->complex = c == mxCOMPLEX;
    a->sparse = sparse;
    a->elsize = element_size(cls);
    a->count = count;
    if (count > 0) {
        if (count > SIZE_MAX / a->elsize || (g_byte_limit && count * a->elsize > g_byte_limit)) {
            std::free(a->dims);
            std::free(a);
            return nullptr;
        }
        a->re = std::calloc(count, a->elsize);
        if (a->complex) a->im = std::calloc(count, a->elsize);
        if (!a->re || (a->complex && !a->im)) {
            std::free(a->re); std::free(a->im); std::free(a->dims); std::free(a);
            return nullptr;
        }
    }
    ++g_alive;
    return a;
}

} // namespace

extern "C" {

mxArray* nh_create_array(mxClassID cls, mwSize ndim, const mwSize* dims, mxComplexity c)
{
    return make(cls, ndim, dims, c, false, product(ndim, dims));
}

void nh_fail_array_creation_at(long n) { g_fail_countdown = n; }
void nh_limit_array_bytes(size_t bytes) { g_byte_limit = bytes; }
long nh_arrays_alive(void) { return g_alive; }

mxArray* mxCreateNumericArray_700(mwSize ndim, const mwSize* dims, mxClassID cls, mxComplexity c)
{
    size_t n = product(ndim, dims);
    if (n == SIZE_MAX) return nullptr;
    return make(cls, ndim, dims, c, false, n);
}

mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID cls, mxComplexity c)
{
    return mxCreateNumericArray_700(ndim, dims, cls, c);
}

mxArray* mxCreateNumericMatrix_700(mwSize m, mwSize n, mxClassID cls, mxComplexity c)
{
    mwSize dims[2] = {m, n};
    return mxCreateNumericArray_700(2, dims, cls, c);
}

mxArray* mxCreateDoubleMatrix_700(mwSize m, mwSize n, mxComplexity c)
{
    return mxCreateNumericMatrix_700(m, n, mxDOUBLE_CLASS, c);
}

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity c)
{
    return mxCreateDoubleMatrix_700(m, n, c);
}

mxArray* mxCreateSparse_700(mwSize m, mwSize n, mwSize nzmax, mxComplexity c)
{
    mwSize dims[2] = {m, n};
    return make(mxDOUBLE_CLASS, 2, dims, c, true, nzmax == 0 ? 1 : nzmax);
}

mxArray* mxCreateString(const char* text)
{
    size_t len = text ? std::strlen(text) : 0;
    mwSize dims[2] = {len ? 1u : 0u, len};
    mxArray* a = make(mxCHAR_CLASS, 2, dims, mxREAL, false, len);
    if (a)
        for (size_t i = 0; i < len; ++i)
            static_cast<mxChar*>(a->re)[i] = static_cast<unsigned char>(text[i]);
    return a;
}

mxArray* nh_create_mapped(mxClassID cls, mwSize ndim, const mwSize* dims)
{
#if defined(__linux__)
    const size_t n = product(ndim, dims);
    mwSize one[2] = {0, 0};
    mxArray* a = make(cls, 2, one, mxREAL, false, 0);
    if (!a || n == 0 || n == SIZE_MAX || n > SIZE_MAX / a->elsize) { mxDestroyArray(a); return nullptr; }
    void* p = mmap(nullptr, n * a->elsize, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) { mxDestroyArray(a); return nullptr; }
    mwSize* d = static_cast<mwSize*>(std::calloc(ndim < 2 ? 2 : ndim, sizeof(mwSize)));
    if (!d) { munmap(p, n * a->elsize); mxDestroyArray(a); return nullptr; }
    for (mwSize k = 0; k < ndim; ++k) d[k] = dims[k];
    if (ndim < 2) d[1] = 1;
    std::free(a->dims);
    a->dims = d;
    a->ndim = ndim < 2 ? 2 : ndim;
    a->count = n;
    a->re = p;
    a->mapped = n * a->elsize;
    return a;
#else
    (void)cls; (void)ndim; (void)dims;
    return nullptr;
#endif
}

void mxDestroyArray(mxArray* a)
{
    if (!a) return;
#if defined(__linux__)
    if (a->mapped) {
        munmap(a->re, a->mapped);
        a->re = nullptr;
    }
#endif
    std::free(a->re);
    std::free(a->im);
    std::free(a->dims);
    std::free(a);
    --g_alive;
}

void* mxGetData(const mxArray* a) { return a->re; }
double* mxGetPr(const mxArray* a) { return static_cast<double*>(a->re); }
void* mxGetImagData(const mxArray* a) { return a->im; }
size_t mxGetM(const mxArray* a) { return a->dims[0]; }

size_t mxGetN(const mxArray* a)
{
    size_t n = 1;
    for (mwSize d = 1; d < a->ndim; ++d) {
        if (a->dims[d] == 0) return 0;
        n *= a->dims[d];
    }
    return n;
}

size_t mxGetNumberOfElements(const mxArray* a) { return product(a->ndim, a->dims); }
mwSize mxGetNumberOfDimensions_700(const mxArray* a) { return a->ndim; }
const mwSize* mxGetDimensions_700(const mxArray* a) { return a->dims; }
size_t mxGetElementSize(const mxArray* a) { return a->elsize; }
mxClassID mxGetClassID(const mxArray* a) { return a->cls; }

const char* mxGetClassName(const mxArray* a)
{
    switch (a->cls) {
    case mxCELL_CLASS: return "cell";
    case mxSTRUCT_CLASS: return "struct";
    case mxLOGICAL_CLASS: return "logical";
    case mxCHAR_CLASS: return "char";
    case mxDOUBLE_CLASS: return "double";
    case mxSINGLE_CLASS: return "single";
    case mxINT8_CLASS: return "int8";
    case mxUINT8_CLASS: return "uint8";
    case mxINT16_CLASS: return "int16";
    case mxUINT16_CLASS: return "uint16";
    case mxINT32_CLASS: return "int32";
    case mxUINT32_CLASS: return "uint32";
    case mxINT64_CLASS: return "int64";
    case mxUINT64_CLASS: return "uint64";
    case mxFUNCTION_CLASS: return "function_handle";
    default: return "unknown";
    }
}

int mxIsDouble(const mxArray* a) { return a->cls == mxDOUBLE_CLASS; }
int mxIsInt32(const mxArray* a) { return a->cls == mxINT32_CLASS; }
int mxIsComplex(const mxArray* a) { return a->complex; }
int mxIsSparse(const mxArray* a) { return a->sparse; }
int mxIsNumeric(const mxArray* a) { return a->cls >= mxDOUBLE_CLASS && a->cls <= mxUINT64_CLASS; }
int mxIsEmpty(const mxArray* a) { return mxGetNumberOfElements(a) == 0; }

} // extern "C"
