// The registry of valid calls (calls.def) for C++: the list, and an
// evaluator for the subset of Octave in which its arguments are written:
// numbers, NaN, Inf, matrix literals of numbers ([1 2; 3 4]), ranges (a:b,
// a:s:b), + - * / with a scalar or between equal extents, unary minus, the
// transpose ', parentheses, and zeros, ones, eye, reshape and int32.
// Octave computes arithmetic on a range from the range's base and step, so
// its values may differ from these in the last bit; no consumer compares the
// two.
#ifndef NANOMEX_TESTS_CALLS_H
#define NANOMEX_TESTS_CALLS_H

#include "nanohost.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace calls {

struct Call {
    const char* module;
    int nlhs;
    const char* writes;   // positions, 1-based, space-separated
    const char* args;     // expressions separated by |
    const char* checks;   // Octave only
};

inline const std::vector<Call>& all()
{
#define NANOMEX_CALL(m, nlhs, writes, args, checks) {#m, nlhs, writes, args, checks},
    static const std::vector<Call> c = {
#include "calls.def"
    };
#undef NANOMEX_CALL
    return c;
}

inline std::vector<Call> of(const std::string& module)
{
    std::vector<Call> v;
    for (const Call& c : all())
        if (module == c.module) v.push_back(c);
    return v;
}

// The positions (1-based) a module's calls may write; every call of one
// module names the same.
inline std::vector<size_t> writes(const Call& c)
{
    std::vector<size_t> w;
    const char* p = c.writes;
    while (*p) {
        char* end;
        const long k = std::strtol(p, &end, 10);
        if (end == p) break;
        w.push_back(static_cast<size_t>(k));
        p = end;
    }
    return w;
}

// A value of the subset: double or int32, column-major.
struct Value {
    mxClassID cls = mxDOUBLE_CLASS;
    std::vector<size_t> dims{1, 1};
    std::vector<double> v;

    size_t numel() const
    {
        size_t n = 1;
        for (size_t d : dims) n *= d;
        return n;
    }
    bool scalar() const { return numel() == 1; }
};

class Parser {
public:
    explicit Parser(const std::string& s) : s_(s) {}

    Value whole()
    {
        Value v = range();
        space();
        if (i_ != s_.size()) error("unexpected text");
        return v;
    }

private:
    [[noreturn]] void error(const char* what) const
    {
        throw std::runtime_error(std::string(what) + " at " + std::to_string(i_) + " in \"" + s_ +
                                 "\"");
    }
    void space()
    {
        while (i_ < s_.size() && s_[i_] == ' ') ++i_;
    }
    bool take(char c)
    {
        space();
        if (i_ < s_.size() && s_[i_] == c) { ++i_; return true; }
        return false;
    }
    static Value scalar(double x)
    {
        Value v;
        v.v = {x};
        return v;
    }
    static Value shaped(std::vector<size_t> dims, double fill)
    {
        while (dims.size() > 2 && dims.back() == 1) dims.pop_back();
        Value v;
        v.dims = dims;
        v.v.assign(v.numel(), fill);
        return v;
    }

    Value range()
    {
        Value a = additive();
        if (!take(':')) return a;
        Value b = additive();
        Value step = scalar(1), limit = b;
        if (take(':')) { step = b; limit = additive(); }
        if (!a.scalar() || !step.scalar() || !limit.scalar()) error("range of non-scalars");
        const double base = a.v[0], inc = step.v[0], end = limit.v[0];
        std::vector<double> e;
        if (inc != 0)
            for (long k = 0;; ++k) {
                const double x = base + double(k) * inc;
                if ((inc > 0 && x > end) || (inc < 0 && x < end)) break;
                e.push_back(x);
            }
        Value r = shaped({1, e.size()}, 0);
        r.v = e;
        return r;
    }

    Value additive()
    {
        Value a = multiplicative();
        for (;;) {
            if (take('+')) a = binary(a, multiplicative(), '+');
            else if (take('-')) a = binary(a, multiplicative(), '-');
            else return a;
        }
    }

    Value multiplicative()
    {
        Value a = unary();
        for (;;) {
            if (take('*')) a = binary(a, unary(), '*');
            else if (take('/')) a = binary(a, unary(), '/');
            else return a;
        }
    }

    Value unary()
    {
        if (take('-')) {
            Value a = unary();
            for (double& x : a.v) x = -x;
            return a;
        }
        return postfix();
    }

    Value postfix()
    {
        Value a = primary();
        while (i_ < s_.size() && s_[i_] == '\'') {
            ++i_;
            if (a.dims.size() != 2) error("transpose of more than two dimensions");
            Value t = shaped({a.dims[1], a.dims[0]}, 0);
            t.cls = a.cls;
            for (size_t r = 0; r < a.dims[0]; ++r)
                for (size_t c = 0; c < a.dims[1]; ++c) t.v[c + r * a.dims[1]] = a.v[r + c * a.dims[0]];
            a = t;
        }
        return a;
    }

