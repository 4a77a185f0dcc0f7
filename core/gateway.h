// Gateway glue every module includes: argument checks that raise clear host
// errors, result creation, and the wrapper that turns C++ failures into host
// errors after everything made so far has been destroyed.
//
// A module's mexFunction runs in three phases:
//   1. checks through a Gate. They only read the host arrays; the first
//      problem raises the host error at once. No object with a destructor
//      exists yet, so nothing leaks whether the host's error call throws
//      (Octave) or long-jumps (the stand-in host, some MATLAB releases).
//   2. results through the Gate (createDouble...), still with no object
//      with a destructor alive and outside any try: a host may raise its
//      own error from inside the creation call, by a long jump or by
//      unwinding with its own C++ runtime, and either must find nothing to
//      leak and no handler of the module in its way. Each result's memory
//      is asked for first, so that a result the process has no room for is
//      the module's nanomex:outOfMemory rather than the host's error.
//   3. run(g, [&] { ... }): views, temporaries and the computation. Host
//      errors are never raised inside it.
#ifndef NANOMEX_GATEWAY_H
#define NANOMEX_GATEWAY_H

#include "mex.h"
#include "nanoMat.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(_WIN32)
#  define NANOMEX_ENTRY extern "C" __declspec(dllexport)
#else
#  define NANOMEX_ENTRY extern "C" __attribute__((visibility("default")))
#endif

// Octave puts "name: " in front of every module error it shows; the other
// hosts show the message as given, so there the glue adds the name itself.
// (Octave's mex.h defines HAVE_OCTAVE.)
#if defined(NANOMEX_HOST_OCTAVE) || defined(HAVE_OCTAVE)
#  define NANOMEX_NAME_IN_MESSAGE 0
#else
#  define NANOMEX_NAME_IN_MESSAGE 1
#endif

// Raises the host error `id` with the message `text` of module `module`;
// every error of the glue goes through here. Does not return: the host's
// error call throws (Octave) or long-jumps (the stand-in host, some MATLAB
// releases).
[[noreturn]] inline void raise_host_error(const char* module, const char* id, const char* text)
{
    if (NANOMEX_NAME_IN_MESSAGE)
        mexErrMsgIdAndTxt(id, "%s: %s", module, text);
    else
        mexErrMsgIdAndTxt(id, "%s", text);
    std::abort();   // not reached: the host's error call does not return
}

// The arguments a module reads, as Gate::arguments() accepted them: how many
// and their names. Only arguments() makes one, and the checks that need to
// know the arguments (writtenInPlace) take it, so they come after it.
class Arguments {
public:
    int count() const { return count_; }

    // The name of argument pos (1..count()) from the list, or "?".
    void name(int pos, char* out, size_t size) const
    {
        std::snprintf(out, size, "?");
        const char* p = names_;
        for (int k = 1; p && k < pos; ++k) {
            p = std::strchr(p, ',');
            if (p) ++p;
        }
        if (!p) return;
        while (*p == ' ') ++p;
        size_t n = 0;
        while (p[n] && p[n] != ',') ++n;
        std::snprintf(out, size, "%.*s", static_cast<int>(n), p);
    }

private:
    friend class Gate;
    Arguments(int count, const char* names) : count_(count), names_(names) {}

    int count_;
    const char* names_;   // comma-separated
};

class Gate {
public:
    Gate(const char* module, int nlhs, int nrhs, const mxArray* const* prhs)
        : module_(module), nlhs_(nlhs), nrhs_(nrhs), prhs_(prhs)
    {
    }

    const char* module() const { return module_; }

    // ---- counts ------------------------------------------------------------

    // The caller may ask for at most `most` results.
    void results(int most) const
    {
        if (nlhs_ <= most) return;
        if (most == 0)
            fail("nargout", "returns no result, %d requested", nlhs_);
        fail("nargout", "returns at most %d result%s, %d requested", most, most == 1 ? "" : "s",
             nlhs_);
    }

    // At least `least` arguments; `names` lists them, comma-separated, for
    // the messages. Further arguments are ignored. The result names the
    // arguments the module reads, for the checks that compare them.
    Arguments arguments(int least, const char* names) const
    {
        if (nrhs_ < least)
            fail("nargin", "needs %d argument%s (%s), got %d", least, least == 1 ? "" : "s",
                 names, nrhs_);
        return Arguments(least, names);
    }

    // Whether result slot `slot` (1-based) is to be created: slot 1 always
    // (it becomes ans), the others when the caller asked for them.
    bool wants(int slot) const { return slot == 1 || slot <= nlhs_; }

