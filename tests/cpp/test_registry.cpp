// The registry of valid calls (tests/calls.def): it covers every module,
// and every call in it succeeds and changes only the arguments it names.
#include "../calls.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

namespace {

// The modules of this build: every source in modules/ (NANOMEX_MODULE_SOURCES),
// or those a shipping host's build carries.
std::set<std::string> built_modules()
{
#if defined(NANOMEX_MODULE_SOURCES)
    std::istringstream words(NANOMEX_MODULE_SOURCES);
#else
    std::istringstream words(NANOMEX_LEGACY_MODULES);
#endif
    std::set<std::string> s;
    for (std::string w; words >> w;) s.insert(w);
    return s;
}

TEST(Registry, EveryModuleHasValidCalls)
{
    const std::set<std::string> modules = built_modules();
    EXPECT_FALSE(modules.empty());
    for (const std::string& m : modules)
        EXPECT_FALSE(calls::of(m).empty())
            << "modules/" << m << ".cpp: tests/calls.def has no NANOMEX_CALL(" << m << ", ...)";
#if defined(NANOMEX_MODULE_SOURCES)
    for (const calls::Call& c : calls::all())
        EXPECT_EQ(modules.count(c.module), 1u) << c.module << " has no source in modules/";
#endif
    // every call of one module writes the same arguments
    for (const calls::Call& c : calls::all())
        EXPECT_EQ(calls::writes(c), calls::writes(calls::of(c.module)[0])) << c.module;
}

TEST(Registry, EveryCallSucceedsAndChangesOnlyWhatItWrites)
{
    for (const calls::Call& c : calls::all()) {
        if (!nt::available(c.module)) continue;
        std::vector<nt::Array> args, before;
        std::vector<const mxArray*> prhs;
        for (const calls::Value& v : calls::values(c)) {
            args.emplace_back(calls::host_array(v));
            before.push_back(args.back().clone());
            prhs.push_back(args.back());
        }
        const long alive = nh_arrays_alive();
        nt::Result r = nt::Module(c.module).callv(c.nlhs, prhs);
        ASSERT_TRUE(r.ok) << c.module << " " << c.args << ": " << r.message;
        size_t filled = 0;
        for (const nt::Array& a : r.out) filled += a ? 1 : 0;
        EXPECT_EQ(nh_arrays_alive(), alive + long(filled)) << c.module;
        const std::vector<size_t> w = calls::writes(c);
        for (size_t k = 1; k <= args.size(); ++k) {
            if (std::find(w.begin(), w.end(), k) != w.end()) continue;
            EXPECT_TRUE(args[k - 1].sameAs(before[k - 1]))
                << c.module << " " << c.args << ": argument " << k << " changed";
        }
    }
}

TEST(Registry, EvaluatesTheOctaveSubset)
{
    const calls::Value r = calls::evaluate("reshape ((0:5) / 2 - 1, 3, 2)'");
    EXPECT_EQ(r.dims, (std::vector<size_t>{2, 3}));
    EXPECT_EQ(r.v, (std::vector<double>{-1, 0.5, -0.5, 1, 0, 1.5}));
    const calls::Value m = calls::evaluate("[1 -2; 3 4.5]");
    EXPECT_EQ(m.v, (std::vector<double>{1, 3, -2, 4.5}));
    const calls::Value i = calls::evaluate("int32 ([3 1 2])");
    EXPECT_EQ(i.cls, mxINT32_CLASS);
    EXPECT_EQ(calls::evaluate("zeros (2, 0)").dims, (std::vector<size_t>{2, 0}));
    EXPECT_EQ(calls::evaluate("eye (2)").v, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(calls::evaluate("reshape (1:24, 4, 3, 2)").dims, (std::vector<size_t>{4, 3, 2}));
    EXPECT_THROW(calls::evaluate("rand (2)"), std::runtime_error);
}

} // namespace
