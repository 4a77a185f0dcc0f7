// The choice between the baseline and the AVX2 copies (core/simd.h): the
// decision as a function of what the processor and the system answer, this
// processor's answer, and the modules taking the baseline copy when a test
// stands in for a processor that cannot run AVX2.
#include "../calls.h"
#include "harness.h"
#include "registry_args.h"
#include "simd.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// The bits, from the processor manuals.
const unsigned AVX = 1u << 28, OSXSAVE = 1u << 27;            // leaf 1, ECX
const unsigned AVX2 = 1u << 5, AVX512F = 1u << 16;             // leaf 7, EBX
const unsigned long long X87 = 1, XMM = 2, YMM = 4, ZMM = 0xe0;   // XCR0
// Other features, so that no case is a bare word: SSE3 to SSE4.2, POPCNT,
// AES, XSAVE (leaf 1); BMI1, BMI2, ERMS (leaf 7).
const unsigned LEAF1 = 0x0698e3fd, LEAF7 = (1u << 3) | (1u << 8) | (1u << 9);

struct Answer {
    const char* what;
    simd::cpu_answer a;
    bool usable;
};

const Answer answers[] = {
    {"nothing: no leaf 7, no AVX", {1, LEAF1, 0, 0}, false},
    {"AVX without AVX2 (Sandy Bridge, Ivy Bridge)", {0xd, LEAF1 | AVX | OSXSAVE, LEAF7, X87 | XMM | YMM}, false},
    {"AVX2, the system saves XMM but not YMM", {0xd, LEAF1 | AVX | OSXSAVE, LEAF7 | AVX2, X87 | XMM}, false},
    {"AVX2, the system has not turned XSAVE on", {0xd, LEAF1 | AVX, LEAF7 | AVX2, 0}, false},
    {"AVX2, OSXSAVE clear whatever XCR0 reads", {0xd, LEAF1 | AVX, LEAF7 | AVX2, X87 | XMM | YMM}, false},
    {"AVX2, YMM saved but not XMM", {0xd, LEAF1 | AVX | OSXSAVE, LEAF7 | AVX2, X87 | YMM}, false},
    {"AVX2 without AVX", {0xd, LEAF1 | OSXSAVE, LEAF7 | AVX2, X87 | XMM | YMM}, false},
    {"AVX2 in a leaf past the highest", {6, LEAF1 | AVX | OSXSAVE, LEAF7 | AVX2, X87 | XMM | YMM}, false},
    {"leaf 7 with AVX-512 but not AVX2", {0xd, LEAF1 | AVX | OSXSAVE, LEAF7 | AVX512F, X87 | XMM | YMM | ZMM}, false},
    {"AVX2 and the system saving YMM (Haswell on)", {0xd, LEAF1 | AVX | OSXSAVE, LEAF7 | AVX2, X87 | XMM | YMM}, true},
    {"the same with the AVX-512 state too", {0x16, LEAF1 | AVX | OSXSAVE, LEAF7 | AVX2 | AVX512F, X87 | XMM | YMM | ZMM}, true},
    {"exactly the bits needed", {7, AVX | OSXSAVE, AVX2, XMM | YMM}, true},
};

TEST(Dispatch, Avx2NeedsTheProcessorAndTheSystem)
{
    for (const Answer& k : answers) EXPECT_EQ(simd::avx2_usable(k.a), k.usable) << k.what;
}