    // ---- classes -----------------------------------------------------------

    // A real, full double array.
    void realDouble(int pos, const char* name) const
    {
        const mxArray* a = arg(pos);
        if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a))
            fail(pos, name, "argClass", "must be a real full double array, got %s", kind(a));
        extents(pos, name);
        settle(a);
    }

    // An int32 array (real, full).
    void int32(int pos, const char* name) const
    {
        const mxArray* a = arg(pos);
        if (!mxIsInt32(a) || mxIsComplex(a) || mxIsSparse(a))
            fail(pos, name, "argClass", "must be an int32 array, got %s", kind(a));
        extents(pos, name);
        settle(a);
    }

    // An int32 setting: a non-empty int32 array whose first element is the value.
    int int32Setting(int pos, const char* name) const
    {
        const mxArray* a = arg(pos);
        if (!mxIsInt32(a) || mxIsComplex(a) || mxIsSparse(a))
            fail(pos, name, "argClass", "must be an int32 scalar, got %s", kind(a));
        if (mxGetNumberOfElements(a) == 0)
            fail(pos, name, "argSize", "must be an int32 scalar, got an empty array");
        return *static_cast<const std::int32_t*>(mxGetData(a));
    }

    // A double setting: a non-empty real double array whose first element is the value.
    double doubleSetting(int pos, const char* name) const
    {
        const mxArray* a = arg(pos);
        if (!mxIsDouble(a) || mxIsComplex(a) || mxIsSparse(a))
            fail(pos, name, "argClass", "must be a real double scalar, got %s", kind(a));
        if (mxGetNumberOfElements(a) == 0)
            fail(pos, name, "argSize", "must be a real double scalar, got an empty array");
        return *static_cast<const double*>(mxGetData(a));
    }

    // ---- extents -----------------------------------------------------------

    // Extents as signed counts. A host's extent is unsigned, and the columns
    // of an N-d array are the product of its trailing dimensions, which can
    // pass 2^63; such counts saturate, so that every comparison with them
    // stays true to size.
    long long rows(int pos) const { return saturated(mxGetM(arg(pos))); }
    long long columns(int pos) const { return saturated(mxGetN(arg(pos))); }
    long long elements(int pos) const { return saturated(mxGetNumberOfElements(arg(pos))); }
    static long long saturated(size_t n)
    {
        const size_t most = static_cast<size_t>(nanomex_max_count);
        return static_cast<long long>(n > most ? most : n);
    }

    void atLeastElements(int pos, const char* name, long long need, const char* why) const
    {
        if (elements(pos) < need)
            fail(pos, name, "argSize", "needs at least %lld element%s (%s), got %lld", need,
                 need == 1 ? "" : "s", why, elements(pos));
    }

    // Row and column counts against what the other arguments call for.
    void rowsEqual(int pos, const char* name, long long want, const char* why) const
    {
        bounded(pos, name, rows(pos), exactly, want, "row", why);
    }
    void columnsEqual(int pos, const char* name, long long want, const char* why) const
    {
        bounded(pos, name, columns(pos), exactly, want, "column", why);
    }
    void atLeastRows(int pos, const char* name, long long need, const char* why) const
    {
        bounded(pos, name, rows(pos), atLeast, need, "row", why);
    }
    void atMostRows(int pos, const char* name, long long most, const char* why) const
    {
        bounded(pos, name, rows(pos), atMost, most, "row", why);
    }
    void atLeastColumns(int pos, const char* name, long long need, const char* why) const
    {
        bounded(pos, name, columns(pos), atLeast, need, "column", why);
    }
    void atMostColumns(int pos, const char* name, long long most, const char* why) const
    {
        bounded(pos, name, columns(pos), atMost, most, "column", why);
    }

    // ---- values ------------------------------------------------------------

    // The first n elements of an int32 array lie in lo..hi.
    void allInRange(int pos, const char* name, long long n, long long lo, long long hi) const
    {
        const std::int32_t* v = static_cast<const std::int32_t*>(mxGetData(arg(pos)));
        for (long long e = 0; e < n; ++e)
            if (v[e] < lo || v[e] > hi)
                fail(pos, name, "indexRange", "element %lld is %d; it must lie in %lld..%lld",
                     e + 1, static_cast<int>(v[e]), lo, hi);
    }

    // ---- results -----------------------------------------------------------

    // A new zero-filled real double m x n result. Its memory is asked for
    // first (secure). A host that cannot make it all the same either raises
    // its own error from inside the call or returns NULL, which is reported
    // as nanomex:outOfMemory.
    mxArray* createDouble(long long m, long long n) const
    {
        if (m < 0 || n < 0) outOfMemory();   // not reached: extents come from the checks
        const unsigned long long um = static_cast<unsigned long long>(m);
        const unsigned long long un = static_cast<unsigned long long>(n);
        if (un != 0 && um > ~0ULL / un) outOfMemory();
        secure(um * un);
        mxArray* a = mxCreateDoubleMatrix(static_cast<mwSize>(m), static_cast<mwSize>(n), mxREAL);
        if (!a) outOfMemory();
        return a;
    }

    // A new real double result with the dimensions of `like`, for a module
    // that writes every element of it before returning: Octave makes it
    // without zero-filling it first (a pass over memory that is about to be
    // overwritten); other hosts make it zero-filled (the interface of the
    // shipping hosts has no uninitialised form). A call that fails after
    // this never returns the result: the host frees it.
    mxArray* createDoubleToFill(const mxArray* like) const
    {
        secure(mxGetNumberOfElements(like));
#if defined(HAVE_OCTAVE)
        mxArray* a = mxCreateUninitNumericArray(mxGetNumberOfDimensions(like), mxGetDimensions(like),
                                                mxDOUBLE_CLASS, mxREAL);
#else
        mxArray* a = mxCreateNumericArray(mxGetNumberOfDimensions(like), mxGetDimensions(like),
                                          mxDOUBLE_CLASS, mxREAL);
#endif
        if (!a) outOfMemory();
        return a;
    }

    // Asks for the memory a result of `elements` doubles will take and gives
    // it back at once; when it cannot be had, raises nanomex:outOfMemory
    // before the host is asked to create the result. A host whose creation
    // call fails raises its own error from inside that call (MATLAB and
    // Octave do; Octave's has no identifier), so without this a result
    // larger than the process may have would not be reported as the
    // module's. Octave, when the call returns, also copies every result into
    // an array of its own while all of them are still alive: there the
    // request covers this result, its copy and the copies of the results
    // made before it in the call (the module's working memory is gone by
    // then). A granted request is no promise: memory that runs out after it
    // still ends in the host's own error.
    void secure(unsigned long long elements) const
    {
        if (elements == 0) return;
        const size_t most = static_cast<size_t>(-1);
        if (elements > most / sizeof(double)) outOfMemory();
        const size_t bytes = static_cast<size_t>(elements) * sizeof(double);
        size_t need = bytes;
#if defined(HAVE_OCTAVE)
        if (bytes > (most - made_) / 2) outOfMemory();
        need = 2 * bytes + made_;
#endif
        if (!memory_available(need)) outOfMemory();
        made_ = most - made_ < bytes ? most : made_ + bytes;
    }

    // ---- storage -----------------------------------------------------------

    // Argument pos is written in place: its elements may not share storage
    // with any other argument the module reads (those of `read`), which
    // would then change under the module while it works, or be read
    // half-written. Hosts share one array's storage between variables
    // (B = A), so such a call is easy to make by accident. Call after the
    // class checks of every argument.
    void writtenInPlace(const Arguments& read, int pos, const char* name) const
    {
        for (int other = 1; other <= read.count(); ++other) {
            if (other == pos || !overlap(arg(pos), arg(other))) continue;
            char them[64];
            read.name(other, them, sizeof them);
            fail(pos, name, "aliased",
                 "shares storage with argument %d (%s); an array written in place must have "
                 "storage of its own: create it fresh right before the call, e.g. "
                 "%s = zeros (size (%s)) + %s",
                 other, them, name, name, name);
        }
    }

    // ---- errors ------------------------------------------------------------

    // Raises nanomex:outOfMemory.
    [[noreturn]] void outOfMemory() const
    {
        raise_host_error(module_, "nanomex:outOfMemory", "out of memory");
    }

    // Raises nanomex:<module>:<reason> about argument pos.
    [[noreturn]] void fail(int pos, const char* name, const char* reason, const char* fmt,
                           ...) const
