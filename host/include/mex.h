/* The console-and-error half of the stand-in host's interface (libmex),
 * and the module entry point. */
#ifndef NANOHOST_MEX_H
#define NANOHOST_MEX_H

#include "matrix.h"

#if defined(_WIN32)
#  if defined(NANOHOST_BUILDING_MEX)
#    define NANOHOST_MEX_API __declspec(dllexport)
#  else
#    define NANOHOST_MEX_API __declspec(dllimport)
#  endif
#else
#  define NANOHOST_MEX_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Implemented by every module. */
void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

/* printf-style text on the host's console; returns the number of characters. */
NANOHOST_MEX_API int mexPrintf(const char* fmt, ...);

/* Ends the running call with an identified error. Does not return. */
NANOHOST_MEX_API void mexErrMsgIdAndTxt(const char* id, const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((noreturn, format(printf, 2, 3)))
#endif
    ;
NANOHOST_MEX_API void mexErrMsgTxt(const char* text)
#if defined(__GNUC__)
    __attribute__((noreturn))
#endif
    ;

#ifdef __cplusplus
}
#endif

#endif
