// The values of the registry of valid calls (calls.h) and what its checks
// compare: real double and int32 arrays, column-major, built with a few
// Octave-like helpers (row, col, mat, range, reshape, zeros, ones, eye, i32,
// t for the transpose, and + - * / with a scalar), and turned into a host's
// arrays and back with the mx interface alone, so that the stand-in host's
// tests, the fuzzers' seeds and the Octave suite get the same bits.
#ifndef NANOMEX_TESTS_CALL_VALUES_H
#define NANOMEX_TESTS_CALL_VALUES_H

#include "mex.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace calls {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

struct Value {
    mxClassID cls = mxDOUBLE_CLASS;
    std::vector<size_t> dims{1, 1};
    std::vector<double> v;   // int32 values too, exactly

    Value() = default;
    Value(double x) : v{x} {}   // a scalar: implicit, as a literal is in Octave

    size_t numel() const
    {
        size_t n = 1;
        for (size_t d : dims) n *= d;
        return n;
    }
};

inline Value shaped(std::vector<size_t> dims, std::vector<double> v)
{
    while (dims.size() > 2 && dims.back() == 1) dims.pop_back();
    Value r;
    r.dims = std::move(dims);
    r.v = std::move(v);
    return r;
}

inline Value row(std::initializer_list<double> x) { return shaped({1, x.size()}, x); }
inline Value col(std::initializer_list<double> x) { return shaped({x.size(), 1}, x); }

// An r x c matrix from its elements row by row, as a matrix literal is
// written: mat(2, 2, {1, 2, 3, 4}) is [1 2; 3 4].
inline Value mat(size_t r, size_t c, std::initializer_list<double> by_rows)
{
    const std::vector<double> in(by_rows);
    std::vector<double> v(r * c);
    for (size_t i = 0; i < r; ++i)
        for (size_t j = 0; j < c; ++j) v[i + j * r] = in[i * c + j];
    return shaped({r, c}, v);
}

// a:b, a row of whole steps of one
inline Value range(double a, double b)
{
    std::vector<double> v;
    for (double x = a; x <= b; x += 1) v.push_back(x);
    return shaped({1, v.size()}, v);
}

inline Value filled(std::vector<size_t> dims, double x)
{
    Value r = shaped(std::move(dims), {});
    r.v.assign(r.numel(), x);
    return r;
}
inline Value zeros(size_t r, size_t c) { return filled({r, c}, 0); }
inline Value ones(size_t r, size_t c) { return filled({r, c}, 1); }
inline Value eye(size_t n)
{
    Value r = zeros(n, n);
    for (size_t i = 0; i < n; ++i) r.v[i + i * n] = 1;
    return r;
}

// The same elements in other extents (their product must not change).
inline Value reshape(Value x, std::vector<size_t> dims)
{
    Value y = shaped(std::move(dims), std::move(x.v));
    y.cls = x.cls;
    return y;
}
template <typename... D>
Value reshape(Value x, D... d)
{
    return reshape(std::move(x), std::vector<size_t>{size_t(d)...});
}

inline Value t(const Value& x)
{
    const size_t r = x.dims[0], c = x.numel() / (r ? r : 1);
    std::vector<double> v(x.v.size());
    for (size_t i = 0; i < r; ++i)
        for (size_t j = 0; j < c; ++j) v[j + i * c] = x.v[i + j * r];
    Value y = shaped({c, r}, v);
    y.cls = x.cls;
    return y;
}

inline Value i32(Value x)
{
    x.cls = mxINT32_CLASS;
    return x;
}

template <typename F>
Value each(Value x, F f)
{
    for (double& e : x.v) e = f(e);
    return x;
}
inline Value operator+(Value x, double s) { return each(std::move(x), [s](double e) { return e + s; }); }
inline Value operator-(Value x, double s) { return each(std::move(x), [s](double e) { return e - s; }); }
inline Value operator*(Value x, double s) { return each(std::move(x), [s](double e) { return e * s; }); }
inline Value operator/(Value x, double s) { return each(std::move(x), [s](double e) { return e / s; }); }
inline Value operator+(double s, Value x) { return each(std::move(x), [s](double e) { return s + e; }); }
inline Value operator-(double s, Value x) { return each(std::move(x), [s](double e) { return s - e; }); }

// Rows side by side, as [a b].
inline Value join(Value a, const Value& b)
{
    a.v.insert(a.v.end(), b.v.begin(), b.v.end());
    a.dims = {1, a.v.size()};
    return a;
}

// Elements first..last (1-based, in storage order) as a row, as x(first:last).
inline Value part(const Value& x, size_t first, size_t last)
{
    return shaped({1, last - first + 1},
                  std::vector<double>(x.v.begin() + long(first - 1), x.v.begin() + long(last)));
}
// Column k (1-based) of a matrix, as x(:, k).
inline Value column(const Value& x, size_t k)
{
    const size_t r = x.dims[0];
    return shaped({r, 1}, std::vector<double>(x.v.begin() + long((k - 1) * r),
                                              x.v.begin() + long(k * r)));
}
// Row k (1-based) of a matrix, as x(k, :).
inline Value row_of(const Value& x, size_t k) { return t(column(t(x), k)); }

