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

// Where argument `other` lies relative to argument `written` in one block of
// storage: at the same first byte, over the last element of `written`, or
// just after it (adjacent: no byte shared).
enum class Lay { same_start, last_element, adjacent };

// A call whose arguments `written` and `other` (1-based) are copies of the
// given ones laid into one block of storage as `lay` says: two views of one
// host array's elements; the others are the given arrays.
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
        block_ = dmat((at + ob + wb) / 8 + 2, 1);
        char* base = reinterpret_cast<char*>(block_.pr());
        // the one read is laid first, so that where they overlap the written
        // one holds its own values
        std::memcpy(base + at, mxGetData(o), ob);
        std::memcpy(base, mxGetData(w), wb);
        views_[0] = view(0, w);
        views_[1] = view(at, o);
        this->args[written - 1] = views_[0];
        this->args[other - 1] = views_[1];
    }
    std::vector<const mxArray*> args;

private:
    // The elements of the block from byte `at` on, with the class and
    // extents of `like`.
    Array view(size_t at, const mxArray* like) const
    {
        Array v(nh_create_view(block_, at, mxGetClassID(like), mxGetNumberOfDimensions(like),
                               mxGetDimensions(like)));
        if (!v) throw std::runtime_error("the host refused a view of the shared block");
        return v;
    }
    Array block_;       // declared before the views: destroyed after them
    Array views_[2];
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
