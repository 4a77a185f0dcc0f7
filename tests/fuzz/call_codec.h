// The byte format in which fuzz inputs describe a module call, with its
// decoder (used by the fuzzers) and encoder (used to write seed calls).
//
//   byte      nlhs = b % 5
//   byte      nrhs = b % 10
//   per argument:
//     kind    low 4 bits: 0-7 double, 8-10 int32, 11 single, 12 char,
//             13 logical, 14 uint8, 15 double 0 x 0; 7 and 10 have wide
//             extents (below);
//             0x10 complex (double), 0x20 sparse (double, 2-D), 0x40 three dimensions;
//             0x80..0x8F (not for the first argument): the same array as an
//             earlier argument, the next byte % (its count) choosing which,
//             as when a host passes one array's storage twice
//     extents one byte each: < 128 -> b % 13; 128..251 -> 13 + (b - 128);
//             >= 252 -> 2^31 - 1, 2^31, 2^31 + 1, 2^32 (only with an empty extent);
//             wide extents: two bytes each, b0 + 256*(b1 % 4), up to 1023 (for
//             more samples or inputs than one block of a module; no further,
//             so that the work of a call stays far below the fuzzers' timeout)
//     values  double: < 24 a special value, 24..247 the integer b - 32,
//             >= 248 the next 8 bytes as a double; int32: < 16 a special value,
//             16..247 the integer b - 24, >= 248 the next 4 bytes; other
//             classes: raw bytes. Past the end of the input every byte is 0.
// Arrays with more than kMaxElements elements are cut to fit.
#ifndef NANOMEX_FUZZ_CALL_CODEC_H
#define NANOMEX_FUZZ_CALL_CODEC_H

#include "nanohost.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace fuzzcall {

constexpr size_t kMaxElements = 4096;

inline const double* double_table()
{
    static const double t[24] = {0, 1, -1, 2, 0.5, -0.5, 2.7, 2.9, 0.9999, 1e-300,
                                 std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(), 1e300, -1e300,
                                 709.8, -709.8, 1000, -800, 3, 4, 5, 10, -2};
    return t;
}

inline const int32_t* int_table()
{
    static const int32_t t[16] = {0, 1, -1, 2, 3, INT32_MIN, INT32_MAX, -2,
                                  4, 5, 6, 7, 8, 9, 10, 100};
    return t;
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), n_(size) {}
    uint8_t byte() { return i_ < n_ ? p_[i_++] : 0; }
    uint8_t peek() const { return i_ < n_ ? p_[i_] : 0; }
    void bytes(void* out, size_t k)
    {
        uint8_t* o = static_cast<uint8_t*>(out);
        for (size_t j = 0; j < k; ++j) o[j] = byte();
    }

private:
    const uint8_t* p_;
    size_t n_;
    size_t i_ = 0;
};

inline size_t extent(uint8_t b)
{
    if (b < 128) return b % 13;
    if (b < 252) return 13 + (b - 128);
    static const size_t huge[4] = {2147483647u, 2147483648u, 2147483649u, 4294967296u};
    return sizeof(size_t) >= 8 ? huge[b - 252] : 2147483647u;
}

// Whether the next argument is an earlier one again (kinds 0x80..0x8F);
// if so, consumes its bytes and returns which (0-based), else -1.
inline int decode_shared(Reader& in, int earlier)
{
    if (earlier == 0 || (in.peek() & 0xF0) != 0x80) return -1;
    in.byte();
    return in.byte() % earlier;
}

