/* The array half of the stand-in host's interface (libmx).
 *
 * Written for nanomex from what its modules use; arrays are opaque and every
 * query goes through a function, as on the real hosts. The declarations
 * follow the host's calling interface, not only its names: the class
 * queries return bool (of which a caller may read only the low byte), and
 * the compatible-32-bit functions (the _700 names) take and return int
 * extents.
 *
 * Two interfaces, chosen per translation unit as with the real hosts:
 *   MX_COMPAT_32 defined  the compatible-32-bit interface the modules are
 *                         built against: mwSize is int, and mxCreateDoubleMatrix
 *                         and the other extent functions are the _700 names;
 *   otherwise             the large-array interface: mwSize is size_t, and the
 *                         same names are the _730 functions (the host's own
 *                         code and the tests use these). */
#ifndef NANOHOST_MATRIX_H
#define NANOHOST_MATRIX_H

#include <stddef.h>
#ifndef __cplusplus
#  include <stdbool.h>
#endif

#if defined(_WIN32)
#  if defined(NANOHOST_BUILDING_MX)
#    define NANOHOST_MX_API __declspec(dllexport)
#  else
#    define NANOHOST_MX_API __declspec(dllimport)
#  endif
#else
#  define NANOHOST_MX_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

#if defined(MX_COMPAT_32)
typedef int mwSize;
typedef int mwIndex;
typedef int mwSignedIndex;
#else
typedef size_t mwSize;
typedef size_t mwIndex;
typedef ptrdiff_t mwSignedIndex;
#endif
typedef unsigned short mxChar;
typedef unsigned char mxLogical;
typedef struct nanohost_array mxArray;

typedef enum {
    mxUNKNOWN_CLASS = 0,
    mxCELL_CLASS,
    mxSTRUCT_CLASS,
    mxLOGICAL_CLASS,
    mxCHAR_CLASS,
    mxVOID_CLASS,
    mxDOUBLE_CLASS,
    mxSINGLE_CLASS,
    mxINT8_CLASS,
    mxUINT8_CLASS,
    mxINT16_CLASS,
    mxUINT16_CLASS,
    mxINT32_CLASS,
    mxUINT32_CLASS,
    mxINT64_CLASS,
    mxUINT64_CLASS,
    mxFUNCTION_CLASS
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

/* Creation. Every numeric array starts zero-filled. */
/* compatible-32-bit interface: int extents */
NANOHOST_MX_API mxArray* mxCreateDoubleMatrix_700(int m, int n, mxComplexity c);
NANOHOST_MX_API mxArray* mxCreateNumericArray_700(int ndim, const int* dims, mxClassID cls,
                                                  mxComplexity c);
NANOHOST_MX_API mxArray* mxCreateNumericMatrix_700(int m, int n, mxClassID cls,
                                                   mxComplexity c);
NANOHOST_MX_API mxArray* mxCreateSparse_700(int m, int n, int nzmax, mxComplexity c);
/* large-array interface: size_t extents */
NANOHOST_MX_API mxArray* mxCreateDoubleMatrix_730(size_t m, size_t n, mxComplexity c);
NANOHOST_MX_API mxArray* mxCreateNumericArray_730(size_t ndim, const size_t* dims, mxClassID cls,
                                                  mxComplexity c);
NANOHOST_MX_API mxArray* mxCreateNumericMatrix_730(size_t m, size_t n, mxClassID cls,
                                                   mxComplexity c);
NANOHOST_MX_API mxArray* mxCreateSparse_730(size_t m, size_t n, size_t nzmax, mxComplexity c);
NANOHOST_MX_API mxArray* mxCreateString(const char* text);
NANOHOST_MX_API void mxDestroyArray(mxArray* a);

/* The unsuffixed names are ordinary functions as well (with the int extents
 * of the hosts that had no other interface), so that code that takes their
 * address or declares them itself links too. */
NANOHOST_MX_API mxArray* mxCreateDoubleMatrix(int m, int n, mxComplexity c);
NANOHOST_MX_API mxArray* mxCreateNumericArray(int ndim, const int* dims, mxClassID cls,
                                              mxComplexity c);

/* Element storage and extents. */
NANOHOST_MX_API void* mxGetData(const mxArray* a);
NANOHOST_MX_API double* mxGetPr(const mxArray* a);
NANOHOST_MX_API void* mxGetImagData(const mxArray* a);
NANOHOST_MX_API size_t mxGetM(const mxArray* a);
NANOHOST_MX_API size_t mxGetN(const mxArray* a);
NANOHOST_MX_API size_t mxGetNumberOfElements(const mxArray* a);
NANOHOST_MX_API int mxGetNumberOfDimensions_700(const mxArray* a);
NANOHOST_MX_API const int* mxGetDimensions_700(const mxArray* a);
NANOHOST_MX_API size_t mxGetNumberOfDimensions_730(const mxArray* a);
NANOHOST_MX_API const size_t* mxGetDimensions_730(const mxArray* a);
NANOHOST_MX_API size_t mxGetElementSize(const mxArray* a);

/* Class and kind. (libmx itself defines the queries with the register
 * layout of a bool result; see mx.cpp.) */
NANOHOST_MX_API mxClassID mxGetClassID(const mxArray* a);
NANOHOST_MX_API const char* mxGetClassName(const mxArray* a);
#if !defined(NANOHOST_BUILDING_MX)
NANOHOST_MX_API bool mxIsDouble(const mxArray* a);
NANOHOST_MX_API bool mxIsInt32(const mxArray* a);
NANOHOST_MX_API bool mxIsComplex(const mxArray* a);
NANOHOST_MX_API bool mxIsSparse(const mxArray* a);
NANOHOST_MX_API bool mxIsNumeric(const mxArray* a);
NANOHOST_MX_API bool mxIsEmpty(const mxArray* a);
#endif

#ifdef __cplusplus
}
#endif

/* Code is written against the plain names; they resolve to the entry points
 * of the interface chosen above. */
#ifndef NANOHOST_BUILDING_MX
#  if defined(MX_COMPAT_32)
#    define mxCreateDoubleMatrix mxCreateDoubleMatrix_700
#    define mxCreateNumericArray mxCreateNumericArray_700
#    define mxCreateNumericMatrix mxCreateNumericMatrix_700
#    define mxCreateSparse mxCreateSparse_700
#    define mxGetNumberOfDimensions mxGetNumberOfDimensions_700
#    define mxGetDimensions mxGetDimensions_700
#  else
#    define mxCreateDoubleMatrix mxCreateDoubleMatrix_730
#    define mxCreateNumericArray mxCreateNumericArray_730
#    define mxCreateNumericMatrix mxCreateNumericMatrix_730
#    define mxCreateSparse mxCreateSparse_730
#    define mxGetNumberOfDimensions mxGetNumberOfDimensions_730
#    define mxGetDimensions mxGetDimensions_730
#  endif
#endif

#endif