#if defined(__GNUC__)
        __attribute__((format(printf, 5, 6)))
#endif
    {
        char text[512];
        int n = std::snprintf(text, sizeof text, "argument %d (%s) ", pos, name);
        if (n < 0 || n >= static_cast<int>(sizeof text)) n = 0;
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(text + n, sizeof text - static_cast<size_t>(n), fmt, ap);
        va_end(ap);
        raise(reason, text);
    }

    // Raises nanomex:<module>:<reason> with a message not about one argument.
    [[noreturn]] void fail(const char* reason, const char* fmt, ...) const
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
    {
        char text[512];
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(text, sizeof text, fmt, ap);
        va_end(ap);
        raise(reason, text);
    }

    const mxArray* arg(int pos) const { return prhs_[pos - 1]; }

private:
    enum Bound { exactly, atLeast, atMost };

    // Whether the element bytes of a and b intersect (arrays without
    // elements occupy none).
    static bool overlap(const mxArray* a, const mxArray* b)
    {
        const std::uintptr_t na = bytes(a), nb = bytes(b);
        if (na == 0 || nb == 0) return false;
        const std::uintptr_t pa = reinterpret_cast<std::uintptr_t>(mxGetData(a));
        const std::uintptr_t pb = reinterpret_cast<std::uintptr_t>(mxGetData(b));
        return pa < pb + nb && pb < pa + na;
    }
    static std::uintptr_t bytes(const mxArray* a)
    {
        return static_cast<std::uintptr_t>(mxGetNumberOfElements(a)) *
               static_cast<std::uintptr_t>(mxGetElementSize(a));
    }

    // Refuses argument pos (argShape) when `have` rows or columns (`what`)
    // break the bound `limit`.
    void bounded(int pos, const char* name, long long have, Bound bound, long long limit,
                const char* what, const char* why) const
    {
        const bool ok = bound == exactly ? have == limit : bound == atLeast ? have >= limit
                                                                            : have <= limit;
        if (ok) return;
        const char* how = bound == exactly ? "needs" : bound == atLeast ? "needs at least"
                                                                        : "may have at most";
        fail(pos, name, "argShape", "%s %lld %s%s (%s), got %lld", how, limit, what,
             limit == 1 ? "" : "s", why, have);
    }

    // Octave holds some arrays in a compact form (a range such as 1:n, eye,
    // a permutation matrix) and makes a full copy of one when its elements
    // are first asked for. That takes host memory, and a failure raises the
    // host's own error, so it is asked for here, among the checks: outside
    // the computation, whose handler would take a host error for a fault of
    // the module's, and before the results' memory is secured, so that
    // those requests see what the copy took.
    static void settle(const mxArray* a) { (void)mxGetData(a); }

    // Rows and columns must fit the 32-bit extents of nanoMat.
    void extents(int pos, const char* name) const
    {
        if (rows(pos) > nanomex_max_extent || columns(pos) > nanomex_max_extent)
            fail(pos, name, "argSize",
                 "is %llu x %llu; arrays with 2^31 or more rows or columns are not supported",
                 static_cast<unsigned long long>(mxGetM(arg(pos))),
                 static_cast<unsigned long long>(mxGetN(arg(pos))));
    }

    // "double", "complex double", "sparse double", "char", ...
    static const char* kind(const mxArray* a)
    {
        if (mxIsSparse(a)) return mxIsComplex(a) ? "a sparse complex array" : "a sparse array";
        if (mxIsComplex(a)) return mxIsDouble(a) ? "complex double" : "a complex array";
        return mxGetClassName(a);
    }

    [[noreturn]] void raise(const char* reason, const char* text) const
    {
        char id[128];
        std::snprintf(id, sizeof id, "nanomex:%s:%s", module_, reason);
        raise_host_error(module_, id, text);
    }

    // Whether `bytes` of memory can be had now; what was had is given back
    // at once. The pointer passes a compiler barrier, so that the pair of
    // calls is not removed as having no effect.
    static bool memory_available(size_t bytes)
    {
        void* p = nullptr;
        try {
            p = ::operator new(bytes);
        } catch (const std::bad_alloc&) {
            return false;
        }
#if defined(__GNUC__)
        __asm__ __volatile__("" : : "r"(p) : "memory");
#endif
        ::operator delete(p);
        return true;
    }

    const char* module_;
    int nlhs_;
    int nrhs_;
    const mxArray* const* prhs_;
    mutable size_t made_ = 0;     // bytes of the results created so far
};

// Runs phase 3 of a call. An allocation failure, or any other C++
// exception, ends the body (destroying every view and temporary it made) and
// is then reported through the host: nanomex:outOfMemory or nanomex:internal.
template <class Body>
void run(const Gate& g, Body&& body)
{
    int failure = 0;
    try {
        body();
    } catch (const std::bad_alloc&) {
        failure = 1;
    } catch (...) {
        failure = 2;
    }
    if (failure == 0) return;
    const char* id = failure == 1 ? "nanomex:outOfMemory" : "nanomex:internal";
    const char* what = failure == 1 ? "out of memory" : "internal error";
    raise_host_error(g.module(), id, what);
}

#endif
