// 32-bit x86 hosts may call mexFunction with the stack aligned to 4 bytes
// only: the i386 ABI of their time asked for no more, and the 16-byte
// alignment that today's compilers assume came later. Every call of the
// registry, made through a trampoline that leaves the stack 4, 8 or 12 bytes
// past a 16-byte boundary at the call, must give what the same call gives
// on an aligned stack.
#include "harness.h"
#include "registry_args.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

#if defined(__i386__)

struct Frame {
    nh_entry_fn fn;        // 0
    int nlhs;              // 4
    mxArray** plhs;        // 8
    int nrhs;              // 12
    const mxArray** prhs;  // 16
    std::uint32_t pad;     // 20: bytes below the 16-byte boundary before the arguments
    std::uint32_t seen;    // 24: the stack pointer at the call, mod 16
};

// Calls f.fn with its four arguments pushed on a stack that is (16 - pad) mod
// 16 bytes past a 16-byte boundary at the call instruction. %esi and %edi
// are kept by the callee; the host's error ends the call by a long jump,
// which restores the stack pointer itself.
void call_at(Frame& f)
{
    __asm__ volatile(
        "mov %%esp, %%esi\n\t"
        "and $-16, %%esp\n\t"
        "sub 20(%%edi), %%esp\n\t"
        "push 16(%%edi)\n\t"
        "push 12(%%edi)\n\t"
        "push 8(%%edi)\n\t"
        "push 4(%%edi)\n\t"
        "mov %%esp, %%eax\n\t"
        "and $15, %%eax\n\t"
        "mov %%eax, 24(%%edi)\n\t"
        "call *(%%edi)\n\t"
        "mov %%esi, %%esp\n\t"
        :
        : "D"(&f)
        : "eax", "ecx", "edx", "esi", "memory", "cc");
}

// nh_call takes an entry point; this one forwards to the module under test.
Frame g_frame;
void misaligned_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[])
{
    g_frame.nlhs = nlhs;
    g_frame.plhs = plhs;
    g_frame.nrhs = nrhs;
    g_frame.prhs = prhs;
    call_at(g_frame);
}

struct Outcome {
    bool ok = false;
    std::string id;
    std::string console;
    std::vector<nt::Array> out;
    std::vector<nt::Array> args;
};

Outcome run(const calls::Call& c, nh_entry_fn fn)
{
    Outcome o;
    o.args = nt::fresh(c);
    std::vector<const mxArray*> prhs(o.args.begin(), o.args.end());
    std::vector<mxArray*> plhs(static_cast<size_t>(c.nlhs > 0 ? c.nlhs : 1), nullptr);
    nh_console_clear();
    o.ok = nh_call(fn, c.nlhs, plhs.data(), static_cast<int>(prhs.size()), prhs.data()) == 0;
    o.console = nh_console();
    if (!o.ok) o.id = nh_last_error_id();
    for (mxArray* a : plhs) o.out.emplace_back(a);
    return o;
}

TEST(StackAlignment, EveryCallOnAStackAlignedTo4BytesOnly)
{
    int modules = 0;
    std::string last;
    for (const calls::Call& c : calls::all()) {
        if (!nt::available(c.module)) continue;
        if (last != c.module) ++modules;
        last = c.module;
        nt::Module m(c.module);
        const Outcome aligned = run(c, m.entry());
        ASSERT_TRUE(aligned.ok) << calls::describe(c) << ": " << aligned.id;
        for (std::uint32_t past : {4u, 8u, 12u}) {
            SCOPED_TRACE(calls::describe(c) + ", stack " +
                         std::to_string(past) + " bytes past a 16-byte boundary");
            g_frame = Frame{};
            g_frame.fn = m.entry();
            g_frame.pad = (16 - past) % 16;
            const Outcome o = run(c, misaligned_entry);
            EXPECT_EQ(g_frame.seen, past) << "the trampoline did not misalign as asked";
            ASSERT_TRUE(o.ok) << o.id;
            EXPECT_EQ(o.console, aligned.console);
            ASSERT_EQ(o.out.size(), aligned.out.size());
            for (size_t i = 0; i < o.out.size(); ++i) {
                ASSERT_EQ(bool(o.out[i]), bool(aligned.out[i])) << "result " << i + 1;
                if (o.out[i]) EXPECT_TRUE(o.out[i].sameAs(aligned.out[i])) << "result " << i + 1;
            }
            for (size_t i = 0; i < o.args.size(); ++i)
                EXPECT_TRUE(o.args[i].sameAs(aligned.args[i])) << "argument " << i + 1;
        }
    }
    EXPECT_GE(modules, 1);
}

// An error raised through the host from a misaligned call (the host's long
// jump restores the stack) leaves the next call as it was.
TEST(StackAlignment, HostErrorFromAMisalignedCall)
{
    for (const calls::Call& c : calls::all()) {
        if (!nt::available(c.module)) continue;
        g_frame = Frame{};
        g_frame.fn = nt::Module(c.module).entry();
        g_frame.pad = 12;
        std::vector<mxArray*> out(static_cast<size_t>(c.nlhs > 0 ? c.nlhs : 1), nullptr);
        ASSERT_EQ(nh_call(misaligned_entry, c.nlhs, out.data(), 0, nullptr), 1) << c.module;
        EXPECT_EQ(std::string(nh_last_error_id()), std::string("nanomex:") + c.module + ":nargin");
        for (mxArray* a : out) EXPECT_EQ(a, nullptr) << c.module;
        EXPECT_TRUE(run(c, misaligned_entry).ok) << c.module;
    }
}

#else

TEST(StackAlignment, EveryCallOnAStackAlignedTo4BytesOnly)
{
    GTEST_SKIP() << "64-bit callers keep the stack 16-byte aligned";
}

#endif

} // namespace