TEST(Dispatch, ThisProcessorsAnswer)
{
#if defined(__x86_64__) || defined(__i386__)
    // The compiler's runtime reads the same registers its own way (and
    // checks the system's support for AVX and AVX2 too).
    __builtin_cpu_init();
    const simd::cpu_answer a = simd::processor_query();
    const bool wide = (a.leaf1_ecx & OSXSAVE) && (a.xcr0 & (XMM | YMM)) == (XMM | YMM);
    EXPECT_EQ(wide && (a.leaf1_ecx & AVX), __builtin_cpu_supports("avx") != 0);
    EXPECT_EQ(simd::avx2_usable(a), __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(cpu_has_avx2(), NANOMEX_HAVE_AVX2_PATH && __builtin_cpu_supports("avx2") != 0);
#else
    EXPECT_FALSE(simd::avx2_usable(simd::processor_query()));
    EXPECT_FALSE(cpu_has_avx2());
#endif
}

// The module files of a build, read whole (empty when absent).
std::string file_bytes(const std::string& path)
{
    std::string s;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[1 << 16];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

// Where this build's shipping module files lie, when it has any: the
// shipping hosts' builds test their own; the stand-in host's modules are
// not shipped, the Octave modules beside them are.
bool shipping_modules(std::string& dir, std::string& ext)
{
#if !defined(NANOMEX_MODULE_TEST_HOOKS)
    dir = NANOMEX_MODULE_DIR;
    ext = NANOMEX_MODULE_EXT;
    return true;
#elif defined(NANOMEX_OCTAVE_MODULE_DIR)
    dir = NANOMEX_OCTAVE_MODULE_DIR;
    ext = ".mex";
    return true;
#else
    (void)dir;
    (void)ext;
    return false;
#endif
}

TEST(Dispatch, ShippingModulesCarryNoTestHook)
{
#if defined(NANOMEX_MODULE_TEST_HOOKS)
    // The modules under test carry it (so the search finds it where it is) ...
    EXPECT_NE(file_bytes(std::string(NANOMEX_MODULE_DIR) + "/squash_interp" NANOMEX_MODULE_EXT)
                  .find(NANOMEX_TEST_CPUID_VARIABLE),
              std::string::npos);
#endif
    std::string dir, ext;
    if (!shipping_modules(dir, ext)) GTEST_SKIP() << "no shipping modules in this build";
    // ... and no shipping module does.
    std::set<std::string> modules;
    for (const calls::Call& c : calls::all()) modules.insert(c.module);
    int seen = 0;
    for (const std::string& m : modules) {
        const std::string bytes = file_bytes(dir + "/" + m + ext);
        if (bytes.empty()) continue;
        ++seen;
        EXPECT_EQ(bytes.find(NANOMEX_TEST_CPUID_VARIABLE), std::string::npos) << dir << "/" << m << ext;
    }
    EXPECT_GT(seen, 0) << "no module files in " << dir;
}

#if defined(NANOMEX_MODULE_TEST_HOOKS)

// The test hook's answer for the modules, set for one scope.
class FakeAnswer {
public:
    explicit FakeAnswer(const simd::cpu_answer& a)
    {
        char words[96];
        std::snprintf(words, sizeof words, "%#x %#x %#x %#llx", a.max_leaf, a.leaf1_ecx,
                      a.leaf7_ebx, a.xcr0);
        setenv(NANOMEX_TEST_CPUID_VARIABLE, words, 1);
    }
    ~FakeAnswer() { unsetenv(NANOMEX_TEST_CPUID_VARIABLE); }
    FakeAnswer(const FakeAnswer&) = delete;
    FakeAnswer& operator=(const FakeAnswer&) = delete;
};

// The console less the dispatch notes, and the notes' words.
const std::string note = "nanomex dispatch: ";
std::string without_notes(const std::string& console, std::vector<std::string>& words)
{
    std::string rest;
    for (size_t b = 0; b < console.size();) {
        size_t e = console.find('\n', b);
        e = e == std::string::npos ? console.size() : e + 1;
        const std::string line = console.substr(b, e - b);
        if (line.compare(0, note.size(), note) == 0)
            words.push_back(line.substr(note.size(), line.size() - note.size() - 1));
        else
            rest += line;
        b = e;
    }
    return rest;
}

TEST(Dispatch, ModulesRunTheCopyTheAnswerAllows)
{
    // Every module with a hot loop asks, in every call that reaches one.
    const std::set<std::string> dispatching = {"logistic_objective", "patch_project",
                                               "perceptron_objective", "perceptron_train",
                                               "projection_tree_eval", "squash_interp"};
    for (const Answer& k : answers) {
        const bool avx2 = k.usable && NANOMEX_HAVE_AVX2_PATH;
        if (avx2 && !cpu_has_avx2()) continue;   // this processor cannot run that copy
        SCOPED_TRACE(k.what);
        std::set<std::string> asked;
        for (const calls::Call& c : calls::all()) {
            if (!nt::available(c.module)) continue;
            const nt::Outcome plain = nt::call(c);
            nt::Outcome faked;
            {
                FakeAnswer fake(k.a);
                faked = nt::call(c);
            }
            ASSERT_TRUE(plain.result.ok) << calls::describe(c) << ": " << plain.result.message;
            EXPECT_EQ(plain.result.console.find(note), std::string::npos) << c.module;
            std::vector<std::string> words;
            faked.result.console = without_notes(faked.result.console, words);
            for (const std::string& w : words)
                EXPECT_EQ(w, avx2 ? "avx2" : "baseline") << calls::describe(c);
            if (!words.empty()) asked.insert(c.module);
            // the same bits on either path, and nothing else printed
            nt::expect_same(plain, faked, c.module);
        }
        for (const std::string& m : dispatching)
            if (nt::available(m)) {
                EXPECT_EQ(asked.count(m), 1u) << m << " never asked";
            }
        for (const std::string& m : asked) EXPECT_EQ(dispatching.count(m), 1u) << m << " asked";
    }
}

#endif

} // namespace
