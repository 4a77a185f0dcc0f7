// The refusal runner every module's tests use, and arrays that share
// another array's storage.
#ifndef NANOMEX_TEST_REFUSALS_H
#define NANOMEX_TEST_REFUSALS_H

#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace nt {

// A call that must be refused: nanomex:<module>:<reason>, with `words` in
// the message.
struct Refusal {
    int nlhs;
    std::vector<const mxArray*> args;
    std::string reason;
    std::string words;
};

// Makes every call and checks, for each: the identifier; the words; that the
// message names the module, and an argument by position and name (except
// for the counts, nargin and nargout); that nothing was printed; that no
// result was created before the refusal (every host array creation of the
// call is made to fail, so one that happened would turn the refusal into
// nanomex:outOfMemory); that no result slot is filled and no host array
// leaked (LeakSanitizer and valgrind see the module's own memory); and that
// every argument is bit for bit as it was.
inline void expect_refusals(const std::string& module, const std::vector<Refusal>& cases)
{
    Module m(module);
    static const std::regex names_argument("argument [0-9]+ \\([A-Za-z_0-9]+\\)");
    int n = 0;
    for (const Refusal& k : cases) {
        ++n;
        std::vector<Array> before;
        for (const mxArray* a : k.args) before.push_back(clone_of(a));
        const long alive = nh_arrays_alive();
        std::vector<mxArray*> plhs(static_cast<size_t>(k.nlhs > 0 ? k.nlhs : 1), nullptr);
        std::vector<const mxArray*> prhs = k.args;
        nh_console_clear();
        nh_fail_array_creation_at(1);
        const bool ok = nh_call(m.entry(), k.nlhs, plhs.data(), static_cast<int>(prhs.size()),
                                prhs.empty() ? nullptr : prhs.data()) == 0;
        nh_fail_array_creation_at(0);
        const std::string id = nh_last_error_id(), message = nh_last_error_message();
        const std::string what = module + " case " + std::to_string(n) + " (" + k.reason + "): ";
        EXPECT_FALSE(ok) << what << "accepted";
        EXPECT_EQ(id, "nanomex:" + module + ":" + k.reason) << what << message;
        EXPECT_NE(message.find(k.words), std::string::npos) << what << message;
        EXPECT_EQ(message.rfind(module + ": ", 0), 0u) << what << message;   // names the module
        EXPECT_STREQ(nh_console(), "") << what << "printed";
        if (k.reason != "nargin" && k.reason != "nargout") {
            EXPECT_TRUE(std::regex_search(message, names_argument)) << what << message;
        }
        for (mxArray*& a : plhs) {
            EXPECT_EQ(a, nullptr) << what << "a result slot is filled";
            mxDestroyArray(a);
            a = nullptr;
        }
        EXPECT_EQ(nh_arrays_alive(), alive) << what << "host arrays leaked";
        for (size_t i = 0; i < k.args.size(); ++i)
            EXPECT_TRUE(same_bits(k.args[i], before[i])) << what << "argument " << i + 1
                                                        << " changed";
    }
}

// A host array of class cls and extents dims whose elements lie at `data`,
// storage it shares, not owns: as when a host passes one array's storage
// under two names, or overlapping parts of it. The stand-in host offers no
// such array, so this one is made from an empty array by setting its fields
// through a mirror of the host's array record (host/mx.cpp), checked against
// the host's own queries; the storage is let go before the array is
// destroyed.
class Shared {
public:
    Shared(void* data, mxClassID cls, const std::vector<size_t>& dims)
    {
        size_t n = 1;
        for (size_t d : dims) n *= d;
        std::vector<mwSize> zero(dims.size(), 0);
        a_ = nh_create_array(cls, zero.size(), zero.data(), mxREAL);
        Record* r = reinterpret_cast<Record*>(a_);
        if (r->ndim != dims.size() || r->re != nullptr || r->cls != cls)
            throw std::runtime_error("the mirror of the host's array record is out of date");
        for (size_t d = 0; d < dims.size(); ++d) {
            r->dims[d] = dims[d];
            r->dims32[d] = static_cast<int>(dims[d]);
        }
        r->count = n;
        r->re = data;
        if (mxGetData(a_) != data || mxGetNumberOfElements(a_) != n || mxGetM(a_) != dims[0])
            throw std::runtime_error("the mirror of the host's array record is out of date");
    }
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    ~Shared()
    {
        Record* r = reinterpret_cast<Record*>(a_);
        r->re = nullptr;
        r->count = 0;
        mxDestroyArray(a_);
    }
    operator const mxArray*() const { return a_; }

private:
    struct Record {   // host/mx.cpp: struct nanohost_array
        size_t mapped;
        mxClassID cls;
        bool complex;
        bool sparse;
        mwSize ndim;
        mwSize* dims;
        int* dims32;
        size_t count;
        size_t elsize;
        void* re;
        void* im;
    };
    mxArray* a_ = nullptr;
};