// ---- the host's arrays ------------------------------------------------------

inline mxArray* to_mx(const Value& x)
{
    std::vector<mwSize> d(x.dims.begin(), x.dims.end());
    mxArray* a = mxCreateNumericArray(d.size(), d.data(), x.cls, mxREAL);
    if (!a) return nullptr;
    for (size_t e = 0; e < x.v.size(); ++e) {
        if (x.cls == mxINT32_CLASS)
            static_cast<std::int32_t*>(mxGetData(a))[e] = static_cast<std::int32_t>(x.v[e]);
        else
            static_cast<double*>(mxGetData(a))[e] = x.v[e];
    }
    return a;
}

// A double or int32 array's value; any other class, or no array, gives an
// empty value, which no check accepts.
inline Value from_mx(const mxArray* a)
{
    Value x;
    if (!a) {
        x.cls = mxUNKNOWN_CLASS;
        x.dims = {0, 0};
        return x;
    }
    x.cls = mxGetClassID(a);
    const mwSize* d = mxGetDimensions(a);
    x.dims.assign(d, d + mxGetNumberOfDimensions(a));
    const size_t n = mxGetNumberOfElements(a);
    x.v.clear();
    if (mxIsComplex(a) || mxIsSparse(a)) return x;
    if (x.cls == mxDOUBLE_CLASS) {
        const double* p = static_cast<const double*>(mxGetData(a));
        x.v.assign(p, p + n);
    } else if (x.cls == mxINT32_CLASS) {
        const std::int32_t* p = static_cast<const std::int32_t*>(mxGetData(a));
        x.v.assign(p, p + n);
    }
    return x;
}

// ---- checks -----------------------------------------------------------------

// What a call gave: its results, its arguments after the call and what it
// printed. A check compares parts of it with known values and keeps a line
// for each difference.
struct Seen {
    std::vector<Value> out, arg;
    std::string console;
};

class Check {
public:
    explicit Check(const Seen& s) : s_(s) {}

    // out{k} and arg{k}, 1-based; a missing one is a failure (and empty)
    const Value& out(size_t k) { return pick(s_.out, k, "out"); }
    const Value& arg(size_t k) { return pick(s_.arg, k, "arg"); }

    // the same class, extents and elements (NaN equal to NaN)
    void equal(const char* what, const Value& got, const Value& want) { within(what, got, want, 0); }
    // the same class and extents, and every element within tol of want's
    void within(const char* what, const Value& got, const Value& want, double tol)
    {
        if (got.cls != want.cls || got.dims != want.dims || got.v.size() != want.v.size()) {
            fail(what, "has class " + std::to_string(int(got.cls)) + " and extents " +
                           extents(got) + ", not " + std::to_string(int(want.cls)) + " and " +
                           extents(want));
            return;
        }
        for (size_t e = 0; e < got.v.size(); ++e) {
            const double g = got.v[e], w = want.v[e];
            const bool ok = (std::isnan(g) && std::isnan(w)) || g == w || std::fabs(g - w) <= tol;
            if (!ok) {
                std::ostringstream m;
                m.precision(17);
                m << "element " << e + 1 << " is " << g << ", not " << w << " (within " << tol << ")";
                fail(what, m.str());
                return;
            }
        }
    }
    void extents(const char* what, const Value& got, std::vector<size_t> want)
    {
        if (got.dims != want) fail(what, "is " + extents(got) + ", not " + extents(shaped(want, {})));
    }
    void is_nan(const char* what, const Value& got)
    {
        for (double g : got.v)
            if (!std::isnan(g)) return fail(what, "is not NaN");
        if (got.v.empty()) fail(what, "is empty");
    }
    void console(const std::string& want)
    {
        if (s_.console != want) fail("console", "printed \"" + s_.console + "\", not \"" + want + "\"");
    }

    const std::vector<std::string>& failures() const { return failures_; }

private:
    const Value& pick(const std::vector<Value>& v, size_t k, const char* name)
    {
        static const Value none = shaped({0, 0}, {});
        if (k >= 1 && k <= v.size()) return v[k - 1];
        fail(name, "has no element " + std::to_string(k));
        return none;
    }
    static std::string extents(const Value& x)
    {
        std::string s;
        for (size_t d : x.dims) s += (s.empty() ? "" : " x ") + std::to_string(d);
        return s;
    }
    void fail(const char* what, const std::string& how) { failures_.push_back(std::string(what) + " " + how); }

    const Seen& s_;
    std::vector<std::string> failures_;
};

} // namespace calls

#endif
