// libmx of the stand-in host: arrays of any class and dimensions, through
// the compatible-32-bit (_700, int extents) and the large-array (_730,
// size_t extents) interfaces.
#define NANOHOST_BUILDING_MX
#include "nanohost.h"

#include <climits>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#  include <sys/mman.h>
#  include <unistd.h>
#endif

// Makes arrays for modules and the loader, answers queries about them and frees them. The int
// entry points check and widen their extents, then join the size_t ones; every array is built by
// make, which allocates the header, the extents in both widths and the elements. File-wide
// settings steer make and the error path: an injected failure, a byte limit, tiling, and whether a
// failed creation raises or gives NULL. They act on later creations, so they must be set
// beforehand. Each success adds one to a live count that mxDestroyArray takes off again.
struct nanohost_array {
    size_t mapped;    // bytes of a sparse mapping holding re, or 0
    bool view;        // re lies in another array's storage (nh_create_view)
    mxClassID cls;
    bool complex;
    bool sparse;
    size_t ndim;
    size_t* dims;
    int* dims32;      // the same extents for the compatible-32-bit interface
    size_t count;     // elements (for sparse: nzmax)
    size_t elsize;
    void* re;
    void* im;
};

namespace {

long g_alive = 0;
// Creations left until one is made to fail; zero or less means no failure is pending.
long g_fail_countdown = 0;
size_t g_byte_limit = 0;   // 0: none
bool g_creation_raises = false;
bool g_dirty_bools = false;
nh_error_raiser g_raiser = nullptr;
size_t g_tile_from = 0;   // 0: arrays are never tiled
#if defined(__linux__) && defined(MFD_CLOEXEC)
// Each g_tile_segment bytes of a tiled array are backed by only g_tile_bytes of memory, repeated
// along the segment.
size_t g_tile_segment = 0;
size_t g_tile_bytes = 0;
#endif

size_t element_size(mxClassID cls)
{
    switch (cls) {
    case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
    case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
    case mxINT16_CLASS: case mxUINT16_CLASS: case mxCHAR_CLASS: return 2;
    case mxINT8_CLASS: case mxUINT8_CLASS: case mxLOGICAL_CLASS: return 1;
    // Cells, structs and other classes hold one pointer per element.
    default: return sizeof(void*);
    }
}

// Counts down one per call of make and fails exactly once: from 3, two creations pass, the third
// fails, and the counter then rests at 0.
bool injected_failure()
{
    if (g_fail_countdown <= 0) return false;
    return --g_fail_countdown == 0;
}

// Product of the extents, or SIZE_MAX when it does not fit.
size_t product(size_t ndim, const size_t* dims)
{
    size_t n = 1;
    for (size_t d = 0; d < ndim; ++d) {
        // A zero extent gives 0 even after an earlier overflow. SIZE_MAX stays put under further
        // nonzero extents, so the overflow mark is not lost.
        if (dims[d] == 0) return 0;
        if (n > SIZE_MAX / dims[d]) n = SIZE_MAX;
        else n *= dims[d];
    }
    return n;
}

// The extents again as ints, saturated (a module of the compatible-32-bit
// interface refuses such an array from mxGetM and mxGetN anyway).
bool set_dims(mxArray* a, size_t nd)
{
    // The new copy is allocated before the old one is freed, so on failure the array keeps its
    // former dims32 and ndim. a->dims must already hold nd extents.
    int* d32 = static_cast<int*>(std::calloc(nd, sizeof(int)));
    if (!d32) return false;
    for (size_t d = 0; d < nd; ++d)
        d32[d] = a->dims[d] > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(a->dims[d]);
    std::free(a->dims32);
    a->dims32 = d32;
    a->ndim = nd;
    return true;
}

// The elements of a tiled array (nh_tile_arrays_from): the range is
// reserved whole, then each tile's stretch of it mapped onto its segment's
// tile of one memory file, with the page tables filled at once (every
// element will be touched). NULL when that cannot be had.
void* map_tiled(size_t bytes)
{
#if defined(__linux__) && defined(MFD_CLOEXEC)
    const size_t segment = g_tile_segment, tile = g_tile_bytes;
    const int fd = memfd_create("nanohost-tiled", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    // Rounded up, so a partial last segment gets its own tile. With 10 pages, segments of 4 and
    // tiles of 2, there are 3 segments and the file has 6 pages.
    const size_t segments = bytes / segment + (bytes % segment != 0);
    char* base = nullptr;
    if (ftruncate(fd, static_cast<off_t>(segments * tile)) == 0) {
        // The reservation claims one contiguous range, so the MAP_FIXED mappings below replace
        // only addresses that belong to this array.
        void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        base = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
    }
    // In the same example, array pages 0 and 2 both map file page 0, 4 and 6 map page 2, and 8
    // maps page 4. Elements a tile apart within a segment are thus the same memory, and a write to
    // one shows in the other.
    for (size_t off = 0; base && off < bytes; off += tile) {
        const size_t len = bytes - off < tile ? bytes - off : tile;
        if (mmap(base + off, len, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED | MAP_POPULATE, fd,
                 static_cast<off_t>(off / segment * tile)) == MAP_FAILED) {
            // Unmapping the whole range drops the tiles placed so far together with the rest of
            // the reservation.
            munmap(base, bytes);
            base = nullptr;
        }
    }
    // The mappings keep the memory file alive after its descriptor is closed.
    close(fd);
    return base;
#else
    (void)bytes;
    return nullptr;
#endif
}

// Frees the header and extents only; the elements must be gone already. Null extents are fine, so
// make can use it on a half-built array.
void release(mxArray* a)
{
    std::free(a->dims);
    std::free(a->dims32);
    std::free(a);
}

// Returns NULL on any failure, with everything undone and g_alive unchanged. The count is given
// apart from the extents: it is nzmax for a sparse array, and 0 when the caller attaches storage
// itself, which also bypasses the byte limit and tiling.
mxArray* make(mxClassID cls, size_t ndim, const size_t* dims, mxComplexity c, bool sparse,
              size_t count)
{
    if (injected_failure()) return nullptr;
    size_t nd = ndim < 2 ? 2 : ndim;
    mxArray* a = static_cast<mxArray*>(std::calloc(1, sizeof(mxArray)));
    if (!a) return nullptr;
    a->dims = static_cast<size_t*>(std::calloc(nd, sizeof(size_t)));
    if (!a->dims) { std::free(a); return nullptr; }
    // Missing extents are filled in: {5} becomes 5x1, and no extents at all become 0x0.
    for (size_t d = 0; d < nd; ++d) a->dims[d] = d < ndim ? dims[d] : (ndim == 0 ? 0 : 1);
    // Trailing singleton extents beyond the second are dropped, as hosts do.
    while (nd > 2 && a->dims[nd - 1] == 1) --nd;
    // Runs after the trimming, so 3x4x1x1 is recorded as two extents, 3x4, in both widths.
    if (!set_dims(a, nd)) { release(a); return nullptr; }
    a->cls = cls;
    a->complex = c == mxCOMPLEX;
    a->sparse = sparse;
    a->elsize = element_size(cls);
    a->count = count;
    if (count > 0) {
        // The division comes first, so the product in the limit test and below cannot wrap.
        if (count > SIZE_MAX / a->elsize || (g_byte_limit && count * a->elsize > g_byte_limit)) {
            release(a);
            return nullptr;
        }
        // Only full real arrays are tiled. If the mapping fails the creation fails, with no
        // fallback to ordinary memory.
        if (g_tile_from && !sparse && !a->complex && count * a->elsize >= g_tile_from) {
            a->re = map_tiled(count * a->elsize);
            if (!a->re) { release(a); return nullptr; }
            // A nonzero mapped tells mxDestroyArray to unmap the elements instead of freeing them.
            a->mapped = count * a->elsize;
        } else {
            a->re = std::calloc(count, a->elsize);
            if (a->complex) a->im = std::calloc(count, a->elsize);
            if (!a->re || (a->complex && !a->im)) {
                std::free(a->re); std::free(a->im); release(a);
                return nullptr;
            }
        }
    }
    ++g_alive;
    return a;
}

// An array that cannot be made: NULL, or the host's out-of-memory error when
// creation failures raise (as in MATLAB, whose mxCreate functions never
// return NULL to a module).
mxArray* unavailable(const char* what)
{
    if (g_creation_raises && g_raiser) {
        char text[160];
        std::snprintf(text, sizeof text, "%s: out of memory", what);
        // The raiser installed by mex.cpp copies the text before it jumps or throws, so a local
        // buffer is enough. It does not come back here, so callers must hold no memory at this
        // point.
        g_raiser("nanohost:outOfMemory", text);
    }
    return nullptr;
}

// An element count that overflows is refused before make, so it does not use up a step of the
// failure countdown.
mxArray* numeric(const char* what, size_t ndim, const size_t* dims, mxClassID cls, mxComplexity c)
{
    size_t n = product(ndim, dims);
    mxArray* a = n == SIZE_MAX ? nullptr : make(cls, ndim, dims, c, false, n);
    return a ? a : unavailable(what);
}

// Extents of the compatible-32-bit interface; false for a negative one.
bool widen(int ndim, const int* dims, size_t* out)
{
    for (int d = 0; d < ndim; ++d) {
        if (dims[d] < 0) return false;
        out[d] = static_cast<size_t>(dims[d]);
    }
    return true;
}

// The class queries of the real hosts return bool, whose register holds the
// value in its low byte only: the bits above are undefined. They are defined
// here with the same register layout, so that the dirty mode can fill the
// upper bits the way such a host may, and a caller that tests the whole
// register reads every false as true.
unsigned truth(bool b)
{
    // In dirty mode false is 0x5a5a5a00 and true is 0x5a5a5a01; the low byte is right either way.
    return (g_dirty_bools ? 0x5a5a5a00u : 0u) | (b ? 1u : 0u);
}

} // namespace

extern "C" {

void nh_set_error_raiser(nh_error_raiser raise) { g_raiser = raise; }
void nh_set_creation_raises(int raises) { g_creation_raises = raises != 0; }
void nh_dirty_bool_results(int on) { g_dirty_bools = on != 0; }

// Bypasses unavailable, so failure gives NULL even when creation failures are set to raise.
mxArray* nh_create_array(mxClassID cls, size_t ndim, const size_t* dims, mxComplexity c)
{
    return make(cls, ndim, dims, c, false, product(ndim, dims));
}

// 1 fails the next creation, and 0 cancels a pending failure. Views and mapped arrays count as
// creations too.
void nh_fail_array_creation_at(long n) { g_fail_countdown = n; }
void nh_limit_array_bytes(size_t bytes) { g_byte_limit = bytes; }

// Returns 1 when the setting is taken and 0 when it is refused, which leaves the former one in
// force. Zero bytes turns tiling off.
int nh_tile_arrays_from(size_t bytes, size_t segment, size_t tile)
{
#if defined(__linux__) && defined(MFD_CLOEXEC)
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Mappings start on page boundaries, so a tile must be whole pages; a segment must be whole
    // tiles so that no tile straddles two segments. With 4096-byte pages, a tile of 8192 and a
    // segment of 32768 pass, while a tile of 6000 does not.
    if (bytes && (tile == 0 || tile % page != 0 || segment % tile != 0)) return 0;
    g_tile_from = bytes;
    g_tile_segment = segment;
    g_tile_bytes = tile;
    return 1;
#else
    (void)segment; (void)tile;
    // Without memory files, only the request to turn tiling off succeeds.
    return bytes == 0;
#endif
}
long nh_arrays_alive(void) { return g_alive; }

mxArray* mxCreateNumericArray_730(size_t ndim, const size_t* dims, mxClassID cls, mxComplexity c)
{
    return numeric("mxCreateNumericArray", ndim, dims, cls, c);
}

mxArray* mxCreateNumericMatrix_730(size_t m, size_t n, mxClassID cls, mxComplexity c)
{
    size_t dims[2] = {m, n};
    return numeric("mxCreateNumericMatrix", 2, dims, cls, c);
}

mxArray* mxCreateDoubleMatrix_730(size_t m, size_t n, mxComplexity c)
{
    size_t dims[2] = {m, n};
    return numeric("mxCreateDoubleMatrix", 2, dims, mxDOUBLE_CLASS, c);
}

mxArray* mxCreateSparse_730(size_t m, size_t n, size_t nzmax, mxComplexity c)
{
    size_t dims[2] = {m, n};
    // Storage follows nzmax, not m times n, so very large extents cost nothing. At least one
    // element is kept, so re is not null.
    mxArray* a = make(mxDOUBLE_CLASS, 2, dims, c, true, nzmax == 0 ? 1 : nzmax);
    return a ? a : unavailable("mxCreateSparse");
}

mxArray* mxCreateNumericArray_700(int ndim, const int* dims, mxClassID cls, mxComplexity c)
{
    size_t wide[64];
    // The bound of 64 is tested before widen writes into the fixed buffer.
    if (ndim < 0 || ndim > 64 || !widen(ndim, dims, wide)) return unavailable("mxCreateNumericArray");
    return numeric("mxCreateNumericArray", static_cast<size_t>(ndim), wide, cls, c);
}

mxArray* mxCreateNumericMatrix_700(int m, int n, mxClassID cls, mxComplexity c)
{
    int dims[2] = {m, n};
    return mxCreateNumericArray_700(2, dims, cls, c);
}

mxArray* mxCreateDoubleMatrix_700(int m, int n, mxComplexity c)
{
    int dims[2] = {m, n};
    return mxCreateNumericArray_700(2, dims, mxDOUBLE_CLASS, c);
}

mxArray* mxCreateSparse_700(int m, int n, int nzmax, mxComplexity c)
{
    // Tested before the casts, which would turn a negative int into a huge size_t.
    if (m < 0 || n < 0 || nzmax < 0) return unavailable("mxCreateSparse");
    return mxCreateSparse_730(static_cast<size_t>(m), static_cast<size_t>(n),
                              static_cast<size_t>(nzmax), c);
}

mxArray* mxCreateDoubleMatrix(int m, int n, mxComplexity c)
{
    return mxCreateDoubleMatrix_700(m, n, c);
}

mxArray* mxCreateNumericArray(int ndim, const int* dims, mxClassID cls, mxComplexity c)
{
    return mxCreateNumericArray_700(ndim, dims, cls, c);
}

mxArray* mxCreateString(const char* text)
{
    size_t len = text ? std::strlen(text) : 0;
    // "abc" gives 1x3; null or empty text gives 0x0.
    size_t dims[2] = {len ? 1u : 0u, len};
    mxArray* a = make(mxCHAR_CLASS, 2, dims, mxREAL, false, len);
    if (!a) return unavailable("mxCreateString");
    // Going through unsigned char keeps bytes above 127 positive: 0xE9 becomes 233 and is not
    // sign-extended.
    for (size_t i = 0; i < len; ++i)
        static_cast<mxChar*>(a->re)[i] = static_cast<unsigned char>(text[i]);
    return a;
}

// Makes an array whose pages take memory only when touched, so its extents may exceed what could
// be allocated. It starts as an empty 0x0 array, then receives the mapping and the real extents.
mxArray* nh_create_mapped(mxClassID cls, size_t ndim, const size_t* dims)
{
#if defined(__linux__)
    const size_t n = product(ndim, dims);
    size_t one[2] = {0, 0};
    mxArray* a = make(cls, 2, one, mxREAL, false, 0);
    if (!a || n == 0 || n == SIZE_MAX || n > SIZE_MAX / a->elsize) { mxDestroyArray(a); return nullptr; }
    void* p = mmap(nullptr, n * a->elsize, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) { mxDestroyArray(a); return nullptr; }
    const size_t nd = ndim < 2 ? 2 : ndim;
    size_t* d = static_cast<size_t*>(std::calloc(nd, sizeof(size_t)));
    if (!d) { munmap(p, n * a->elsize); mxDestroyArray(a); return nullptr; }
    for (size_t k = 0; k < ndim; ++k) d[k] = dims[k];
    if (ndim < 2) d[1] = 1;
    // From here the array owns the mapping and the new extents, so a failure in set_dims, which
    // reads a->dims, is undone by mxDestroyArray alone.
    std::free(a->dims);
    a->dims = d;
    a->re = p;
    a->mapped = n * a->elsize;
    a->count = n;
    if (!set_dims(a, nd)) { mxDestroyArray(a); return nullptr; }
    return a;
#else
    (void)cls; (void)ndim; (void)dims;
    return nullptr;
#endif
}

// The view shares the elements of the other array, so writes show in both, and that array must
// outlive it. The offset is in bytes.
mxArray* nh_create_view(const mxArray* of, size_t offset, mxClassID cls, size_t ndim,
                        const size_t* dims)
{
    if (!of || of->sparse || of->complex) return nullptr;
    const size_t n = product(ndim, dims), have = of->count * of->elsize;
    const size_t bytes = n == SIZE_MAX || n > SIZE_MAX / element_size(cls) ? SIZE_MAX
                                                                           : n * element_size(cls);
    // The offset is tested first so that the subtraction cannot wrap. With 80 bytes and offset 16,
    // 64 remain: 8 doubles fit, 9 are refused.
    if (offset > have || bytes > have - offset) return nullptr;
    // A count of 0 makes make allocate no elements; the real count is set afterwards.
    mxArray* a = make(cls, ndim, dims, mxREAL, false, 0);
    if (!a) return nullptr;
    a->view = true;
    a->count = n;
    a->re = n ? static_cast<char*>(of->re) + offset : nullptr;
    return a;
}

void mxDestroyArray(mxArray* a)
{
    if (!a) return;
    // A view does not own its elements, so the pointer is dropped before the frees below.
    if (a->view) a->re = nullptr;
#if defined(__linux__)
    if (a->mapped) {
        munmap(a->re, a->mapped);
        // Unmapped memory must not reach free, which accepts the null left here.
        a->re = nullptr;
    }
#endif
    std::free(a->re);
    std::free(a->im);
    release(a);
    --g_alive;
}

void* mxGetData(const mxArray* a) { return a->re; }
double* mxGetPr(const mxArray* a) { return static_cast<double*>(a->re); }
void* mxGetImagData(const mxArray* a) { return a->im; }
size_t mxGetM(const mxArray* a) { return a->dims[0]; }

// All extents after the first are folded into the column count: 2x3x4 has M = 2 and N = 12.
size_t mxGetN(const mxArray* a)
{
    size_t n = 1;
    for (size_t d = 1; d < a->ndim; ++d) {
        if (a->dims[d] == 0) return 0;
        n *= a->dims[d];
    }
    return n;
}

// Computed from the extents, so a sparse array reports M times N, not its nzmax.
size_t mxGetNumberOfElements(const mxArray* a) { return product(a->ndim, a->dims); }
int mxGetNumberOfDimensions_700(const mxArray* a) { return static_cast<int>(a->ndim); }
// Points into the array itself and is valid until the array is destroyed. Extents above INT_MAX
// read as INT_MAX.
const int* mxGetDimensions_700(const mxArray* a) { return a->dims32; }
size_t mxGetNumberOfDimensions_730(const mxArray* a) { return a->ndim; }
const size_t* mxGetDimensions_730(const mxArray* a) { return a->dims; }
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

NANOHOST_MX_API unsigned mxIsDouble(const mxArray* a) { return truth(a->cls == mxDOUBLE_CLASS); }
NANOHOST_MX_API unsigned mxIsInt32(const mxArray* a) { return truth(a->cls == mxINT32_CLASS); }
NANOHOST_MX_API unsigned mxIsComplex(const mxArray* a) { return truth(a->complex); }
NANOHOST_MX_API unsigned mxIsSparse(const mxArray* a) { return truth(a->sparse); }
NANOHOST_MX_API unsigned mxIsNumeric(const mxArray* a)
{
    // Relies on the numeric classes being numbered consecutively from double to uint64.
    return truth(a->cls >= mxDOUBLE_CLASS && a->cls <= mxUINT64_CLASS);
}
NANOHOST_MX_API unsigned mxIsEmpty(const mxArray* a) { return truth(mxGetNumberOfElements(a) == 0); }

} // extern "C"
