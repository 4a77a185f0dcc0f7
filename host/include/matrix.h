/* The array half of the stand-in host's interface (libmx).
 *
 * Written for nanomex from what its modules use; arrays are opaque and every
 * query goes through a function, as on the real hosts. */
#ifndef NANOHOST_MATRIX_H
#define NANOHOST_MATRIX_H

#include <stddef.h>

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

typedef size_t mwSize;
typedef size_t mwIndex;
typedef ptrdiff_t mwSignedIndex;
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
NANOHOST_MX_API mxArray* mxCreateDoubleMatrix_700(mwSize m, mwSize n, mxComplexity c);
NANOHOST_MX_API mxArray* mxCreateNumericArray_700(mwSize ndim, const mwSize* dims, mxClassID cls,
                                                  mxComplexity c);
NANOHOST_MX_API mxArray* mxCreateNumericMatrix_700(mwSize m, mwSize n, mxClassID cls,
                                                   mxComplexity c);
NANOHOST_MX_API mxArray* mxCreateSparse_700(mwSize m, mwSize n, mwSize nzmax, mxComplexity c);
NANOHOST_MX_API mxArray* mxCreateString(const char* text);
NANOHOST_MX_API void mxDestroyArray(mxArray* a);

/* The unsuffixed names are ordinary functions as well, so that code that
 * takes their address or declares them itself links too. */
NANOHOST_MX_API mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity c);
NANOHOST_MX_API mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID cls,
                                              mxComplexity c);

/* Element storage and extents. */
NANOHOST_MX_API void* mxGetData(const mxArray* a);
NANOHOST_MX_API double* mxGetPr(const mxArray* a);
NANOHOST_MX_API void* mxGetImagData(const mxArray* a);
NANOHOST_MX_API size_t mxGetM(const mxArray* a);
NANOHOST_MX_API size_t mxGetN(const mxArray* a);
NANOHOST_MX_API size_t mxGetNumberOfElements(const mxArray* a);
NANOHOST_MX_API mwSize mxGetNumberOfDimensions_700(const mxArray* a);
NANOHOST_MX_API const mwSize* mxGetDimensions_700(const mxArray* a);
NANOHOST_MX_API size_t mxGetElementSize(const mxArray* a);

/* Class and kind. */
NANOHOST_MX_API mxClassID mxGetClassID(const mxArray* a);
NANOHOST_MX_API const char* mxGetClassName(const mxArray* a);
NANOHOST_MX_API int mxIsDouble(const mxArray* a);
NANOHOST_MX_API int mxIsInt32(const mxArray* a);
NANOHOST_MX_API int mxIsComplex(const mxArray* a);
NANOHOST_MX_API int mxIsSparse(const mxArray* a);
NANOHOST_MX_API int mxIsNumeric(const mxArray* a);
NANOHOST_MX_API int mxIsEmpty(const mxArray* a);

#ifdef __cplusplus
}
#endif

/* Modules are written against the plain names; they resolve to the
 * versioned entry points, as with the large-array interface of the real hosts. */
#ifndef NANOHOST_BUILDING_MX
#  define mxCreateDoubleMatrix mxCreateDoubleMatrix_700
#  define mxCreateNumericArray mxCreateNumericArray_700
#  define mxCreateNumericMatrix mxCreateNumericMatrix_700
#  define mxCreateSparse mxCreateSparse_700
#  define mxGetNumberOfDimensions mxGetNumberOfDimensions_700
#  define mxGetDimensions mxGetDimensions_700
#endif

#endif
