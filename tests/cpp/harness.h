// Test harness: host arrays as values, and modules called through the
// stand-in host's loader exactly as a host calls them.
#ifndef NANOMEX_TEST_HARNESS_H
#define NANOMEX_TEST_HARNESS_H

#include "nanohost.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

// Where the module files lie and how they end: the stand-in host's native
// build by default; the other targets' builds name their own.
#ifndef NANOMEX_MODULE_EXT
#  define NANOMEX_MODULE_EXT ".so"
#endif

namespace nt {

class Array;
Array clone_of(const mxArray* a);
bool same_bits(const mxArray* a, const mxArray* b);

// An owned host array.
class Array {
public:
    Array() = default;
    explicit Array(mxArray* a) : a_(a) {}
    Array(Array&& o) noexcept : a_(o.a_) { o.a_ = nullptr; }
    Array& operator=(Array&& o) noexcept
    {
        if (this != &o) { reset(); a_ = o.a_; o.a_ = nullptr; }
        return *this;
    }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array() { reset(); }

    mxArray* get() const { return a_; }
    operator const mxArray*() const { return a_; }
    explicit operator bool() const { return a_ != nullptr; }

    size_t rows() const { return mxGetM(a_); }
    size_t cols() const { return mxGetN(a_); }
    size_t numel() const { return mxGetNumberOfElements(a_); }
    std::vector<size_t> dims() const
    {
        const mwSize* d = mxGetDimensions(a_);
        return std::vector<size_t>(d, d + mxGetNumberOfDimensions(a_));
    }
    double* pr() const { return static_cast<double*>(mxGetData(a_)); }
    int32_t* ir() const { return static_cast<int32_t*>(mxGetData(a_)); }
    // Element e of a double array. Any integer type matches exactly, so a[0]
    // never competes with the built-in subscript of the pointer conversion
    // (which it would where size_t is 32 bits wide).
    template <class I, class = std::enable_if_t<std::is_integral<I>::value>>
    double operator[](I e) const
    {
        return pr()[static_cast<size_t>(e)];
    }
    std::vector<double> values() const { return std::vector<double>(pr(), pr() + numel()); }
    std::vector<int32_t> ints() const { return std::vector<int32_t>(ir(), ir() + numel()); }