    static Value binary(const Value& a, const Value& b, char op)
    {
        if (op == '*' && !a.scalar() && !b.scalar())
            throw std::runtime_error("matrix products are not in the subset");
        if (!a.scalar() && !b.scalar() && a.dims != b.dims)
            throw std::runtime_error("extents differ");
        Value r = a.scalar() ? b : a;
        r.cls = mxDOUBLE_CLASS;
        for (size_t e = 0; e < r.v.size(); ++e) {
            const double x = a.v[a.scalar() ? 0 : e], y = b.v[b.scalar() ? 0 : e];
            r.v[e] = op == '+' ? x + y : op == '-' ? x - y : op == '*' ? x * y : x / y;
        }
        return r;
    }

    bool number(double& x)
    {
        space();
        if (s_.compare(i_, 3, "NaN") == 0) { i_ += 3; x = std::numeric_limits<double>::quiet_NaN(); return true; }
        if (s_.compare(i_, 3, "Inf") == 0) { i_ += 3; x = std::numeric_limits<double>::infinity(); return true; }
        const char* p = s_.c_str() + i_;
        if (!(*p >= '0' && *p <= '9') && *p != '.') return false;
        char* end;
        x = std::strtod(p, &end);
        i_ += static_cast<size_t>(end - p);
        return true;
    }

    // [a b; c d]: numbers only, rows of equal length.
    Value matrix()
    {
        std::vector<std::vector<double>> rows(1);
        for (;;) {
            space();
            if (i_ >= s_.size()) error("unclosed [");
            const char c = s_[i_];
            if (c == ']') { ++i_; break; }
            if (c == ';') { ++i_; rows.emplace_back(); continue; }
            if (c == ',') { ++i_; continue; }
            double sign = 1, x;
            if (c == '-') { sign = -1; ++i_; }
            if (!number(x)) error("a matrix literal holds numbers only");
            rows.back().push_back(sign * x);
        }
        if (rows.size() == 1 && rows[0].empty()) return shaped({0, 0}, 0);
        const size_t n = rows[0].size();
        Value m = shaped({rows.size(), n}, 0);
        for (size_t r = 0; r < rows.size(); ++r) {
            if (rows[r].size() != n) error("rows of different lengths");
            for (size_t c = 0; c < n; ++c) m.v[r + c * rows.size()] = rows[r][c];
        }
        return m;
    }

    Value primary()
    {
        double x;
        if (number(x)) return scalar(x);
        if (take('[')) return matrix();
        if (take('(')) {
            Value v = range();
            if (!take(')')) error("missing )");
            return v;
        }
        space();
        size_t start = i_;
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) ++i_;
        const std::string name = s_.substr(start, i_ - start);
        if (name.empty() || !take('(')) error("expected a value");
        std::vector<Value> a;
        do a.push_back(range()); while (take(','));
        if (!take(')')) error("missing )");
        auto extents = [&](size_t from) {
            std::vector<size_t> d;
            for (size_t k = from; k < a.size(); ++k) {
                if (!a[k].scalar() || a[k].v[0] < 0) error("extents are non-negative scalars");
                d.push_back(static_cast<size_t>(a[k].v[0]));
            }
            if (d.size() == 1) d.push_back(d[0]);
            return d;
        };
        if (name == "zeros" || name == "ones") return shaped(extents(0), name == "ones" ? 1 : 0);
        if (name == "eye") {
            std::vector<size_t> d = extents(0);
            Value e = shaped(d, 0);
            for (size_t k = 0; k < d[0] && k < d[1]; ++k) e.v[k + k * d[0]] = 1;
            return e;
        }
        if (name == "reshape") {
            Value r = shaped(extents(1), 0);
            if (r.numel() != a[0].numel()) error("reshape changes the element count");
            r.v = a[0].v;
            r.cls = a[0].cls;
            return r;
        }
        if (name == "int32" && a.size() == 1) {
            Value r = a[0];
            r.cls = mxINT32_CLASS;
            for (double& e : r.v) {
                e = std::round(e);
                if (e > 2147483647.0) e = 2147483647.0;
                if (e < -2147483648.0) e = -2147483648.0;
            }
            return r;
        }
        error("unknown function");
    }

    std::string s_;
    size_t i_ = 0;
};

inline Value evaluate(const std::string& expr) { return Parser(expr).whole(); }

// The argument expressions of a call.
inline std::vector<std::string> expressions(const Call& c)
{
    std::vector<std::string> e;
    std::string s = c.args;
    size_t start = 0;
    for (;;) {
        const size_t bar = s.find('|', start);
        e.push_back(s.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return e;
}

inline std::vector<Value> values(const Call& c)
{
    std::vector<Value> v;
    for (const std::string& e : expressions(c)) v.push_back(evaluate(e));
    return v;
}

// A new host array holding v (NULL if the host cannot make it).
inline mxArray* host_array(const Value& v)
{
    std::vector<mwSize> d(v.dims.begin(), v.dims.end());
    mxArray* a = nh_create_array(v.cls, d.size(), d.data(), mxREAL);
    if (!a) return nullptr;
    for (size_t e = 0; e < v.v.size(); ++e) {
        if (v.cls == mxINT32_CLASS)
            static_cast<std::int32_t*>(mxGetData(a))[e] = static_cast<std::int32_t>(v.v[e]);
        else
            static_cast<double*>(mxGetData(a))[e] = v.v[e];
    }
    return a;
}

} // namespace calls

#endif
