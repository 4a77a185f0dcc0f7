// The registry of valid calls (tests/calls.h): it covers every module,
// and every call in it succeeds, changes only the arguments it names and
// gives what its checks know.
#include "../calls.h"
#include "harness.h"
#include "registry_args.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
            << "modules/" << m << ".cpp: tests/calls.h has no call of " << m;
#if defined(NANOMEX_MODULE_SOURCES)
    for (const calls::Call& c : calls::all())
        EXPECT_EQ(modules.count(c.module), 1u) << c.module << " has no source in modules/";
#endif
    // every call of one module writes the same arguments
    for (const calls::Call& c : calls::all())
        EXPECT_EQ(c.writes, calls::of(c.module)[0].writes) << c.module;
}

TEST(Registry, EveryCallSucceedsChangesOnlyWhatItWritesAndPassesItsChecks)
{
    for (const calls::Call& c : calls::all()) {
        if (!nt::available(c.module)) continue;
        const std::vector<nt::Array> args = nt::fresh(c);
        std::vector<nt::Array> before;
        std::vector<const mxArray*> prhs;
        for (const nt::Array& a : args) {
            before.push_back(a.clone());
            prhs.push_back(a);
        }
        const long alive = nh_arrays_alive();
        nt::Result r = nt::Module(c.module).callv(c.nlhs, prhs);
        ASSERT_TRUE(r.ok) << calls::describe(c) << ": " << r.message;
        size_t filled = 0;
        for (const nt::Array& a : r.out) filled += a ? 1 : 0;
        EXPECT_EQ(nh_arrays_alive(), alive + long(filled)) << c.module;
        for (size_t k = 1; k <= args.size(); ++k) {
            if (std::find(c.writes.begin(), c.writes.end(), k) != c.writes.end()) continue;
            EXPECT_TRUE(args[k - 1].sameAs(before[k - 1]))
                << calls::describe(c) << ": argument " << k << " changed";
        }
        for (const std::string& f : calls::failures(c, nt::seen(r, args))) ADD_FAILURE() << calls::describe(c) << ": " << f;
    }
}

// A check that passes whatever the call gave would hide a wrong module:
// every check must see a result or written argument that is off by one in
// each element, or a console line that is not the one printed.
TEST(Registry, ChecksSeeAWrongAnswer)
{
    for (const calls::Call& c : calls::all()) {
        if (!c.check || !nt::available(c.module)) continue;
        nt::Outcome o = nt::call(c);
        ASSERT_TRUE(o.result.ok) << calls::describe(c);
        const calls::Seen right = nt::seen(o.result, o.args);
        EXPECT_TRUE(calls::failures(c, right).empty()) << calls::describe(c);
        calls::Seen wrong = right;
        for (calls::Value& v : wrong.out) v = v + 1;
        for (size_t k : c.writes) wrong.arg[k - 1] = wrong.arg[k - 1] + 1;
        wrong.console += "\n";
        EXPECT_FALSE(calls::failures(c, wrong).empty()) << calls::describe(c);
    }
}