    // A deep copy (same class, extents and bytes).
    Array clone() const;
    // Same class, extents and bytes as another array.
    bool sameAs(const Array& o) const { return same_bits(a_, o.a_); }

private:
    void reset()
    {
        if (a_) mxDestroyArray(a_);
        a_ = nullptr;
    }
    mxArray* a_ = nullptr;
};

// A deep copy of any host array (same class, extents and bytes).
inline Array clone_of(const mxArray* a)
{
    mxArray* c = nh_create_array(mxGetClassID(a), mxGetNumberOfDimensions(a), mxGetDimensions(a),
                                 mxIsComplex(a) ? mxCOMPLEX : mxREAL);
    const size_t n = mxGetNumberOfElements(a);
    if (n && !mxIsSparse(a)) std::memcpy(mxGetData(c), mxGetData(a), n * mxGetElementSize(a));
    return Array(c);
}
inline Array Array::clone() const { return clone_of(a_); }

// Same class, extents and element bytes.
inline bool same_bits(const mxArray* a, const mxArray* b)
{
    const size_t n = mxGetNumberOfElements(a);
    const mwSize* da = mxGetDimensions(a);
    const mwSize* db = mxGetDimensions(b);
    return mxGetClassID(a) == mxGetClassID(b) &&
           mxGetNumberOfDimensions(a) == mxGetNumberOfDimensions(b) &&
           std::equal(da, da + mxGetNumberOfDimensions(a), db) &&
           (n == 0 || mxIsSparse(a) ||
            std::memcmp(mxGetData(a), mxGetData(b), n * mxGetElementSize(a)) == 0);
}

// The same number of doubles with the same bytes (so NaNs with the same
// payload match, and 0 does not match -0): two stretches of elements, or the
// elements of a double host array and a vector.
inline bool same_bits(const double* a, size_t na, const double* b, size_t nb)
{
    return na == nb && (na == 0 || std::memcmp(a, b, na * sizeof(double)) == 0);
}
inline bool same_bits(const Array& a, const std::vector<double>& v)
{
    return same_bits(a.pr(), a.numel(), v.data(), v.size());
}
inline bool same_bits(const std::vector<double>& v, const Array& a) { return same_bits(a, v); }

// Double matrix rows x cols from column-major values (zeros when too few).
inline Array dmat(size_t rows, size_t cols, std::initializer_list<double> v = {})
{
    Array a(mxCreateDoubleMatrix(rows, cols, mxREAL));
    size_t e = 0;
    for (double x : v) if (e < rows * cols) a.pr()[e++] = x;
    return a;
}
inline Array dmat(size_t rows, size_t cols, const std::vector<double>& v)
{
    Array a(mxCreateDoubleMatrix(rows, cols, mxREAL));
    for (size_t e = 0; e < v.size() && e < rows * cols; ++e) a.pr()[e] = v[e];
    return a;
}
inline Array dscalar(double x) { return dmat(1, 1, {x}); }
inline Array drow(std::initializer_list<double> v) { return dmat(1, v.size(), v); }
inline Array dcol(std::initializer_list<double> v) { return dmat(v.size(), 1, v); }

// An array of any class and dimensions, zero-filled.
inline Array make(mxClassID cls, std::initializer_list<size_t> dims, mxComplexity c = mxREAL)
{
    std::vector<mwSize> d(dims.begin(), dims.end());
    return Array(nh_create_array(cls, d.size(), d.data(), c));
}

inline Array imat(size_t rows, size_t cols, std::initializer_list<int32_t> v = {})
{
    Array a = make(mxINT32_CLASS, {rows, cols});
    size_t e = 0;
    for (int32_t x : v) if (e < rows * cols) a.ir()[e++] = x;
    return a;
}
inline Array iscalar(int32_t x) { return imat(1, 1, {x}); }
inline Array irow(std::initializer_list<int32_t> v) { return imat(1, v.size(), v); }

inline Array str(const char* s) { return Array(mxCreateString(s)); }
inline Array sparse(size_t rows, size_t cols) { return Array(mxCreateSparse(rows, cols, 1, mxREAL)); }

// What one call gave.
struct Result {
    bool ok = false;
    std::string id;        // error identifier when !ok
    std::string message;   // error message when !ok
    std::string console;   // everything printed through mexPrintf
    std::vector<Array> out;
};

// A module file of the stand-in host build, loaded once per program.
// Whether a module file exists in the build under test (the shipping hosts
// do not all carry every module).
inline bool available(const std::string& name)
{
    std::string path = std::string(NANOMEX_MODULE_DIR) + "/" + name + NANOMEX_MODULE_EXT;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

class Module {
public:
    explicit Module(const std::string& name) : name_(name)
    {
        static std::map<std::string, void*> loaded;
        void*& h = loaded[name];
        if (!h) {
            char err[512] = "";
            std::string path = std::string(NANOMEX_MODULE_DIR) + "/" + name + NANOMEX_MODULE_EXT;
            h = nh_open(path.c_str(), err, sizeof err);
            if (!h) throw std::runtime_error("cannot open " + path + ": " + err);
        }
        fn_ = nh_entry(h);
        if (!fn_) throw std::runtime_error(name + " has no mexFunction");
    }

    // Calls with nlhs results requested and the given arguments.
    Result call(int nlhs, std::initializer_list<const mxArray*> args) const
    {
        std::vector<const mxArray*> prhs(args);
        return callv(nlhs, prhs);
    }

    Result callv(int nlhs, const std::vector<const mxArray*>& prhs) const
    {
        std::vector<mxArray*> plhs(static_cast<size_t>(nlhs > 0 ? nlhs : 1), nullptr);
        nh_console_clear();
        Result r;
        r.ok = nh_call(fn_, nlhs, plhs.data(), static_cast<int>(prhs.size()),
                       prhs.empty() ? nullptr : const_cast<const mxArray**>(prhs.data())) == 0;
        r.console = nh_console();
        if (!r.ok) {
            r.id = nh_last_error_id();
            r.message = nh_last_error_message();
        }
        for (mxArray* a : plhs) r.out.emplace_back(a);
        return r;
    }

    nh_entry_fn entry() const { return fn_; }

private:
    std::string name_;
    nh_entry_fn fn_ = nullptr;
};

} // namespace nt

#endif
