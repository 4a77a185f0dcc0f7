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
/* Identifier and message of the last error raised. */
NANOHOST_MEX_API const char* nh_last_error_id(void);
NANOHOST_MEX_API const char* nh_last_error_message(void);
/* Everything printed with mexPrintf since the last clear. */
NANOHOST_MEX_API const char* nh_console(void);
NANOHOST_MEX_API void nh_console_clear(void);

/* ---- libmx side --------------------------------------------------------- */

/* Creation with a nonstandard shape for tests: an array with no elements may
 * have any extents (2^31 x 0, say); no storage is allocated for it. */
NANOHOST_MX_API mxArray* nh_create_array(mxClassID cls, mwSize ndim, const mwSize* dims,
                                         mxComplexity c);
/* An array whose elements live in a sparse mapping (Linux only; NULL
 * elsewhere or when the mapping cannot be had): only the pages written use
 * memory, so arrays of more than 2^31 elements can be tested on small
 * machines. Its elements start at zero. */
NANOHOST_MX_API mxArray* nh_create_mapped(mxClassID cls, mwSize ndim, const mwSize* dims);
/* Fail the n-th array creation from now on (1 = the next); 0 switches off.
 * A failed creation returns NULL; the modules' gateway glue turns that into
 * the standard allocation failure, reported as nanomex:outOfMemory. */
NANOHOST_MX_API void nh_fail_array_creation_at(long n);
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