// Each check helper against values it must accept and values it must refuse:
// a helper that lets a wrong value through hides a wrong module, and one off
// by one in every element does not show them all (NaN + 1 is NaN, and the
// extents stay as they are).
TEST(Registry, CheckHelpersAcceptAndRefuse)
{
    using namespace calls;
    const Value m23 = mat(2, 3, {1, 2, 3, 4, 5, 6});
    const Value nans = filled({1, 3}, NaN);
    struct Case { const char* what; bool accepted; std::function<void(Check&)> use; };
    const Case cases[] = {
        {"equal: the same", true, [&](Check& k) { k.equal("x", m23, m23); }},
        {"equal: NaN where NaN is wanted", true, [](Check& k) { k.equal("x", row({1, NaN}), row({1, NaN})); }},
        {"equal: one element other", false, [&](Check& k) { k.equal("x", m23, mat(2, 3, {1, 2, 3, 4, 5, 7})); }},
        {"equal: a number where NaN is wanted", false, [](Check& k) { k.equal("x", row({1, 2}), row({1, NaN})); }},
        {"equal: NaN where a number is wanted", false, [](Check& k) { k.equal("x", row({NaN, 2}), row({1, 2})); }},
        {"equal: the elements in other extents", false, [&](Check& k) { k.equal("x", reshape(m23, 3, 2), m23); }},
        {"equal: int32 for double", false, [&](Check& k) { k.equal("x", i32(m23), m23); }},
        {"equal: fewer elements", false, [](Check& k) { k.equal("x", row({1, 2}), row({1, 2, 3})); }},
        {"within: inside the tolerance", true, [](Check& k) { k.within("x", row({1, 2.05}), row({1, 2}), 0.1); }},
        {"within: Inf where Inf is wanted", true, [](Check& k) { k.within("x", Value(Inf), Value(Inf), 0.1); }},
        {"within: beyond the tolerance", false, [](Check& k) { k.within("x", row({1, 2.2}), row({1, 2}), 0.1); }},
        {"within: -Inf where Inf is wanted", false, [](Check& k) { k.within("x", Value(-Inf), Value(Inf), 0.1); }},
        {"within: NaN where a number is wanted", false, [](Check& k) { k.within("x", Value(NaN), Value(1), 0.1); }},
        {"within: other extents", false, [](Check& k) { k.within("x", col({1, 2}), row({1, 2}), 0.1); }},
        {"extents: the same", true, [&](Check& k) { k.extents("x", m23, {2, 3}); }},
        {"extents: as many, others", false, [&](Check& k) { k.extents("x", m23, {3, 2}); }},
        {"extents: one more", false, [&](Check& k) { k.extents("x", m23, {2, 3, 2}); }},
        {"is_nan: every element NaN", true, [&](Check& k) { k.is_nan("x", nans); }},
        {"is_nan: one element a number", false, [](Check& k) { k.is_nan("x", row({NaN, 0, NaN})); }},
        {"is_nan: Inf", false, [](Check& k) { k.is_nan("x", Value(Inf)); }},
        {"is_nan: no element", false, [](Check& k) { k.is_nan("x", zeros(0, 1)); }},
        {"console: the same", true, [](Check& k) { k.console("a\nb\n"); }},
        {"console: one line less", false, [](Check& k) { k.console("a\n"); }},
        {"console: other text", false, [](Check& k) { k.console("a\nc\n"); }},
        {"out: a result there", true, [](Check& k) { k.out(1); }},
        {"out: a result not there", false, [](Check& k) { k.out(2); }},
        {"arg: an argument not there", false, [](Check& k) { k.arg(1); }},
    };
    Seen s;
    s.out = {m23};
    s.console = "a\nb\n";
    for (const Case& c : cases) {
        Check k(s);
        c.use(k);
        EXPECT_EQ(k.failures().empty(), c.accepted)
            << c.what << (k.failures().empty() ? "" : ": " + k.failures()[0]);
    }
}

// The helpers write values as Octave would: a literal row by row into
// column-major storage, a transpose, extents and the int32 class.
TEST(Registry, ValuesAreBuiltAsOctaveBuildsThem)
{
    using namespace calls;
    const Value r = t(reshape(range(0, 5) / 2 - 1, 3, 2));
    EXPECT_EQ(r.dims, (std::vector<size_t>{2, 3}));
    EXPECT_EQ(r.v, (std::vector<double>{-1, 0.5, -0.5, 1, 0, 1.5}));
    EXPECT_EQ(mat(2, 2, {1, -2, 3, 4.5}).v, (std::vector<double>{1, 3, -2, 4.5}));
    EXPECT_EQ(i32(row({3, 1, 2})).cls, mxINT32_CLASS);
    EXPECT_EQ(zeros(2, 0).dims, (std::vector<size_t>{2, 0}));
    EXPECT_EQ(eye(2).v, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(reshape(range(1, 24), 4, 3, 2).dims, (std::vector<size_t>{4, 3, 2}));
    EXPECT_EQ(row_of(mat(2, 3, {1, 2, 3, 4, 5, 6}), 2).v, (std::vector<double>{4, 5, 6}));
    const Value back = from_mx(nt::Array(to_mx(reshape(i32(range(1, 6)), 1, 2, 3))));
    EXPECT_EQ(back.cls, mxINT32_CLASS);
    EXPECT_EQ(back.dims, (std::vector<size_t>{1, 2, 3}));
    EXPECT_EQ(back.v, range(1, 6).v);
}

} // namespace