// Where argument `other` lies relative to argument `written` in one block of
// storage: at the same first byte, over the last element of `written`, or
// just after it (adjacent: no byte shared).
enum class Lay { same_start, last_element, adjacent };

// A call whose arguments `written` and `other` (1-based) are copies of the
// given ones laid into one block of storage as `lay` says; the others are
// the given arrays.
class SharedCall {
public:
    SharedCall(const std::vector<const mxArray*>& args, size_t written, size_t other, Lay lay)
        : args(args)
    {
        const mxArray* w = args[written - 1];
        const mxArray* o = args[other - 1];
        const size_t wb = mxGetNumberOfElements(w) * mxGetElementSize(w);
        const size_t ob = mxGetNumberOfElements(o) * mxGetElementSize(o);
        const size_t at = lay == Lay::same_start ? 0
                          : lay == Lay::last_element ? wb - mxGetElementSize(w) : wb;
        block_.assign((at + ob + wb) / 8 + 2, 0.0);
        char* base = reinterpret_cast<char*>(block_.data());
        // the one read is laid first, so that where they overlap the written
        // one holds its own values
        std::memcpy(base + at, mxGetData(o), ob);
        std::memcpy(base, mxGetData(w), wb);
        views_.emplace_back(new Shared(base, mxGetClassID(w), dims(w)));
        views_.emplace_back(new Shared(base + at, mxGetClassID(o), dims(o)));
        this->args[written - 1] = *views_[0];
        this->args[other - 1] = *views_[1];
    }
    std::vector<const mxArray*> args;

private:
    static std::vector<size_t> dims(const mxArray* a)
    {
        const mwSize* d = mxGetDimensions(a);
        return std::vector<size_t>(d, d + mxGetNumberOfDimensions(a));
    }
    std::vector<double> block_;
    std::vector<std::unique_ptr<Shared>> views_;
};

// For a valid call of a module that writes the arguments `writes` (1-based,
// in the order the module checks them), with `names` the module's argument
// names in order: every pair of an argument written and any other argument,
// sharing storage from the same first byte or over one element, must be
// refused as aliased, naming both; so must the same array passed in both
// places where the classes allow; and the two laid side by side, sharing no
// byte, must be accepted.
inline void expect_shared_storage_refused(const std::string& module, int nlhs,
                                          const std::vector<const mxArray*>& args,
                                          const std::vector<size_t>& writes,
                                          const std::vector<std::string>& names)
{
    Module m(module);
    std::vector<Refusal> refused;
    std::vector<std::unique_ptr<SharedCall>> keep;
    auto order = [&](size_t k) { return std::find(writes.begin(), writes.end(), k) - writes.begin(); };
    auto named = [&](size_t k) { return "argument " + std::to_string(k) + " (" + names[k - 1] + ")"; };
    for (size_t w : writes)
        for (size_t o = 1; o <= args.size(); ++o) {
            if (o == w) continue;
            // a pair of two written arguments is reported for the one checked first
            const bool first = order(o) == static_cast<std::ptrdiff_t>(writes.size()) ||
                               order(w) < order(o);
            const std::string words = named(first ? w : o) + " shares storage with " +
                                      named(first ? o : w);
            for (Lay lay : {Lay::same_start, Lay::last_element}) {
                keep.emplace_back(new SharedCall(args, w, o, lay));
                refused.push_back({nlhs, keep.back()->args, "aliased", words});
            }
            if (mxGetClassID(args[o - 1]) == mxGetClassID(args[w - 1])) {
                std::vector<const mxArray*> twice = args;
                twice[o - 1] = args[w - 1];
                refused.push_back({nlhs, twice, "aliased", words});
            }
            SharedCall apart(args, w, o, Lay::adjacent);
            Result r = m.callv(nlhs, apart.args);
            EXPECT_TRUE(r.ok) << module << ": arguments " << w << " and " << o
                              << " side by side: " << r.message;
        }
    expect_refusals(module, refused);
}

} // namespace nt

#endif