inline mxArray* decode_array(Reader& in)
{
    const uint8_t kind = in.byte();
    const int cls_code = kind & 0x0F;
    mxClassID cls = mxDOUBLE_CLASS;
    if (cls_code >= 8 && cls_code <= 10) cls = mxINT32_CLASS;
    else if (cls_code == 11) cls = mxSINGLE_CLASS;
    else if (cls_code == 12) cls = mxCHAR_CLASS;
    else if (cls_code == 13) cls = mxLOGICAL_CLASS;
    else if (cls_code == 14) cls = mxUINT8_CLASS;
    const bool wide = cls_code == 7 || cls_code == 10;
    const bool is_double = cls == mxDOUBLE_CLASS;
    const bool complex = is_double && (kind & 0x10);
    const bool sparse = is_double && (kind & 0x20);
    const size_t ndim = (kind & 0x40) && !sparse ? 3 : 2;

    size_t dims[3] = {0, 0, 0};
    if (cls_code != 15)
        for (size_t d = 0; d < ndim; ++d) {
            if (wide) {
                const size_t lo = in.byte();
                dims[d] = lo + 256 * size_t(in.byte() % 4);
            } else {
                dims[d] = extent(in.byte());
            }
        }
    bool empty = false;
    for (size_t d = 0; d < ndim; ++d) empty = empty || dims[d] == 0;
    if (!empty) {
        // cut to the element budget (huge extents only survive in empty arrays)
        for (size_t d = 0; d < ndim; ++d)
            if (dims[d] > kMaxElements) dims[d] = kMaxElements;
        size_t n = 1;
        for (size_t d = 0; d < ndim; ++d) n *= dims[d];
        while (n > kMaxElements) {
            size_t d = ndim - 1;
            while (dims[d] == 1) --d;
            n = n / dims[d] * (dims[d] / 2);
            dims[d] /= 2;
        }
    }
    if (sparse) return mxCreateSparse(dims[0], dims[1], 1, complex ? mxCOMPLEX : mxREAL);
    mwSize md[3] = {dims[0], dims[1], dims[2]};
    mxArray* a = nh_create_array(cls, ndim, md, complex ? mxCOMPLEX : mxREAL);
    if (!a) return nullptr;
    const size_t n = mxGetNumberOfElements(a);
    for (int part = 0; part < (complex ? 2 : 1); ++part) {
        void* data = part == 0 ? mxGetData(a) : mxGetImagData(a);
        for (size_t e = 0; e < n; ++e) {
            if (is_double) {
                const uint8_t v = in.byte();
                double x;
                if (v < 24) x = double_table()[v];
                else if (v < 248) x = double(int(v) - 32);
                else in.bytes(&x, sizeof x);
                static_cast<double*>(data)[e] = x;
            } else if (cls == mxINT32_CLASS) {
                const uint8_t v = in.byte();
                int32_t x;
                if (v < 16) x = int_table()[v];
                else if (v < 248) x = int(v) - 24;
                else in.bytes(&x, sizeof x);
                static_cast<int32_t*>(data)[e] = x;
            } else {
                in.bytes(static_cast<uint8_t*>(data) + e * mxGetElementSize(a), mxGetElementSize(a));
            }
        }
    }
    return a;
}

// Writes calls in the format above.
class Encoder {
public:
    Encoder(int nlhs, int nrhs)
    {
        out_.push_back(static_cast<uint8_t>(nlhs));
        out_.push_back(static_cast<uint8_t>(nrhs));
    }

    // A real double array (extents up to 1023) with the given values.
    Encoder& doubles(std::vector<size_t> dims, const std::vector<double>& v)
    {
        const bool w = wide(dims);
        out_.push_back(static_cast<uint8_t>((dims.size() == 3 ? 0x40 : 0x00) | (w ? 7 : 0)));
        put_dims(dims, w);
        for (double x : v) put_double(x);
        return *this;
    }
    Encoder& ints(std::vector<size_t> dims, const std::vector<int32_t>& v)
    {
        const bool w = wide(dims);
        out_.push_back(static_cast<uint8_t>((dims.size() == 3 ? 0x40 : 0x00) | (w ? 10 : 8)));
        put_dims(dims, w);
        for (int32_t x : v) put_int(x);
        return *this;
    }
    Encoder& scalar(double x) { return doubles({1, 1}, {x}); }
    Encoder& setting(int32_t x) { return ints({1, 1}, {x}); }
    // The same array as argument `earlier` (1-based).
    Encoder& again(int earlier)
    {
        out_.push_back(0x80);
        out_.push_back(static_cast<uint8_t>(earlier - 1));
        return *this;
    }

    std::string bytes() const { return std::string(out_.begin(), out_.end()); }

private:
    static bool wide(const std::vector<size_t>& dims)
    {
        for (size_t d : dims)
            if (d > 136) return true;
        return false;
    }
    void put_dims(const std::vector<size_t>& dims, bool w)
    {
        for (size_t d : dims) {
            if (d > 1023) throw std::length_error("an extent above 1023 has no encoding");
            if (w) {
                out_.push_back(static_cast<uint8_t>(d & 0xFF));
                out_.push_back(static_cast<uint8_t>(d >> 8));
            } else {
                out_.push_back(static_cast<uint8_t>(d < 13 ? d : 128 + (d - 13)));
            }
        }
    }
    void put_double(double x)
    {
        for (int i = 0; i < 24; ++i) {
            double t = double_table()[i];
            if (std::memcmp(&t, &x, sizeof x) == 0) { out_.push_back(static_cast<uint8_t>(i)); return; }
        }
        if (x == std::floor(x) && x >= -8 && x <= 215 && !(x == 0 && std::signbit(x))) {
            out_.push_back(static_cast<uint8_t>(int(x) + 32));
            return;
        }
        out_.push_back(248);
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&x);
        out_.insert(out_.end(), b, b + sizeof x);
    }
    void put_int(int32_t x)
    {
        if (x >= -8 && x <= 223) { out_.push_back(static_cast<uint8_t>(x + 24)); return; }
        out_.push_back(248);
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&x);
        out_.insert(out_.end(), b, b + sizeof x);
    }
    std::vector<uint8_t> out_;
};

} // namespace fuzzcall

#endif
