/* What a program that hosts modules uses besides the module interface:
 * loading a module file, calling it, the captured console, the last error,
 * and allocation-failure injection for tests. */
#ifndef NANOHOST_NANOHOST_H
#define NANOHOST_NANOHOST_H

#include <setjmp.h>
#include "mex.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*nh_entry_fn)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

/* ---- libmex side -------------------------------------------------------- */

/* Where mexErrMsgIdAndTxt jumps to; NULL when no call is running (the error
 * is then printed to stderr and the process aborts). Returns the previous one. */
NANOHOST_MEX_API jmp_buf* nh_set_error_target(jmp_buf* target);
/* How the host's errors (mexErrMsgIdAndTxt, and the out-of-memory error of
 * libmx when creation failures raise) end the running call: 0, a long jump
 * back to the loader (the default, as in older MATLAB releases); 1, a C++
 * exception thrown with the host's own C++ runtime, which unwinds through
 * the module's frames to the loader (as in newer releases and Octave). */
NANOHOST_MEX_API void nh_set_error_unwinding(int throws);
/* Identifier and message of the last error raised. */
NANOHOST_MEX_API const char* nh_last_error_id(void);
NANOHOST_MEX_API const char* nh_last_error_message(void);
/* Everything printed with mexPrintf since the last clear. */
NANOHOST_MEX_API const char* nh_console(void);
NANOHOST_MEX_API void nh_console_clear(void);

/* ---- libmx side --------------------------------------------------------- */

/* Creation with a nonstandard shape for tests: an array with no elements may
 * have any extents (2^31 x 0, say); no storage is allocated for it. */
NANOHOST_MX_API mxArray* nh_create_array(mxClassID cls, size_t ndim, const size_t* dims,
                                         mxComplexity c);
/* An array whose elements live in a sparse mapping (Linux only; NULL
 * elsewhere or when the mapping cannot be had): only the pages written use
 * memory, so arrays of more than 2^31 elements can be tested on small
 * machines. Its elements start at zero. */
NANOHOST_MX_API mxArray* nh_create_mapped(mxClassID cls, size_t ndim, const size_t* dims);
/* From now on, numeric arrays (real, full) whose elements take `bytes` bytes
 * or more, whoever creates them (a test, or a module its results), are
 * tiled: their bytes are cut into segments of `segment` bytes, and within a
 * segment one tile of `tile` bytes recurs (tile a multiple of the page size,
 * segment a multiple of tile), so that an element written shows at the same
 * place in every tile of its segment. Every element can be read and written,
 * yet an array takes only segments * tile bytes of memory: a module can work
 * through arrays of more than 2^31 elements on a small machine, and a test
 * can still tell which segments were written, and with what. Elements start
 * at zero. bytes = 0 switches this off. Returns 0 (and changes nothing)
 * where tiling cannot be had (Linux only) or the sizes do not fit. */
NANOHOST_MX_API int nh_tile_arrays_from(size_t bytes, size_t segment, size_t tile);
/* A view of another array's storage: an array of class cls and extents dims
 * whose elements are the bytes of `of` from byte `offset` on (any offset),
 * as when a host passes one array's storage under two names, or
 * overlapping parts of it. It owns no storage: destroying it leaves `of`
 * as it is, and it must be destroyed before `of`. NULL when it would reach
 * past the end of the elements of `of`, or `of` is sparse or complex. */
NANOHOST_MX_API mxArray* nh_create_view(const mxArray* of, size_t offset, mxClassID cls,
                                        size_t ndim, const size_t* dims);
/* Fail the n-th array creation from now on (1 = the next); 0 switches off.
 * A failed creation returns NULL (the modules report nanomex:outOfMemory),
 * or raises the host's error when creation failures raise. */
NANOHOST_MX_API void nh_fail_array_creation_at(long n);
/* Whether an array creation that fails (injected, over the byte limit, or
 * out of memory) returns NULL (0, the default) or raises the host's error
 * nanohost:outOfMemory from inside the mxCreate call (1), as MATLAB does. */
NANOHOST_MX_API void nh_set_creation_raises(int raises);
/* Whether the class queries (mxIsDouble, mxIsComplex, ...) return their bool
 * with the register bits above the low byte set (1) or clear (0, the
 * default). Both are valid bool results; a module must read only the bool. */
NANOHOST_MX_API void nh_dirty_bool_results(int on);
/* libmex hands libmx the function that raises the host's errors. */
typedef void (*nh_error_raiser)(const char* id, const char* message);
NANOHOST_MX_API void nh_set_error_raiser(nh_error_raiser raise);
/* Arrays whose elements would take more than this many bytes cannot be
 * created (NULL), as on a host with that much memory; 0 removes the limit. */
NANOHOST_MX_API void nh_limit_array_bytes(size_t bytes);
/* Number of arrays alive (created and not destroyed). */
NANOHOST_MX_API long nh_arrays_alive(void);

/* ---- loader ------------------------------------------------------------- */

/* Opens a module file by name; returns NULL and fills err on failure. */
void* nh_open(const char* path, char* err, size_t errlen);
nh_entry_fn nh_entry(void* module);
void nh_close(void* module);

/* Calls a module the way the host does. Returns 0 when the call finished and
 * 1 when it raised an error (nh_last_error_id/message tell which); after an
 * error every result slot the module filled is destroyed and set to NULL. */
int nh_call(nh_entry_fn fn, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

#ifdef __cplusplus
}
#endif

#endif
